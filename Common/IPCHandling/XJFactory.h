// Makes the platform's implementation objects for the facades. Answers null
// when out of memory; the facades then stay inert.
#pragma once

class CThreadImp;
class CMutexImp;
class CEventImp;
class StMutexReleaserImp;

class CXJFactory {
public:
    CThreadImp* CreateThread();
    CMutexImp* CreateMutex();
    CEventImp* CreateEvent();
    // The releaser keeps imp's handle and posts it once when deleted.
    StMutexReleaserImp* CreateMutexReleaser(CMutexImp* imp);
};
