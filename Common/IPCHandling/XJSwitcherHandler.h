// Callbacks of the device hand-over to the program that uses the device.
#pragma once

class CXJSwitcherHandler {
public:
    virtual ~CXJSwitcherHandler() {}
    // [the thread that stops the low side] Unblock whatever
    // WillReleaseMutex may be waiting for.
    virtual void Term() {}
    // [hand-over thread] About to wait for the device.
    virtual void WillGetMutex() = 0;
    // [hand-over thread] The device is ours: the port may be opened.
    virtual void DidGetMutex() = 0;
    // [hand-over thread] Another program asks for the device; return once
    // it may be taken away.
    virtual void WillReleaseMutex() = 0;
    // [hand-over thread] The device has been given up.
    virtual void DidReleaseMutex() = 0;
};
