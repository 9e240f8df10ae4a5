// CkNetDevInfo: the extension's record of one connected interface: the
// driver's record and device, the interface's parameter memory with the
// extension's observers on it, and the hardware settings the pages and the
// project storage share. Owned by the device library.
#pragma once

#include "FLock.h"

#include "MemAPI.h"
#include "ModelService.h"
#include "UsbBulk.h"

#include "sdk/base/core/ftypes.h"

#include <atomic>
#include <functional>
#include <string>

namespace Ostrel {

class CmyMemObserver;
class CmyStatusObserver;
class IMyUsbBulkDevObserver;

// One mix bus of the hardware-setup page: its names, its reverb return
// level parameter, the cached level and whether it is a reverb destination.
struct tagHardwareSetupList {
    char16 name[64];
    char16 sendName[64];
    uint16 prmId;      // FxRevBus1Level + m
    uint32 level;
    uint8 isDest;
};

enum HeadPhoneNo : int32 { kHeadPhone1 = 0, kHeadPhone2 = 1 };

class CkNetDevInfo {
public:
    CkNetDevInfo(uint32 index, CFPlugInRef* memoryBundle);
    virtual ~CkNetDevInfo();
    CkNetDevInfo(const CkNetDevInfo&) = delete;
    CkNetDevInfo& operator=(const CkNetDevInfo&) = delete;

    void setUBDEVINFO(const tagUBDEVINFO* record);
    // Takes the caller's reference and registers the device observer.
    void setUsbBulkDev(IUsbBulkDev* dev);
    bool getRecentUBDEVINFO(tagUBDEVINFO* out);

    // [main thread] Claimed by the extension: make the parameter memory
    // (once), open its port, observers, meters and control mode on.
    bool openPort();
    void closePort();
    void closeToOpen();
    void closeMemAPI();
    bool IsOpenPort();
    // Writes were lost and the device's values read since are not in yet.
    bool valuesAwaited() const;

    void GetAllDataParam();
    uint32 GetCashParam(uint16 id, uint16 channel);
    int32 GetHPhonePopupIndex(HeadPhoneNo k) const { return hpPopup[k & 1]; }
    void SetHPhonePopupIndex(HeadPhoneNo k, int32 index) { hpPopup[k & 1] = index; }
    // UTF-16 name as UTF-8, at most `size` bytes with the terminator.
    void GetDeviceName(char8* out, size_t size = 256) const;
    // Sends the interface's defaults as one scene; `adjust` may change the
    // scene before it goes.
    void InitMR(const std::function<void(IZQMemAPI* defaults)>& adjust = {});
    void clearHDSetupList(int32 m);

    uint64 GetGuid() const { return deviceKey; }
    FLock* getLock() const { return lock; }
    IZQMemAPI* getMemAPI() const { return memAPI; }
    IModelService* getModelService() const { return modelService; }
    CmyMemObserver* getMemObserver() const { return memObserver; }
    IUsbBulkDev* getBulkDev() const { return bulkDev; }

    const tagUBDEVINFO& record() const { return devInfo; }
    tagUBDEVINFO& record() { return devInfo; }
    uint32 getIndex() const { return deviceIndex; }
    void setIndex(uint32 i) { deviceIndex = i; }
    bool isRemoved() const { return removed; }
    void setRemoved(bool r) { removed = r; }

    // Set on the receive thread (version answer), read on the UI thread.
    std::atomic<uint8> allDataReceived{0};
    uint8 allDataProcessed = 0;

    tagHardwareSetupList mixSetup[4];
    uint32 reverbType = 0;
    uint32 reverbParams[11] = {};
    uint32 masterLevel[4] = {103, 103, 103, 103};

private:
    uint64 deviceKey = 0;
    std::string lockName;
    FLock* lock = nullptr;
    bool removed = false;
    uint32 deviceIndex;
    tagUBDEVINFO devInfo;
    IUsbBulkDev* bulkDev = nullptr;
    IMyUsbBulkDevObserver* devObserver = nullptr;
    int32 hpPopup[2] = {0, 0};
    IZQMemAPI* memAPI = nullptr;
    CmyMemObserver* memObserver = nullptr;
    IModelService* modelService = nullptr;
    CmyStatusObserver* statusObserver = nullptr;
    CFPlugInRef* memoryBundle;
};

} // namespace Ostrel
