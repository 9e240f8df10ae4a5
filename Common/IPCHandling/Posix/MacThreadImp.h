// Thread on a joinable POSIX thread with a 2 MiB stack.
#pragma once

#include "XJThread.h"

#include <pthread.h>

class CMacThreadImp : public CThreadImp {
public:
    ~CMacThreadImp() override;

    int Create(void* func, void* arg) override;
    // Lets go of the thread without waiting: it is detached, so a thread
    // nobody will join does not keep its stack.
    void Close() override;
    long WaitForSingleObject(unsigned long ms) override;
    int SetPriority(int priority) override;
    int GetPriority() override;
    // Sends SIGUSR1, whose empty handler only interrupts a blocking wait or
    // sleep of the thread. 0 when sent.
    int Terminate() override;
    int GetExitCode(unsigned long* code) override;
    unsigned long GetThreadID() const override;
    int Wait(unsigned long ms) override;

private:
    pthread_attr_t mAttr{};
    pthread_t mThread{};
    int mCreated = 0;
    bool mJoined = false;  // a joined handle must not be signalled or detached
};
