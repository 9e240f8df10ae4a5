// POSIX thread handle with a scheduling policy and a coarse priority level.
#pragma once

#include <pthread.h>

class Thread {
public:
    enum _PolicyType { kFifo = 0, kRoundRobin = 1, kOther = 2 };
    enum _PriorityType { kLowest = 1, kLow = 2, kNormal = 3, kHigh = 4, kHighest = 5 };

    // Results of join, cancel and change.
    enum {
        kOk = 1,
        kFailed = 2,
        kNoSuchThread = 3,
        kInvalidThread = 4,
        kDeadlock = 5,
        kNotRunning = 6,
    };

    Thread();
    // Inherits the creator's scheduling and reads it back.
    Thread(void* (*fn)(void*), void* arg);
    // Explicit scheduling.
    Thread(void* (*fn)(void*), void* arg, _PolicyType policy, _PriorityType level, int offset);
    // A running thread is cancelled, not waited for.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    int join(void** result);
    int cancel();
    int change(_PolicyType policy, _PriorityType level, int offset);
    // Describes the calling thread; returns its level.
    int attach();
    void detach();
    static void exit(void* result);

    bool isRunning() const { return running_; }
    _PolicyType policy() const { return policy_; }
    _PriorityType level() const { return level_; }
    int offset() const { return offset_; }
    pthread_t handle() const { return handle_; }

    static int getThreadPolicy(_PolicyType policy);
    static _PolicyType getPolicy(int policy);
    static int getThreadPriority(int policy, int level, int offset);
    static _PriorityType getPriority(int policy, int priority, int* offset);

private:
    void readBack();

    _PolicyType policy_ = kOther;
    _PriorityType level_ = kNormal;
    int offset_ = 0;
    bool running_ = false;
    pthread_t handle_{};
};
