/*
 * Wraps a recursive pthread mutex: the owning thread may lock again, and each lock() or successful
 * tryLock() needs its own unlock().
 */
#include "MyLock.h"

MyLock::MyLock()
{
    pthread_mutexattr_init(&attr_);
    pthread_mutexattr_settype(&attr_, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex_, &attr_);
}

MyLock::~MyLock()
{
    pthread_mutex_destroy(&mutex_);
    pthread_mutexattr_destroy(&attr_);
}

void MyLock::lock() { pthread_mutex_lock(&mutex_); }

void MyLock::unlock() { pthread_mutex_unlock(&mutex_); }

bool MyLock::tryLock() { return pthread_mutex_trylock(&mutex_) == 0; }
