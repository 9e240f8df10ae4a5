// The parameter memory's notifications for the editor host. Both are owned
// by the host (plain delete after unregistering), not reference counted.
//
// [parameter memory's notifying thread] Update: hands the change to the
// host, which posts it to the GUI thread; touches no widget.
#pragma once

#include "MemAPI.h"
#include "ModelService.h"

class HmxEditor;

class MemObserver : public IMemObserver {
public:
    explicit MemObserver(HmxEditor* host) : mHost(host) {}
    virtual ~MemObserver() = default;
    HRESULT QueryInterface(REFIID, LPVOID* out) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    // E_FAIL without a host.
    HRESULT Update(uint16_t address, uint16_t channel, uint32_t value, const uint16_t* text) override;

private:
    HmxEditor* mHost;
};

class MeterObserver : public IMeterObserver {
public:
    explicit MeterObserver(HmxEditor* host) : mHost(host) {}
    virtual ~MeterObserver() = default;
    HRESULT QueryInterface(REFIID, LPVOID* out) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    HRESULT Update(const unsigned int* values, unsigned int count) override;
    // The memory's model service with one reference for the caller; the
    // memory's result (S_OK when *service is set).
    static HRESULT GetModelService(IZQMemAPI* memory, IModelService** service);

private:
    HmxEditor* mHost;
};
