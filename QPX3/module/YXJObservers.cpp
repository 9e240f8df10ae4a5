/*
 * Answers interface queries for both observers and passes each update straight to the handler on
 * the calling thread.
 */
#include "module/YXJObservers.h"

template <class Interface, class Handler>
HRESULT YXJObserverBase<Interface, Handler>::QueryInterface(REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    const Y_GUID id(iid);
    if (id == IID_IUnknown || id == ownId()) {
        AddRef();
        *out = static_cast<Interface*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// QueryInterface is defined in this file, so both uses are instantiated here for other files to
// link against.
template class YXJObserverBase<IMemObserver, YXJMemHandler>;
template class YXJObserverBase<IMeterObserver, YXJMeterHandler>;

HRESULT YXJMemObserver::Update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text)
{
    // Without a handler the update is dropped and still answered with S_OK.
    if (handler)
        handler->MemUpdate(id, channel, value, text);
    return S_OK;
}

HRESULT YXJMeterObserver::Update(const unsigned int* values, unsigned int count)
{
    if (handler)
        handler->MeterUpdate(reinterpret_cast<const uint32_t*>(values), count);
    return S_OK;
}
