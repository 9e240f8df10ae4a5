/*
 * Passes the hand-over steps to a callback and holds back the release until an acknowledge arrives
 * or 2000 ms have passed. Both event objects open the same name, so a Set through one ends the
 * poll on the other.
 */
#include "MySwitchHandler.h"

#include "XJEvent.h"
#include "XJNames.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(2);

CXJEvent* openAcknowledgeEvent()
{
    auto* event = new CXJEvent;
    event->Create(XJNames::AcknowledgeEvent().c_str(), 0);
    return event;
}

}  // namespace

CMySwitchHandler::CMySwitchHandler(Callback callback, void* context)
    : mAckEvent(openAcknowledgeEvent()), mSetEvent(openAcknowledgeEvent()), mCallback(callback), mContext(context)
{
}

CMySwitchHandler::~CMySwitchHandler()
{
    delete mSetEvent;
    delete mAckEvent;
}

void CMySwitchHandler::acknowledge() { mSetEvent->Set(); }

void CMySwitchHandler::Term() { acknowledge(); }

void CMySwitchHandler::DidGetMutex()
{
    if (mCallback)
        mCallback(kDidGetMutex, mContext);
}

void CMySwitchHandler::WillReleaseMutex()
{
    // An acknowledge left from an earlier hand-over must not count.
    mAckEvent->Reset();
    // The reset must come first: the window may answer this call at once, and a later reset would
    // erase that answer and cost the full wait.
    if (mCallback)
        mCallback(kWillReleaseMutex, mContext);
    // The event's timed wait only looks once, so poll it up to the bound.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAcknowledgeTimeoutMs);
    // The event is tested before the clock, so it is looked at least once.
    while (mAckEvent->WaitForSingleObject(0) != kXJWaitObject0) {
        if (std::chrono::steady_clock::now() >= end)
            return;
        std::this_thread::sleep_for(kPollInterval);
    }
}

void CMySwitchHandler::DidReleaseMutex()
{
    if (mCallback)
        mCallback(kDidReleaseMutex, mContext);
}
