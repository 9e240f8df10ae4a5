// CDeviceLib: the interfaces the driver's bulk plug-in lists, one
// CkNetDevInfo each, and the parameter-memory bundle inside the extension's
// own bundle.
#pragma once

#include "DeviceInfo.h"

#include "UsbBulk.h"

#include <vector>

namespace Ostrel {

class IMyUsbBulkObserver;

// What the device library asks of the extension service.
// [main thread] all methods.
class IDeviceLibOwner {
public:
    virtual ~IDeviceLibOwner() = default;
    virtual void closeDevice() = 0;
    virtual bool isActiveDevice(CkNetDevInfo* dev) = 0;
};

// Identifier of the extension's own bundle.
constexpr const char* kExtensionBundleId = "com.korvane.zq640_extension_bundle";

// [main thread] all methods.
class CDeviceLib {
public:
    // Loads the driver's plug-in and the memory bundle, then lists the devices.
    explicit CDeviceLib(IDeviceLibOwner* owner);
    // The same over a given bulk interface (its reference is taken over) and
    // memory plug-in (retained); either may be null.
    CDeviceLib(IDeviceLibOwner* owner, IUsbBulk* bulk, CFPlugInRef memoryPlugIn);
    virtual ~CDeviceLib();
    CDeviceLib(const CDeviceLib&) = delete;
    CDeviceLib& operator=(const CDeviceLib&) = delete;

    void createDeviceList();
    // 1 when the set of present devices changed, else 0.
    int32 refreshDeviceList();
    // 0 nothing, 2 sample rate changed with the port open, 3 state changed.
    int32 checkDevInfo();
    CkNetDevInfo* getDevice(bool activeOnly);

    uint32 getDriverCount() const { return driverCount; }
    int32 countDevices() const { return int32(devices.size()); }
    CkNetDevInfo* deviceAt(int32 i) const { return i >= 0 && i < countDevices() ? devices[size_t(i)] : nullptr; }
    bool hasBulk() const { return bulk != nullptr; }

    static int32 GetBundleRefByID(const char* identifier, CFBundleRef* bundle);
    static int32 GetPlugInRef_memAPI(CFPlugInRef* plugIn);
    static int32 GetPlugInRef_USB(CFPlugInRef* plugIn);

private:
    void start();
    CkNetDevInfo* addDevice(const tagUBDEVINFO& record, uint32 index);

    IDeviceLibOwner* owner;
    IUsbBulk* bulk = nullptr;
    IMyUsbBulkObserver* listObserver = nullptr;
    uint32 driverCount = 0;
    std::vector<CkNetDevInfo*> devices;
    CFPlugInRef bulkPlugIn = nullptr;
    CFPlugInRef memoryPlugIn = nullptr;
};

} // namespace Ostrel
