// Recursive mutex of the library and its scope guard.
#pragma once

#include <pthread.h>

class MyLock {
public:
    MyLock();
    ~MyLock();
    MyLock(const MyLock&) = delete;
    MyLock& operator=(const MyLock&) = delete;

    void lock();
    void unlock();
    bool tryLock();

private:
    pthread_mutexattr_t attr_;
    pthread_mutex_t mutex_;
};

// Locks on construction, unlocks on destruction; a null lock makes both no-ops.
class MyLocker {
public:
    explicit MyLocker(MyLock* lock) : lock_(lock)
    {
        if (lock_)
            lock_->lock();
    }
    ~MyLocker()
    {
        if (lock_)
            lock_->unlock();
    }
    MyLocker(const MyLocker&) = delete;
    MyLocker& operator=(const MyLocker&) = delete;

private:
    MyLock* lock_;
};
