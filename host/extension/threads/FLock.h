// The extension's lock and sleep: a recursive lock that every list and
// handler of the extension takes, and a plain millisecond sleep.
#pragma once

#include <pthread.h>

namespace Ostrel {

class ILock {
public:
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual bool trylock() = 0;
};

// Recursive: the thread that holds it may take it again, and it is free
// after as many unlocks. The name only documents the lock.
class FLock : public ILock {
public:
    explicit FLock(const char* name = nullptr);
    virtual ~FLock();
    FLock(const FLock&) = delete;
    FLock& operator=(const FLock&) = delete;

    void lock() override;
    void unlock() override;
    bool trylock() override;  // true when taken

    const char* getName() const { return name; }

private:
    pthread_mutex_t mutex;
    const char* name;
};

// Holds an FLock for a scope; a null lock is skipped.
class FGuard {
public:
    explicit FGuard(ILock* l) : l(l)
    {
        if (l)
            l->lock();
    }
    ~FGuard()
    {
        if (l)
            l->unlock();
    }
    FGuard(const FGuard&) = delete;
    FGuard& operator=(const FGuard&) = delete;

private:
    ILock* l;
};

// [any thread] Waits ms milliseconds on a process-wide semaphore that is
// never signalled; false after the time-out (true only if it were woken).
bool FThreadSleep(int ms);

} // namespace Ostrel
