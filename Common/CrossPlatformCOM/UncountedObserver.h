// Base of an observer that its owner keeps alive and unregisters before
// deleting it: no reference count, and no interface handed out (a query
// answers E_FAIL and leaves the out pointer as it was).
#pragma once

#include "CrossPlatformCOM.h"

template <class I>
class UncountedObserver : public I {
public:
    UncountedObserver() = default;
    virtual ~UncountedObserver() = default;
    UncountedObserver(const UncountedObserver&) = delete;
    UncountedObserver& operator=(const UncountedObserver&) = delete;

    HRESULT QueryInterface(REFIID, LPVOID*) override { return E_FAIL; }
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
};
