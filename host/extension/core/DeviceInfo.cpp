/*
 * Holds one interface's connection in two layers: the driver's bulk device with its observer, and
 * a parameter memory with a model service queried from it. openPort makes the memory on first use,
 * opens it and attaches the listeners; closePort takes this down in turn and drops the memory, so
 * the next openPort makes a new one. closeToOpen restarts just the port and keeps the objects
 * around it. Parameter reads and requests do nothing, or give 0, until the memory or service they
 * need exists.
 */
#include "DeviceInfo.h"

#include "ExtensionService.h"
#include "Observers.h"
#include "Text16.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Ostrel {

namespace {

// A created parameter memory of the staged library; null when none.
IZQMemAPI* createMemory()
{
    IUnknown* unknown = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
    if (!unknown)
        return nullptr;
    void* api = nullptr;
    // A successful query adds a reference of its own, so the first interface is released whatever
    // the outcome.
    const HRESULT r = unknown->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), &api);
    unknown->Release();
    if (r != S_OK || !api)
        return nullptr;
    IZQMemAPI* memory = static_cast<IZQMemAPI*>(api);
    memory->Create();
    return memory;
}

} // namespace

// memoryBundle is kept as a pointer and read when openPort first needs it, so the variable behind
// it must outlive this object. Index 1 gives the lock name "ZQ640-Lock-1".
CkNetDevInfo::CkNetDevInfo(uint32 index, CFPlugInRef* memoryBundle) : deviceIndex(index), memoryBundle(memoryBundle)
{
    std::memset(&devInfo, 0, sizeof devInfo);
    std::memset(mixSetup, 0, sizeof mixSetup);
    devObserver = new IMyUsbBulkDevObserver(nullptr, IID_IUnknown, false);
    char name[64];
    std::snprintf(name, sizeof name, "%s-%d", "ZQ640-Lock", int(index));
    lockName = name;
    lock = new FLock(lockName.c_str());
}

CkNetDevInfo::~CkNetDevInfo()
{
    // Harmless when the owner has already called it: everything it closes is set to null. The
    // device observer is unregistered before its last reference here goes.
    closeMemAPI();
    if (bulkDev) {
        if (devObserver)
            bulkDev->SetObserver(kUsbObserverRemove, devObserver);
        bulkDev->Release();
    }
    if (devObserver)
        devObserver->Release();
}

void CkNetDevInfo::setUBDEVINFO(const tagUBDEVINFO* record)
{
    if (record)
        std::memcpy(&devInfo, record, sizeof devInfo);
}

void CkNetDevInfo::setUsbBulkDev(IUsbBulkDev* dev)
{
    if (!dev)
        return;
    // The caller's reference was handed over, so a device that cannot be observed is released here
    // instead of leaking.
    if (!devObserver) {
        dev->Release();
        return;
    }
    // The old device loses the observer before it is released. Passing the same device again works
    // too, because the new reference keeps it alive.
    if (bulkDev) {
        bulkDev->SetObserver(kUsbObserverRemove, devObserver);
        bulkDev->Release();
    }
    bulkDev = dev;
    bulkDev->SetObserver(kUsbObserverAdd, devObserver);
}

bool CkNetDevInfo::getRecentUBDEVINFO(tagUBDEVINFO* out)
{
    return bulkDev && out && bulkDev->GetDeviceInfo(out) == S_OK;
}

bool CkNetDevInfo::openPort()
{
    if (!memAPI) {
        if (!memoryBundle || !*memoryBundle)
            return false;
        memAPI = createMemory();
        if (!memAPI)
            return false;
    }
    // A failed open keeps the memory for the next try and leaves observers of an earlier open as
    // they were.
    if (memAPI->OpenPort() < 0)
        return false;

    // A second open without a close in between: the earlier observers go.
    if (modelService) {
        if (statusObserver)
            modelService->UnregisterStatusObserver(statusObserver);
        modelService->Release();
        modelService = nullptr;
    }
    if (statusObserver) {
        statusObserver->Release();
        statusObserver = nullptr;
    }
    if (memObserver)
        memObserver->Release();
    memObserver = new CmyMemObserver(nullptr, IID_IUnknown, false);

    void* service = nullptr;
    // The service is optional: without it the port still counts as open, but there is no metering
    // and GetAllDataParam sends nothing.
    if (memAPI->QueryInterface(IID_IModelService.toCFUUIDBytes(), &service) == S_OK && service) {
        modelService = static_cast<IModelService*>(service);
        // Listening before the first write: its loss is told at once, from
        // the output thread, and only once for the episode.
        statusObserver = new CmyStatusObserver(nullptr, IID_IUnknown, false);
        modelService->RegisterStatusObserver(statusObserver);
        modelService->SendCommand(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 1);
        modelService->StartMeter();
    }
    return true;
}

