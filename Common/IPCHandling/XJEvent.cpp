/*
 * Forwards every event call to one platform object, made by the factory in the constructor and
 * deleted in the destructor; without that object nothing happens and calls with a result report
 * failure.
 */
#include "XJEvent.h"

#include "XJFactory.h"

CXJEvent::CXJEvent()
{
    CXJFactory factory;
    mEvent = factory.CreateEvent();
}

CXJEvent::~CXJEvent()
{
    delete mEvent;
}

int CXJEvent::Create(const char* name, int initialState)
{
    return mEvent ? mEvent->Create(name, initialState) : 0;
}

int CXJEvent::Open(const char* name)
{
    return mEvent ? mEvent->Open(name) : 0;
}

void CXJEvent::Close()
{
    if (mEvent)
        mEvent->Close();
}

int CXJEvent::Set()
{
    return mEvent ? mEvent->Set() : 0;
}

int CXJEvent::Reset()
{
    return mEvent ? mEvent->Reset() : 0;
}

long CXJEvent::WaitForSingleObject(unsigned long ms)
{
    // Not 0 here: 0 is kXJWaitObject0 and would read as a set event.
    return mEvent ? mEvent->WaitForSingleObject(ms) : kXJWaitFailed;
}

int CXJEvent::Send()
{
    return mEvent ? mEvent->Send() : 0;
}

int CXJEvent::Receive(unsigned long ms)
{
    return mEvent ? mEvent->Receive(ms) : 0;
}
