// Base of the library's worker threads: calls run() once at start, then
// after every interval or wake, until stopped.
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
    bool isStop();
    bool isRunning() const { return thread_ != nullptr; }

    static void* thread_loop(void* self);

protected:
    virtual void run() = 0;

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
};
