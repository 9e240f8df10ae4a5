// Send-observer thread: receives the port's write-completion events and lets
// the output thread go on.
#pragma once

#include "IntervalThread.h"
#include "UsbBulk.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class OutThread;

class SendObserverThread : public IntervalThread, public IUsbBulkPortObserver {
public:
    explicit SendObserverThread(OutThread* out);

    // Never hands out anything: the driver only calls Event.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // [driver callback thread]
    HRESULT Event(IUsbBulkPort* port, _USBBULKPORT_EVENT event, unsigned long info,
                  unsigned long context) override;

    // [output thread's owner, its lock not held] Stops the thread, forgets
    // the output thread and waits for calls into it to end; a driver still
    // holding a reference reaches nothing afterwards.
    void detach();

protected:
    ~SendObserverThread() override;
    void run() override;

private:
    // Calls into the output thread are counted so detach can wait for them;
    // no lock is held during such a call (the output thread's lock is held
    // across port writes, which may call Event on the same thread).
    OutThread* enter();
    void leave();

    std::mutex outMutex_;
    std::condition_variable idle_;
    OutThread* out_;
    int users_ = 0;
    std::atomic<int32_t> refCount_{1};
    std::atomic<bool> completions_{false};  // a completion arrived since the last pass
};
