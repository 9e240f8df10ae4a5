// The host's platform service: the idle pump with its handlers, the
// millisecond clock, and whether extensions may be let go now.
#pragma once

#include "stavio/ihostbase.h"

#include <functional>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class Platform final : public IPlatform2 {
public:
    Platform();

    const char8* getPlatformName() override { return "Linux"; }
    ResultCode addIdleHandler(IIdleHandler* handler) override;
    ResultCode removeIdleHandler(IIdleHandler* handler) override;
    int32 getIdleInterval() override { return idleInterval; }
    ResultCode reserved7() override { return notImplemented; }
    ResultCode reserved8() override { return notImplemented; }
    ResultCode reserved9() override { return notImplemented; }
    ResultCode reserved10() override { return notImplemented; }
    ResultCode reserved11() override { return notImplemented; }
    ResultCode reserved12() override { return notImplemented; }
    ResultCode reserved13() override { return notImplemented; }
    int64 getTimeMs() override;
    bool isTerminationAllowed() override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // One idle call to every handler, in the order they were
    // added; a handler removed during the pump is not called.
    void pump();
    size_t countIdleHandlers() const { return handlers.size(); }
    // Releases every handler still registered (at shutdown).
    void clearIdleHandlers();

    // Tests drive the clock; null goes back to the steady clock.
    void setClock(std::function<int64()> clock);
    // The clock stands still from holdClock() until releaseClock(), then goes on
    // from where it stood.
    void holdClock();
    void releaseClock();
    // The next n answers of isTerminationAllowed are no.
    void refuseTermination(int n) { refusals = n; }

private:
    ~Platform() { clearIdleHandlers(); }
    int32 refCount = 1;
    int32 idleInterval = 20;
    int refusals = 0;
    std::vector<IIdleHandler*> handlers;
    std::function<int64()> clock;
    int64 start = 0;
    bool held = false;
    int64 heldAt = 0;      // the time shown while held
    int64 lostToHolds = 0; // time that passed while held
};

} // namespace stavio
