/*
 * Passes the parameter memory's value and meter notifications on to the editor host, and looks up
 * a memory's model service for a caller. An observer without a host refuses the update, and
 * neither one hands out another interface.
 */
#include "HmxObservers.h"

#include "HmxEditor.h"

HRESULT MemObserver::QueryInterface(REFIID, LPVOID* out)
{
    if (out)
        *out = nullptr;
    return E_FAIL;
}

HRESULT MemObserver::Update(uint16_t address, uint16_t, uint32_t value, const uint16_t*)
{
    if (!mHost)
        return E_FAIL;
    mHost->postParameterChanged(address, value);
    return S_OK;
}

HRESULT MeterObserver::QueryInterface(REFIID, LPVOID* out)
{
    if (out)
        *out = nullptr;
    return E_FAIL;
}

HRESULT MeterObserver::Update(const unsigned int* values, unsigned int count)
{
    if (!mHost)
        return E_FAIL;
    mHost->postMeterChanged(values, count);
    return S_OK;
}

HRESULT MeterObserver::GetModelService(IZQMemAPI* memory, IModelService** service)
{
    // The result is nulled before the memory is checked, so a null memory gives E_POINTER with
    // *service already null.
    if (!service)
        return E_POINTER;
    *service = nullptr;
    if (!memory)
        return E_POINTER;
    return memory->QueryInterface(IID_IModelService.toCFUUIDBytes(), reinterpret_cast<LPVOID*>(service));
}
