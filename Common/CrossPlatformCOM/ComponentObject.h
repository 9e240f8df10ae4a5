// Base of the system's reference-counted component objects: a count that
// starts at 1, an optional outer object (aggregation), and an optional
// registration of the instance with the plug-in service under a factory id.
//
// Interface slots stay those of I; this base adds its virtual destructor
// after them, so a derived class's own virtual operations follow.
#pragma once

#include "CrossPlatformCOM.h"

template <class I>
class ComponentObject : public I {
public:
    // ownIid: the interface id the object answers besides IUnknown.
    ComponentObject(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory, const Y_GUID& ownIid)
        : outer_(outer), ownIid_(ownIid)
    {
        if (registerFactory) {
            factoryId_ = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factoryId.toCFUUIDBytes());
            CFPlugInAddInstanceForFactory(factoryId_);
        }
    }

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (outer_)
            return outer_->QueryInterface(iid, out);
        return NonDelegatingQueryInterface(iid, out);
    }

    ULONG AddRef() override
    {
        if (outer_)
            return outer_->AddRef();
        return static_cast<ULONG>(InterlockedIncrement(&refCount_));
    }

    ULONG Release() override
    {
        if (outer_)
            return outer_->Release();
        int32_t n = InterlockedDecrement(&refCount_);
        if (n == 0) {
            CFUUIDRef factory = factoryId_;
            factoryId_ = nullptr;
            Destroy();
            if (factory) {
                CFPlugInRemoveInstanceForFactory(factory);
                CFRelease(factory);
            }
        }
        return static_cast<ULONG>(n < 0 ? 0 : n);
    }

protected:
    virtual ~ComponentObject() = default;

    // Called once when the count reaches 0; deletes the object by default.
    virtual void Destroy() { delete this; }

    // The object's own query: IUnknown and its own id add a reference.
    virtual HRESULT NonDelegatingQueryInterface(REFIID iid, LPVOID* out)
    {
        if (!out)
            return E_POINTER;
        Y_GUID id(iid);
        if (id == IID_IUnknown || id == ownIid_) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    int32_t refCount() const { return refCount_; }
    IUnknown* outer() const { return outer_; }

private:
    volatile int32_t refCount_ = 1;
    IUnknown* outer_ = nullptr;
    Y_GUID ownIid_;
    CFUUIDRef factoryId_ = nullptr;
};
