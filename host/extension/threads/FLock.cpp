/*
 * Wraps a recursive pthread mutex and offers a sleep built on a semaphore that nobody posts. The
 * two parts share no state.
 */
#include "FLock.h"

#include <cerrno>
#include <ctime>

#include <semaphore.h>

namespace Ostrel {

FLock::FLock(const char* name) : name(name)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

FLock::~FLock()
{
    pthread_mutex_destroy(&mutex);
}

void FLock::lock()
{
    pthread_mutex_lock(&mutex);
}

void FLock::unlock()
{
    pthread_mutex_unlock(&mutex);
}

bool FLock::trylock()
{
    return pthread_mutex_trylock(&mutex) == 0;
}

namespace {

// Count 0 and never posted: waiters leave by time-out only.
class SleepSemaphore {
public:
    SleepSemaphore() { ok = sem_init(&sem, 0, 0) == 0; }
    ~SleepSemaphore()
    {
        if (ok)
            sem_destroy(&sem);
    }
    bool wait(int ms)
    {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        // The time-out is an absolute time. With 1500 ms at nanosecond 700000000, the sum is
        // 1200000000, so one more second is carried and 200000000 remain; both parts are below a
        // second, so one carry is enough.
        until.tv_sec += ms / 1000;
        until.tv_nsec += long(ms % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        if (!ok) {
            timespec d{ms / 1000, long(ms % 1000) * 1000000L};
            // nanosleep writes the time left back into d, so an interrupted sleep resumes with the
            // rest.
            while (nanosleep(&d, &d) != 0 && errno == EINTR) {
            }
            return false;
        }
        for (;;) {
            if (sem_timedwait(&sem, &until) == 0)
                return true;
            // A signal only restarts the wait; the deadline is absolute, so the total does not
            // grow.
            if (errno != EINTR)
                return false;
        }
    }

private:
    sem_t sem;
    bool ok = false;
};

} // namespace

bool FThreadSleep(int ms)
{
    static SleepSemaphore semaphore;
    return semaphore.wait(ms < 0 ? 0 : ms);
}

} // namespace Ostrel
