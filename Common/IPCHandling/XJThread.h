// Portable thread facade and its implementation interface.
#pragma once

#include "XJTypes.h"

class CThreadImp {
public:
    virtual ~CThreadImp() {}
    // func is an XJThreadProc. 1 when started, 0 when a step failed.
    virtual int Create(void* func, void* arg) = 0;
    virtual void Close() = 0;
    // Joins; the time-out is not used: it always waits until the thread ends.
    virtual long WaitForSingleObject(unsigned long ms) = 0;
    virtual int SetPriority(int priority) = 0;
    virtual int GetPriority() = 0;
    // Interrupts the blocking call the thread is in; it does not end it.
    virtual int Terminate() = 0;
    virtual int GetExitCode(unsigned long* code) = 0;
    virtual unsigned long GetThreadID() const = 0;
    virtual int Wait(unsigned long ms) = 0;
};

// [one owner thread] Every operation forwards to the platform's implementation.
class CXJThread {
public:
    CXJThread();
    virtual ~CXJThread();
    CXJThread(const CXJThread&) = delete;
    CXJThread& operator=(const CXJThread&) = delete;

    virtual int Create(void* func, void* arg);
    virtual void Close();
    virtual long WaitForSingleObject(unsigned long ms);
    virtual int SetPriority(int priority);
    virtual int GetPriority();
    virtual int Terminate();
    virtual int GetExitCode(unsigned long* code);
    virtual unsigned long GetThreadID() const;
    virtual int Wait(unsigned long ms);

    // Typed entry; same as Create(void*, void*).
    int Create(XJThreadProc func, void* arg) { return Create(reinterpret_cast<void*>(func), arg); }

private:
    CThreadImp* mThread;
};
