/*
 * Starts, joins, cancels and reschedules one POSIX thread, and translates between system
 * priorities and the class's coarse levels. running_ gates the handle: join(), cancel() and
 * change() use handle_ only while it is set. join() and cancel() clear it whatever the pthread
 * call returns, so a second call answers kNotRunning.
 */
#include "Thread.h"

#include <sched.h>

#include <cerrno>

Thread::Thread() = default;

Thread::Thread(void* (*fn)(void*), void* arg)
{
    // A failed create leaves running_ false; isRunning() is how the creator finds out.
    if (pthread_create(&handle_, nullptr, fn, arg) == 0) {
        running_ = true;
        readBack();
    }
}

Thread::Thread(void* (*fn)(void*), void* arg, _PolicyType policy, _PriorityType level, int offset)
    : policy_(policy), level_(level), offset_(offset)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int sysPolicy = getThreadPolicy(policy);
    sched_param param{};
    param.sched_priority = getThreadPriority(sysPolicy, level, offset);
    // Without this flag the new thread would inherit the creator's scheduling, and the policy and
    // priority set in attr would be ignored.
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, sysPolicy);
    pthread_attr_setschedparam(&attr, &param);
    if (pthread_create(&handle_, &attr, fn, arg) == 0)
        running_ = true;
    pthread_attr_destroy(&attr);
}

Thread::~Thread()
{
    if (running_) {
        pthread_cancel(handle_);
        // Cancelling is only a request, so the thread may still run for a while; detaching lets
        // the system reclaim it once it ends.
        pthread_detach(handle_);
        running_ = false;
    }
}

void Thread::readBack()
{
    int sysPolicy = 0;
    sched_param param{};
    if (pthread_getschedparam(handle_, &sysPolicy, &param) != 0)
        return;
    policy_ = getPolicy(sysPolicy);
    int off = 0;
    level_ = getPriority(sysPolicy, param.sched_priority, &off);
    offset_ = off;
}

int Thread::join(void** result)
{
    if (!running_)
        return kNotRunning;
    int r = pthread_join(handle_, result);
    running_ = false;
    switch (r) {
    case 0: return kOk;
    case ESRCH: return kNoSuchThread;
    case EINVAL: return kInvalidThread;
    case EDEADLK: return kDeadlock;
    default: return kFailed;
    }
}

int Thread::cancel()
{
    if (!running_)
        return kNotRunning;
    int r = pthread_cancel(handle_);
    running_ = false;
    if (r == 0) {
        pthread_detach(handle_);
        return kOk;
    }
    return r == ESRCH ? kNotRunning : kFailed;
}

int Thread::change(_PolicyType policy, _PriorityType level, int offset)
{
    if (!running_)
        return kNotRunning;
    int sysPolicy = getThreadPolicy(policy);
    sched_param param{};
    param.sched_priority = getThreadPriority(sysPolicy, level, offset);
    if (pthread_setschedparam(handle_, sysPolicy, &param) != 0)
        return kFailed;
    policy_ = policy;
    level_ = level;
    offset_ = offset;
    return kOk;
}

int Thread::attach()
{
    handle_ = pthread_self();
    // An attached object counts as running, so its destructor cancels the attached thread unless
    // detach() has cleared the flag first.
    running_ = true;
    readBack();
    return level_;
}

void Thread::detach() { running_ = false; }

void Thread::exit(void* result) { pthread_exit(result); }

int Thread::getThreadPolicy(_PolicyType policy)
{
    switch (policy) {
    case kFifo: return SCHED_FIFO;
    case kRoundRobin: return SCHED_RR;
    default: return SCHED_OTHER;
    }
}

Thread::_PolicyType Thread::getPolicy(int policy)
{
    if (policy == SCHED_FIFO)
        return kFifo;
    if (policy == SCHED_RR)
        return kRoundRobin;
    return kOther;
}

int Thread::getThreadPriority(int policy, int level, int offset)
{
    int mn = sched_get_priority_min(policy);
    int mx = sched_get_priority_max(policy);
    // Levels sit a quarter of the range apart. For a range of 1 to 99, q is 24, so kHigh with
    // offset 0 gives 1 + 72 = 73; offsets that leave the range are clamped.
    int q = (mx - mn) / 4;
    int base;
    switch (level) {
    case 1: base = 0; break;
    case 2: base = q; break;
    case 3: base = 2 * q; break;
    case 4: base = 3 * q; break;
    case 5: base = 4 * q; break;
    default: base = 2 * q; break;
    }
    long p = static_cast<long>(mn) + offset + base;
    if (p < mn)
        p = mn;
    if (p > mx)
        p = mx;
    return static_cast<int>(p);
}

Thread::_PriorityType Thread::getPriority(int policy, int priority, int* offset)
{
    int mn = sched_get_priority_min(policy);
    int mx = sched_get_priority_max(policy);
    int q = (mx - mn) / 4;
    int r = priority - mn;
    int off;
    _PriorityType level;
    // Inverse of getThreadPriority(). The strict comparisons let an exact level come back with
    // offset 0: for 1 to 99, priority 73 has r = 72 and reads as kHigh, 0, while 74 reads as
    // kHighest, -23.
    if (r > 3 * q) {
        level = kHighest;
        off = r - 4 * q;
    } else if (r > 2 * q) {
        level = kHigh;
        off = r - 3 * q;
    } else if (r > q) {
        level = kNormal;
        off = r - 2 * q;
    } else if (r >= 1) {
        level = kLow;
        off = r - q;
    } else {
        level = kLowest;
        off = r;
    }
    if (offset)
        *offset = off;
    return level;
}
