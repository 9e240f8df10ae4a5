/*
 * Loads the staged library's bundle into the test process and drives it through its COM-style
 * interfaces. The constructor obtains memory first and then asks it for service, stopping at the
 * first failure, so a non-null service means that every step worked. The other methods use these
 * pointers unchecked and need that to hold.
 */
#include "DeviceSession.h"

#include "DevSimWire.h"
#include "StagedBundles.h"

#include <cstdlib>

namespace devsim {

StagedMemory::StagedMemory()
{
    if (!loadBundleAt(stagedLibraryBundlePath()))
        return;
    IUnknown* unknown = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
    if (!unknown)
        return;
    void* p = nullptr;
    unknown->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), &p);
    // The queried interface holds its own reference, so the factory's one can go.
    unknown->Release();
    memory = static_cast<IZQMemAPI*>(p);
    if (!memory || memory->Create() != S_OK)
        return;
    p = nullptr;
    if (memory->QueryInterface(IID_IModelService.toCFUUIDBytes(), &p) == S_OK)
        service = static_cast<IModelService*>(p);
}

StagedMemory::~StagedMemory()
{
    if (service)
        service->Release();
    if (memory)
        memory->Release();
}

HRESULT StagedMemory::openLikeTheApplication()
{
    // Only negative results are failures; other success codes go on and are returned at the end.
    const HRESULT r = memory->OpenPort();
    if (r < 0)
        return r;
    unsigned int rate = 0;
    service->GetSampleRate(&rate);
    static const char kIdentification[] = "EDITOR\n1.0.4";  // 12 characters and the closing zero
    service->SendCommand(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 0);
    service->SendCommand(IModelService::XJ_SEND_VERSION, kIdentification, sizeof kIdentification);
    service->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0);
    service->SendCommand(IModelService::XJ_REQUEST_VERSION, nullptr, 0);
    memory->SetPrm(71, 0, 0, 0, 0, true);  // PatchMasterMeter: output mix 1
    memory->SetPrm(70, 0, 0, 0, 0, true);  // PatchDawMeter
    service->StartMeter();
    return r;
}

uint32_t StagedMemory::get(uint16_t id, uint16_t ch, uint16_t index) const
{
    // The preset value is what the caller sees if GetPrm writes nothing.
    uint32_t v = 0xDEADBEEF;
    memory->GetPrm(id, ch, &v, index);
    return v;
}

std::u16string StagedMemory::text(uint16_t id, uint32_t value) const
{
    uint16_t* t = nullptr;
    std::u16string out;
    if (memory->GetStringFromValue(id, 0, value, &t) == S_OK)
        for (const uint16_t* c = t; c && *c; ++c)
            out += char16_t(*c);
    // The caller owns the returned string; freeing null is harmless when there was none.
    std::free(t);
    return out;
}

std::string StagedMemory::sceneHex() const
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // The text returned here contains non-hex letters, so it cannot equal a real dump.
    if (memory->GetSceneData(&data, &size, false) != S_OK)
        return "no scene";
    std::string s = toHex(data, size);
    std::free(data);
    return s;
}

}  // namespace devsim
