// Observers of the parameter memory that forward to a handler: parameter
// changes (receive thread) and meter blocks (meter thread).
#pragma once

#include "MemAPI.h"
#include "ModelService.h"

#include <cstdint>

class YXJMemHandler {
public:
    virtual ~YXJMemHandler() {}
    // [memory's receive thread]
    virtual long MemUpdate(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text) = 0;
};

class YXJMeterHandler {
public:
    virtual ~YXJMeterHandler() {}
    // [memory's meter thread]
    virtual void MeterUpdate(const uint32_t* values, uint32_t count) = 0;
};

// The reference counting and interface lookup that both observers share; a derived class adds its
// Update and names its interface through ownId.
template <class Interface, class Handler>
class YXJObserverBase : public Interface {
public:
    YXJObserverBase() = default;
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override { return ULONG(InterlockedIncrement(&refCount)); }
    ULONG Release() override
    {
        // Kept in a local because refCount no longer exists after delete this.
        const int32_t n = InterlockedDecrement(&refCount);
        if (n == 0)
            delete this;
        return ULONG(n);
    }
    // Virtual because Release deletes the object through this base type.
    virtual ~YXJObserverBase() {}
    void SetHandler(Handler* h) { handler = h; }

protected:
    virtual const Y_GUID& ownId() const = 0;
    // The creator owns the first reference: new needs no AddRef, and one Release gives it back.
    volatile int32_t refCount = 1;
    // Not owned, so it has to be reset to null before the handler goes, as the controller does in
    // terminate before it releases its observer.
    Handler* handler = nullptr;
};

class YXJMemObserver final : public YXJObserverBase<IMemObserver, YXJMemHandler> {
public:
    HRESULT Update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text) override;
    void SetMemHandler(YXJMemHandler* h) { SetHandler(h); }

protected:
    const Y_GUID& ownId() const override { return IID_IMemObserver; }
};

class YXJMeterObserver final : public YXJObserverBase<IMeterObserver, YXJMeterHandler> {
public:
    HRESULT Update(const unsigned int* values, unsigned int count) override;
    void SetMeterHandler(YXJMeterHandler* h) { SetHandler(h); }

protected:
    const Y_GUID& ownId() const override { return IID_IMeterObserver; }
};
