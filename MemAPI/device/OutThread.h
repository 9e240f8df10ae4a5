// Output thread: buffers outgoing messages and writes them to the bulk port
// asynchronously in chunks of at most 64 KiB, or writes one message at once
// on the caller's thread.
#pragma once

#include "IntervalThread.h"
#include "MyLock.h"
#include "UsbBulk.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class SendObserverThread;

class OutThread : public IntervalThread {
public:
    static constexpr uint32_t kMaxWrite = 65536;
    // A synchronous write waits at most this long for pending output.
    static constexpr int kSyncWaitTries = 250;
    static constexpr int kSyncWaitMs = 20;
    // A write whose completion has not come after this long is taken as
    // lost: its bytes may never have reached the device.
    static constexpr int kCompletionWaitMs = 5000;
    // After writes were dropped or refused as busy, the next attempt waits
    // this long, doubled for each further failure up to the limit, so that
    // a port that keeps failing is not written to in a loop.
    static constexpr int kRetryFirstMs = 50;
    static constexpr int kRetryMaxMs = 2000;

    // With a port: makes the send-observer thread and registers it for the
    // port's write completions. The owner starts the thread.
    explicit OutThread(IUsbBulkPort* port);
    ~OutThread() override;

    // [send thread: async; client threads: sync] async buffers the message
    // (false without a port: output never waits for a later port); sync
    // writes it at once, after pending writes and buffers (at most 5 s each).
    bool sendSysEx(const std::vector<unsigned char>& msg, bool async);
    // [output thread] Writes the buffered messages.
    void output();
    // [send-observer thread] A write completed: let the next one go.
    void ready();
    // [client threads] Holds back output until released.
    void lockOutput(bool hold);
    // [client threads] Hands what is buffered to the port now, unless the
    // output is held; waits for it at most as long as a synchronous write
    // waits for pending output.
    void flush();
    // [client threads] Waits until each write handed to the port has
    // completed or been given up on as hung. While the device is gone
    // (present() false) the writes still out are lost at once: their
    // completions never come.
    void settle(const std::function<bool()>& present);
    // [client threads] Attaches another port (null: none). Output still
    // buffered for the old port is dropped.
    void setAsyncPort(IUsbBulkPort* port);
    void clearBuf();
    // [driver callback thread] The write whose context is `chunk` completed;
    // frees it when it is one of ours.
    void completed(void* chunk);
    // [client thread, before start or while nothing is written] Called on
    // the output thread, with no lock of this object held, after output was
    // lost: a write the port refused (with everything still buffered), a
    // write whose completion never came, a failed synchronous write. Null:
    // nobody is told. Once this returns with null, no call is running.
    void setLossListener(std::function<void()> listener);
    // [client threads] True when output handed over now goes with the next
    // write: nothing is buffered (what was is in the port's hands), or the
    // output is held (a batch gathers), or there is no port.
    bool takesMore();
    // [any thread but the output thread] Called on the output thread, with
    // no lock of this object held, after each run that leaves the output
    // taking more. Null: nobody. Once this returns with null, no call is
    // running.
    void setIdleListener(std::function<void()> listener);

    uint32_t pendingBytes();
    size_t bufferCount();
    bool isWriteInFlight();
    // Writes lost so far (each refused or hung write, each failed
    // synchronous write counts once).
    uint32_t lostWrites();
    // Writes handed to the port so far, asynchronous and synchronous,
    // refused ones included: the n-th has the number n.
    uint64_t handedWrites();
    // The highest number of a write lost so far (0: none). Output dropped
    // with a refused write counts as that write.
    uint64_t lostThrough();

protected:
    void run() override;
    // Output waiting (held, or for the port), or a write waiting for its
    // completion: looked at again each interval.
    bool hasWork() override;

private:
    using Clock = std::chrono::steady_clock;
    void detachPort();  // outLock_ held
    void freeChunks();
    // [outLock_ held] A failed attempt: the next waits longer.
    void backOff();
    // [outLock_ held] Writes in flight past their bound are given up on.
    void giveUpHungWrites();
    // [outLock_ held] The chunk's bytes go back in front of what is
    // buffered, to be written again.
    void putBack(const unsigned char* chunk, uint32_t size);
    bool takesMoreLocked() const;  // outLock_ held

    IUsbBulkPort* port_ = nullptr;
    SendObserverThread* sendObserver_ = nullptr;
    MyLock outLock_;
    uint32_t pending_ = 0;
    bool writeInFlight_ = false;
    bool held_ = false;
    // Oldest first; the oldest may be partly written (offset_ bytes sent).
    std::deque<std::vector<unsigned char>> buffers_;
    size_t offset_ = 0;
    // After a failure, nothing is written before retryAt_.
    Clock::time_point retryAt_{};
    int retryMs_ = 0;
    // Output lost since the listener was last told (under outLock_).
    bool lost_ = false;
    uint32_t lostCount_ = 0;
    uint64_t handed_ = 0;        // under outLock_
    uint64_t lostThrough_ = 0;   // under outLock_
    std::mutex listenerMutex_;  // held while a listener runs
    std::function<void()> listener_;
    std::function<void()> idleListener_;
    // Chunks handed to the port whose completion has not come back yet,
    // with the time each was handed over and whether it was given up on.
    // Its own lock: completions arrive on driver threads, which must never
    // wait for outLock_ (held across port writes).
    struct Flight {
        Clock::time_point since;
        bool givenUp;
        uint64_t number;  // see handedWrites
    };
    std::mutex chunkMutex_;
    std::map<unsigned char*, Flight> inFlight_;
};
