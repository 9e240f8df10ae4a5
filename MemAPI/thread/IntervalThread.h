// Base of the library's worker threads: calls run() once at start, then
// after a wake, or after the interval while run() left work behind
// (hasWork()); with nothing to do the thread sleeps until woken.
#pragma once

#include "MyLock.h"
#include "Thread.h"

#include <pthread.h>

#include <string>

class IntervalThread {
public:
    // intervalMs -1: run only when woken.
    IntervalThread(int intervalMs, const char* name);
    virtual ~IntervalThread();
    IntervalThread(const IntervalThread&) = delete;
    IntervalThread& operator=(const IntervalThread&) = delete;

    void start();
    // [any thread but this one] Ends the loop after the current run() and joins.
    void stop();
    // [any thread, driver callbacks included] A wake that lands while run()
    // executes or before the wait is remembered, not lost.
    void wake();
    // [any thread] Work arrived that run() takes up within the interval, not
    // at once: an idle thread starts counting its interval from now.
    void retime();
    bool isStop();
    bool isRunning() const { return thread_ != nullptr; }

    static void* thread_loop(void* self);

protected:
    virtual void run() = 0;
    // [this thread, after run()] True while run() has work it left for the
    // next interval. Subclasses that answer false must wake() or retime()
    // on every new piece of work.
    virtual bool hasWork() { return true; }

    // Guards the stop flag; derived classes guard their queues with it too.
    MyLock lock_;

private:
    Thread* thread_ = nullptr;
    int interval_;
    bool stop_ = false;
    std::string name_;
    pthread_mutex_t waitMutex_;
    pthread_cond_t waitCond_;
    bool pending_ = false;  // a wake not yet consumed, under waitMutex_
    bool retime_ = false;   // a retime not yet seen by an idle wait, under waitMutex_
};
