#include "XJFactory.h"

#include "MacEventImp.h"
#include "MacMutexImp.h"
#include "MacThreadImp.h"

#include <csignal>
#include <new>

namespace {

// Installs an empty handler so that the signal only interrupts a blocking
// call (no SA_RESTART: semaphore waits must fail with EINTR). The previous
// disposition comes back when the module unloads, so no handler is left
// pointing into unmapped code.
class CSignalInstaller {
public:
    CSignalInstaller(int signal, void (*handler)(int)) : mSignal(signal), mHandler(handler)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        mInstalled = sigaction(signal, &action, &mPrevious) == 0;
    }
    ~CSignalInstaller()
    {
        struct sigaction current {};
        if (mInstalled && sigaction(mSignal, nullptr, &current) == 0 && current.sa_handler == mHandler)
            sigaction(mSignal, &mPrevious, nullptr);
    }
    CSignalInstaller(const CSignalInstaller&) = delete;
    CSignalInstaller& operator=(const CSignalInstaller&) = delete;

private:
    int mSignal;
    void (*mHandler)(int);
    struct sigaction mPrevious {};
    bool mInstalled = false;
};

}  // namespace

// SIGUSR1 wakes a thread for CXJThread::Terminate.
class CThreadStopper : CSignalInstaller {
public:
    CThreadStopper() : CSignalInstaller(SIGUSR1, Handler) {}
    static void Handler(int) {}
};

// SIGALRM must not end the process while the layer is loaded.
class CDummyAlarmHandler : CSignalInstaller {
public:
    CDummyAlarmHandler() : CSignalInstaller(SIGALRM, Handler) {}
    static void Handler(int) {}
};

// Lives in this file so that any program using a facade links them in.
static CThreadStopper sThreadStopper;
static CDummyAlarmHandler sDummyAlarmHandler;

CThreadImp* CXJFactory::CreateThread()
{
    return new (std::nothrow) CMacThreadImp;
}

CMutexImp* CXJFactory::CreateMutex()
{
    return new (std::nothrow) CMacMutexImp;
}

CEventImp* CXJFactory::CreateEvent()
{
    return new (std::nothrow) CMacEventImp;
}

StMutexReleaserImp* CXJFactory::CreateMutexReleaser(CMutexImp* imp)
{
    return imp ? new (std::nothrow) StMacMutexReleaserImp(imp->GetHandle()) : nullptr;
}
