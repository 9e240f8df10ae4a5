/*
 * Calls registered idle handlers from pump and provides a millisecond clock that can be held. A
 * handler is referenced from its registration until it is removed or the list is cleared. The
 * clock's readings leave out the time spent in holds, so callers see it continue without a jump.
 */
#include "Platform.h"

#include "ThreadRule.h"

#include <algorithm>
#include <chrono>

namespace stavio {

static int64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Platform::Platform() : start(steadyMs()) {}

ResultCode Platform::addIdleHandler(IIdleHandler* handler)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!handler)
        return invalidArgument;
    // One entry means one reference; a second add of the same handler changes nothing.
    if (std::find(handlers.begin(), handlers.end(), handler) != handlers.end())
        return resultFalse;
    handler->addRef();
    handlers.push_back(handler);
    return resultOk;
}

ResultCode Platform::removeIdleHandler(IIdleHandler* handler)
{
    ZQ_EXPECT_MAIN_THREAD();
    auto it = std::find(handlers.begin(), handlers.end(), handler);
    if (it == handlers.end())
        return resultFalse;
    // Off the list before the release, which may destroy the handler.
    handlers.erase(it);
    handler->release();
    return resultOk;
}

void Platform::pump()
{
    ZQ_EXPECT_MAIN_THREAD();
    // A copy, because onIdle may add or remove handlers and so invalidate iterators of the real
    // list. One added during the pump is first called in the next.
    std::vector<IIdleHandler*> now = handlers;
    for (IIdleHandler* h : now) {
        // The copy holds no references, so a pointer is only compared here and not used until it
        // is found still registered.
        if (std::find(handlers.begin(), handlers.end(), h) == handlers.end())
            continue;
        h->addRef();  // a handler may remove itself from inside onIdle
        h->onIdle();
        h->release();
    }
}

void Platform::clearIdleHandlers()
{
    std::vector<IIdleHandler*> old;
    // The list is already empty when the releases run, so code they trigger finds no half-released
    // entries.
    old.swap(handlers);
    for (IIdleHandler* h : old)
        h->release();
}

int64 Platform::getTimeMs()
{
    if (held)
        return heldAt;
    return (clock ? clock() : steadyMs() - start) - lostToHolds;
}

void Platform::holdClock()
{
    // Holds do not nest: a second one is ignored, and the first release starts the clock again.
    if (held)
        return;
    heldAt = getTimeMs();
    held = true;
}

void Platform::releaseClock()
{
    if (!held)
        return;
    // Cleared first, so that getTimeMs below gives the running time and not heldAt. Held at 1000
    // and released 250 ms later, it reads 1250; 250 is added to lostToHolds and the next reading
    // is 1000 again.
    held = false;
    lostToHolds += getTimeMs() - heldAt;
}

void Platform::setClock(std::function<int64()> c)
{
    clock = std::move(c);
}

bool Platform::isTerminationAllowed()
{
    if (refusals > 0) {
        --refusals;
        return false;
    }
    return true;
}

ResultCode Platform::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPlatform2>(_iid, obj, this) || queryInterfaceAs<IPlatform>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace stavio
