// The driver-selection question and its error message, as host alerts with
// texts from the module's alert resource file. Asks the host for translator
// and alert anew on every call.
#pragma once

#include "stavio/StavioInterfaces.h"

#include <string>

namespace Ostrel {

extern const char8* const k_baseText_Setup;
extern const char8* const k_baseText_Error;
extern const char8* const k_resourceID_Setup;
extern const char8* const k_resourceID_Error;

// [main thread] all methods; modal.
class CDriverSetupDialog {
public:
    CDriverSetupDialog(CFBundleRef module, IHostClasses* hostClasses, const char16* resourceFile);
    virtual ~CDriverSetupDialog() = default;

    // True when the question was shown; select: the first button ("Yes").
    bool Show(const char16* driverName, bool* select, bool* dontAskAgain);
    bool ShowError(const char16* driverName);

private:
    CFBundleRef module;
    IHostClasses* hostClasses;
    std::u16string resourceFile;
    bool hasResourceFile;
};

} // namespace Ostrel
