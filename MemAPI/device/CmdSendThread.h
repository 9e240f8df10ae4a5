// The send thread: every device command goes through its queue and is
// turned into messages here; a queued setting is updated in place by a
// newer one of the same parameter and channel. What is queued is handed
// to the output when it has written what it had: while output waits (for
// a write in flight, or a busy port), new settings stay in the queue,
// where they merge.
#pragma once

#include "IntervalThread.h"
#include "ModelService.h"
#include "UsbBulk.h"

#include <atomic>
#include <deque>
#include <functional>

class CmdTranslator;
class CommandData;

class CmdSendThread : public IntervalThread {
public:
    // Makes the translator on the port and starts the thread.
    explicit CmdSendThread(IUsbBulkPort* port);
    // Stops the thread, then writes what is still queued.
    ~CmdSendThread() override;

    // [client threads] Queues a command; `more` holds the output back until
    // a later call without it, which returns once the send thread has
    // written the batch. False once stopping has begun.
    bool enqueue(IModelService::XJ_COMMAND cmd, const void* data, int size, bool more);
    // [any thread] Queues a command and returns, leaving a batch that holds
    // the output as it is. False once stopping has begun.
    bool post(IModelService::XJ_COMMAND cmd, const void* data, int size);
    // [client threads] Writes one command on the caller's thread after the
    // queue has drained. False when the thread has stopped, encoding fails
    // or, for a command written at once, the write fails.
    bool sendCmdSync(IModelService::XJ_COMMAND cmd, const void* data, int size);
    bool isQueueEmpty();
    // [client threads] Re-targets the output (null: no port). What was
    // queued for the old port goes to it first, unless a batch holds the
    // output; nothing meant for it reaches the new one. With present, each
    // write out to the old port is seen to its end first (OutThread::settle).
    void setAsyncPort(IUsbBulkPort* port, const std::function<bool()>& present = nullptr);
    // [client threads] Who hears of lost output (OutThread::setLossListener).
    void setLossListener(std::function<void()> listener);
    // [any thread] See OutThread::handedWrites and OutThread::lostThrough.
    uint64_t handedWrites() const;
    uint64_t lostThrough() const;

    static void sleep(int ms);

    // The merge rule over a queue, oldest first. True: append the command;
    // false: a queued setting of the same parameter and channel took the new
    // record in place. Never moves a setting back across a bulk dump, a
    // store, a ChPairOnf or FxRevType setting of the channel, or an
    // all-channel setting of the same item.
    static bool isNeededEnqueueData(std::deque<CommandData*>& queue, IModelService::XJ_COMMAND cmd,
                                    const void* data);

protected:
    void run() override;
    // Commands queued with `more` wait for the interval, so that later
    // settings of the same parameter still merge into them.
    bool hasWork() override;

private:
    // Hands the queue to the output now and waits until it is empty and no
    // command is being written; false when stopped first.
    bool waitIdle();
    void clearQueue();

    std::deque<CommandData*> queue_;
    CmdTranslator* translator_;
    std::atomic<bool> hold_{false};
    // Waiters for the queue to drain: it goes to the output at once.
    std::atomic<int> draining_{0};
    bool busy_ = false;  // a command is being written (under lock_)
    IUsbBulkPort* port_;
};
