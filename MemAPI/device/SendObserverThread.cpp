/*
 * Write completions arrive in Event, which reports the finished buffer to the output thread at
 * once, then sets a flag and wakes this thread, whose run calls ready. Both calls are bracketed by
 * enter and leave, so detach can wait until none is under way. The object is reference counted and
 * deletes itself on the last Release.
 */
#include "SendObserverThread.h"

#include "OutThread.h"

SendObserverThread::SendObserverThread(OutThread* out) : IntervalThread(-1, "SendOb"), out_(out) {}

SendObserverThread::~SendObserverThread() { stop(); }

HRESULT SendObserverThread::QueryInterface(REFIID, LPVOID* out)
{
    if (out)
        *out = nullptr;
    return E_FAIL;
}

ULONG SendObserverThread::AddRef() { return static_cast<ULONG>(++refCount_); }

ULONG SendObserverThread::Release()
{
    // A count below 1 is a caller's error: answer it and change nothing.
    int32_t n = refCount_.load();
    // A failed exchange reloads n, so the check for a count below 1 is repeated on the fresh
    // value.
    do {
        if (n < 1)
            return static_cast<ULONG>(n);
    } while (!refCount_.compare_exchange_weak(n, n - 1));
    if (n == 1) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(n - 1);
}

HRESULT SendObserverThread::Event(IUsbBulkPort*, _USBBULKPORT_EVENT event, unsigned long info,
                                  unsigned long context)
{
    if (event != USBBULKPORT_EVENT_WRITE_COMPLETE)
        return E_FAIL;
    if (info && context) {
        if (OutThread* out = enter()) {
            out->completed(reinterpret_cast<void*>(context));
            leave();
        }
    }
    // Set before the wake so that the woken pass finds it. Several completions before one pass
    // lead to a single ready call.
    completions_ = true;
    wake();
    return S_OK;
}

void SendObserverThread::detach()
{
    // Comes before outMutex_ is taken, because run needs that mutex in enter and leave. Calling
    // detach from inside completed or ready would wait for its own caller forever.
    stop();
    std::unique_lock<std::mutex> l(outMutex_);
    out_ = nullptr;
    idle_.wait(l, [this] { return users_ == 0; });
}

void SendObserverThread::run()
{
    // Only a completion lets the output go on (not the first pass at start).
    if (!completions_.exchange(false))
        return;
    if (OutThread* out = enter()) {
        out->ready();
        leave();
    }
}

OutThread* SendObserverThread::enter()
{
    std::lock_guard<std::mutex> g(outMutex_);
    // Only a non-null result is counted, so leave must be called after that result and not after
    // null.
    if (out_)
        ++users_;
    return out_;
}

void SendObserverThread::leave()
{
    std::lock_guard<std::mutex> g(outMutex_);
    if (--users_ == 0)
        idle_.notify_all();
}
