// Output thread: buffers outgoing messages and writes them to the bulk port
// asynchronously in chunks of at most 64 KiB, or writes one message at once
// on the caller's thread.
#pragma once

#include "IntervalThread.h"
#include "MyLock.h"
#include "UsbBulk.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

class SendObserverThread;

class OutThread : public IntervalThread {
public:
    static constexpr uint32_t kMaxWrite = 65536;
    // A synchronous write waits at most this long for pending output.
    static constexpr int kSyncWaitTries = 250;
    static constexpr int kSyncWaitMs = 20;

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
    // [client threads] Attaches another port (null: none). Output still
    // buffered for the old port is dropped.
    void setAsyncPort(IUsbBulkPort* port);
    void clearBuf();
    // [driver callback thread] The write whose context is `chunk` completed;
    // frees it when it is one of ours.
    void completed(void* chunk);

    uint32_t pendingBytes();
    size_t bufferCount();
    bool isWriteInFlight();

protected:
    void run() override { output(); }
    // Output waiting (held, or for the port): tried again each interval.
    bool hasWork() override;

private:
    void detachPort();  // outLock_ held
    void freeChunks();

    IUsbBulkPort* port_ = nullptr;
    SendObserverThread* sendObserver_ = nullptr;
    MyLock outLock_;
    uint32_t pending_ = 0;
    bool writeInFlight_ = false;
    bool held_ = false;
    // Oldest first; the oldest may be partly written (offset_ bytes sent).
    std::deque<std::vector<unsigned char>> buffers_;
    size_t offset_ = 0;
    // Chunks handed to the port whose completion has not come back yet.
    // Its own lock: completions arrive on driver threads, which must never
    // wait for outLock_ (held across port writes).
    std::mutex chunkMutex_;
    std::set<unsigned char*> inFlight_;
};
