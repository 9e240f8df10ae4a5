// Named cross-process event: a facade over the platform's named semaphore,
// count 0 when not set; sets accumulate until a reset or a wait takes them.
#pragma once

#include "XJTypes.h"

class CEventImp {
public:
    virtual ~CEventImp() {}
    // The integer is not used: an event always starts not set.
    // 1 when made, 0 when an existing one was opened (still usable) or failed.
    virtual int Create(const char* name, int initialState) = 0;
    virtual int Open(const char* name) = 0;
    virtual void Close() = 0;
    // Adds one set. 1 when posted.
    virtual int Set() = 0;
    // Takes every pending set. 1 when there was at least one.
    virtual int Reset() = 0;
    // Consumes every pending set and answers kXJWaitObject0 when there was
    // one. Otherwise only kXJInfinite blocks; a finite wait answers at once.
    virtual long WaitForSingleObject(unsigned long ms) = 0;
    virtual int Send() = 0;
    virtual int Receive(unsigned long ms) = 0;
};

// [one thread per object] The name is shared by every process that opens it.
class CXJEvent {
public:
    CXJEvent();
    virtual ~CXJEvent();
    CXJEvent(const CXJEvent&) = delete;
    CXJEvent& operator=(const CXJEvent&) = delete;

    virtual int Create(const char* name, int initialState);
    virtual int Open(const char* name);
    virtual void Close();
    virtual int Set();
    virtual int Reset();
    virtual long WaitForSingleObject(unsigned long ms);
    virtual int Send();
    virtual int Receive(unsigned long ms);

private:
    CEventImp* mEvent;
};
