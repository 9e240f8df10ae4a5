// The application's side of the device hand-over: turns the hand-over
// thread's steps into events for the main window, and holds the device
// until the main window has closed the port before letting it go.
#pragma once

#include "XJSwitcherHandler.h"

class CXJEvent;

class CMySwitchHandler : public CXJSwitcherHandler {
public:
    // Phases passed to the callback.
    enum Phase { kDidGetMutex = 2, kWillReleaseMutex = 3, kDidReleaseMutex = 4 };
    // [hand-over thread] Must only post; it touches no widget.
    typedef void (*Callback)(long phase, void* context);

    // How long the hand-over waits for the main window to close the port.
    // Shorter than the other side's 3 s, so that it still gets the device
    // when the window does not answer.
    static constexpr unsigned long kAcknowledgeTimeoutMs = 2000;

    CMySwitchHandler(Callback callback, void* context);
    ~CMySwitchHandler() override;

    CMySwitchHandler(const CMySwitchHandler&) = delete;
    CMySwitchHandler& operator=(const CMySwitchHandler&) = delete;

    // [main thread] The port is closed: the device may go. Also unblocks a
    // wait when the application stops.
    void acknowledge();

    // [the thread that stops the hand-over] Same as acknowledge().
    void Term() override;
    void WillGetMutex() override {}
    // [hand-over thread] callback(2).
    void DidGetMutex() override;
    // [hand-over thread] callback(3), then waits (bounded) until the main
    // window acknowledges.
    void WillReleaseMutex() override;
    // [hand-over thread] callback(4).
    void DidReleaseMutex() override;

private:
    // Two handles on the same named event: the hand-over thread waits on
    // its own, the GUI thread sets through the other.
    CXJEvent* mAckEvent;
    CXJEvent* mSetEvent;
    Callback mCallback;
    void* mContext;
};