void CkNetDevInfo::closePort()
{
    // The service is stopped and released before the memory it was queried from is closed, and the
    // status observer is unregistered before it is released.
    if (modelService) {
        if (statusObserver) {
            modelService->UnregisterStatusObserver(statusObserver);
            statusObserver->Release();
            statusObserver = nullptr;
        }
        modelService->SendCommand(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 0);
        modelService->StopMeter();
        modelService->Release();
        modelService = nullptr;
    }
    if (memObserver) {
        memObserver->Release();
        memObserver = nullptr;
    }
    if (memAPI) {
        memAPI->ClosePort();
        memAPI->Release();
        memAPI = nullptr;
    }
}

void CkNetDevInfo::closeToOpen()
{
    // Calls the memory's own ClosePort and not closePort(), which would also drop the memory, the
    // service and the observers.
    if (!memAPI || memAPI->ClosePort() < 0)
        return;
    memAPI->OpenPort();
    // A loss told as the port closed is answered by the device's values.
    if (!allDataReceived || valuesAwaited())
        GetAllDataParam();
}

void CkNetDevInfo::closeMemAPI()
{
    closePort();
    delete lock;
    lock = nullptr;
}

bool CkNetDevInfo::valuesAwaited() const
{
    return statusObserver && statusObserver->valuesAwaited();
}

bool CkNetDevInfo::IsOpenPort()
{
    // The memory answers with a result code, where 0 means open.
    return memAPI && memAPI->IsOpenPort() == 0;
}

void CkNetDevInfo::GetAllDataParam()
{
    if (!modelService)
        return;
    // The version is requested second because its answer sets allDataReceived; asked first, it
    // could raise the flag before the values are in.
    modelService->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0);
    modelService->SendCommand(IModelService::XJ_REQUEST_VERSION, nullptr, 0);
}

uint32 CkNetDevInfo::GetCashParam(uint16 id, uint16 channel)
{
    uint32 value = 0;
    // 0 is returned for a failed read as well as for a parameter whose value is 0.
    if (!memAPI || memAPI->GetPrm(id, channel, &value, 0) != S_OK)
        return 0;
    return value;
}

void CkNetDevInfo::GetDeviceName(char8* out, size_t size) const
{
    if (!out || size == 0)
        return;
    // The driver's length is not trusted beyond the name field.
    size_t length = devInfo.nameLength;
    const size_t field = sizeof devInfo.name / sizeof devInfo.name[0];
    if (length > field)
        length = field;
    std::u16string name(reinterpret_cast<const char16_t*>(devInfo.name), length);
    const size_t zero = name.find(u'\0');
    if (zero != std::u16string::npos)
        name.resize(zero);
    std::string utf8 = utf8Of(name.data(), name.size());
    // Cut on a character boundary.
    size_t n = utf8.size() < size - 1 ? utf8.size() : size - 1;
    // Steps back while the first byte left out is a continuation byte. With size 4, "abé" (61 62
    // C3 A9) starts at n = 3, moves to 2 and yields "ab". A name that fits whole skips the loop.
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out, utf8.data(), n);
    out[n] = 0;
}

void CkNetDevInfo::InitMR(const std::function<void(IZQMemAPI* defaults)>& adjust)
{
    if (!memAPI)
        return;
    // A newly created memory supplies the defaults, so the live one is not reset; it just receives
    // the scene. The memory given to adjust is released below and must not be kept.
    IZQMemAPI* fresh = createMemory();
    if (!fresh)
        return;
    if (adjust)
        adjust(fresh);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (fresh->GetSceneData(&data, &size, false) == S_OK && data) {
        memAPI->SetSceneData(data, size, IZQMemAPI::SEND_ONLY);
        // GetSceneData hands over a malloc'd buffer, which is freed here once the scene has been
        // passed on.
        std::free(data);
    }
    fresh->Release();
}

void CkNetDevInfo::clearHDSetupList(int32 m)
{
    if (m >= 0 && m < 4)
        std::memset(&mixSetup[m], 0, sizeof mixSetup[m]);
}

} // namespace Ostrel
