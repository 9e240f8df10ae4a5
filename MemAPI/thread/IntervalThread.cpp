/*
 * Calls a virtual run() on its own thread: once at the start, then after a wake or, while
 * hasWork() says so, after each interval. Two locks split the state: lock_ guards the thread
 * pointer and the stop flag, while waitMutex_ guards pending_ and retime_, which the loop sleeps
 * on. stop() sets the flag, wakes the loop and joins it, so a derived class must call it before
 * its own members go.
 */
#include "IntervalThread.h"

#include <ctime>

IntervalThread::IntervalThread(int intervalMs, const char* name)
    : interval_(intervalMs), name_(name ? name : "")
{
    pthread_mutex_init(&waitMutex_, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Timed waits must not jump with the wall clock.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&waitCond_, &attr);
    pthread_condattr_destroy(&attr);
}

IntervalThread::~IntervalThread()
{
    stop();
    pthread_cond_destroy(&waitCond_);
    pthread_mutex_destroy(&waitMutex_);
}

void IntervalThread::start()
{
    MyLocker g(&lock_);
    if (thread_)
        return;
    stop_ = false;
    pthread_mutex_lock(&waitMutex_);
    // Drops the wake that an earlier stop() left, which would cause an extra run.
    pending_ = false;
    pthread_mutex_unlock(&waitMutex_);
    thread_ = new Thread(thread_loop, this);
    if (!thread_->isRunning()) {
        delete thread_;
        thread_ = nullptr;
    }
}

void IntervalThread::stop()
{
    Thread* t;
    {
        MyLocker g(&lock_);
        stop_ = true;
        t = thread_;
        thread_ = nullptr;
    }
    // Comes after stop_ is set, so the woken loop sees it, and outside lock_, which the loop's
    // isStop() needs before the join can finish.
    wake();
    if (!t)
        return;
    if (pthread_equal(t->handle(), pthread_self())) {
        // Misuse: a thread cannot join itself. Let the loop end on its own.
        t->detach();
        pthread_detach(pthread_self());
        delete t;
        return;
    }
    t->join(nullptr);
    delete t;
}

void IntervalThread::wake()
{
    pthread_mutex_lock(&waitMutex_);
    pending_ = true;
    pthread_mutex_unlock(&waitMutex_);
    // Signalled after the unlock: the woken thread does not block at once
    // on the mutex still held here.
    pthread_cond_signal(&waitCond_);
}

bool IntervalThread::isStop()
{
    MyLocker g(&lock_);
    return stop_;
}

// Makes an untimed wait ask hasWork() again without causing a run; a timed wait keeps its
// deadline.
void IntervalThread::retime()
{
    pthread_mutex_lock(&waitMutex_);
    retime_ = true;
    pthread_mutex_unlock(&waitMutex_);
    pthread_cond_signal(&waitCond_);
}

void* IntervalThread::thread_loop(void* self)
{
    auto* t = static_cast<IntervalThread*>(self);
    if (!t->name_.empty())
        pthread_setname_np(pthread_self(), t->name_.substr(0, 15).c_str());
    while (!t->isStop()) {
        t->run();
        for (;;) {
            // Cleared before asking: a retime after the answer is seen below.
            pthread_mutex_lock(&t->waitMutex_);
            t->retime_ = false;
            pthread_mutex_unlock(&t->waitMutex_);
            // Asked without waitMutex_ held, so an override may call wake() or retime() without
            // deadlock.
            const bool timed = t->interval_ != -1 && t->hasWork();
            pthread_mutex_lock(&t->waitMutex_);
            if (!timed) {
                while (!t->pending_ && !t->retime_)
                    pthread_cond_wait(&t->waitCond_, &t->waitMutex_);
                if (!t->pending_) {
                    // Work for the interval arrived: wait again, timed.
                    pthread_mutex_unlock(&t->waitMutex_);
                    continue;
                }
            } else {
                timespec deadline;
                clock_gettime(CLOCK_MONOTONIC, &deadline);
                const long ms = t->interval_ < 0 ? 0 : t->interval_;
                deadline.tv_sec += ms / 1000;
                deadline.tv_nsec += (ms % 1000) * 1000000L;
                // Keeps the nanoseconds below one second: 1500 ms from 10.7 s gives 11 s + 1.2 s,
                // stored as 12 s and 0.2 s.
                if (deadline.tv_nsec >= 1000000000L) {
                    deadline.tv_sec += 1;
                    deadline.tv_nsec -= 1000000000L;
                }
                // Spurious wakeups and retimes resume the wait for the same absolute deadline.
                while (!t->pending_) {
                    if (pthread_cond_timedwait(&t->waitCond_, &t->waitMutex_, &deadline) != 0)
                        break;  // timed out
                }
            }
            // Several wakes before this point merge into one run; one during run() stays pending
            // until here.
            t->pending_ = false;
            pthread_mutex_unlock(&t->waitMutex_);
            break;
        }
    }
    return nullptr;
}
