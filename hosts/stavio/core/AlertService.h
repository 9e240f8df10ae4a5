// The alerts the extensions ask (IAlert): put to the windows' presenter, and
// each question with its answer logged.
#pragma once

#include "Gui.h"
#include "HostLog.h"

#include "stavio/ihostbase.h"

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class AlertService final : public IAlert {
public:
    AlertService(WindowRegistry& windows, HostLog& log) : windows(windows), log(log) {}
    int32 showMessage(const char16* text, const char16* button, int32, int32) override;
    int32 askQuestion(const char16* text, const char16* b1, const char16* b2, const char16* checkText,
                      bool* checked) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    ~AlertService() = default;
    AlertAnswer ask(const AlertRequest& r);
    int32 refCount = 1;
    WindowRegistry& windows;
    HostLog& log;
};

} // namespace stavio
