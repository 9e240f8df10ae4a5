// Named event on a POSIX named semaphore whose count is the number of
// pending sets.
#pragma once

#include "NamedSemaphore.h"
#include "XJEvent.h"

class CMacEventImp : public CEventImp {
public:
    ~CMacEventImp() override;

    int Create(const char* name, int initialState) override;
    int Open(const char* name) override;
    void Close() override;
    int Set() override;
    int Reset() override;
    // Without a semaphore the wait fails at once instead of reading as set.
    long WaitForSingleObject(unsigned long ms) override;
    int Send() override;
    int Receive(unsigned long ms) override;

private:
    CNamedSemaphore mSem;
};
