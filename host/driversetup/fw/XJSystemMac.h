// CXJSystemMac: the driver system over the stream driver's user client.
#pragma once

#include "FWStreamDriver.h"
#include "XJRecord.h"
#include "XJSystem.h"

#include <atomic>
#include <vector>

namespace Ostrel {

// Reads a device record into the program's copy: names terminated, counts
// clamped to the tables.
void ReadXJDeviceRecord(const uint8_t* record, XJSYS_DEVICE_INFO& out);
// Reads a system record (device count clamped to three).
void ReadXJSystemRecord(const uint8_t* record, XJSYS_SYSTEM_INFO& out);

class CXJSystemMac final : public CXJSystem {
public:
    CXJSystemMac() = default;
    ~CXJSystemMac() override;

    int32_t Init() override;
    int32_t SelectInterface() override;
    int32_t GetSystemInfo(XJSYS_SYSTEM_INFO* info) override;
    int32_t GetSampleRate(uint32_t* rate) override;
    int32_t GetAvailableSampleRates(uint32_t* a, uint32_t* b) override;
    int32_t GetMasterClock(uint64_t* deviceId) override;
    int32_t GetClockSource(uint64_t deviceId, uint32_t* source) override;
    int32_t GetClockStatus(uint64_t deviceId, uint32_t* a, uint32_t* b) override;
    int32_t GetIOMode(uint64_t deviceId, uint32_t* mode) override;
    int32_t GetNumberOfAudioSequences(uint64_t deviceId, bool direction, uint32_t* count) override;
    int32_t GetAudioSequenceNames(uint64_t deviceId, bool direction, char (*names)[kXJNameSize],
                                  uint32_t count) override;
    int32_t RequestChangeSampleRate(uint32_t rate) override;
    int32_t RequestChangeMasterClock(uint64_t deviceId) override;
    int32_t RequestChangeClockSource(uint64_t deviceId, uint32_t source) override;
    int32_t RequestChangeIOMode(uint64_t deviceId, uint32_t mode) override;
    int32_t SetNotification(XJNotificationProc proc, void* context) override;
    int32_t RequestIdentifyDevice(uint64_t deviceId) override;
    int32_t RequestClearDeviceOrder() override;
    // Starts the browser on the model's firmware page and does not wait for
    // it: 0 once it runs, 1 when it cannot be started, -1 when there is no
    // page (or no language).
    int32_t OpenURLForLatestFirmware(uint32_t modelCode) override;
    int32_t GetClockSourceInfo(uint64_t deviceId, XJSYS_CLOCK_SOURCES* out) override;
    int32_t GetIOModeInfo(uint64_t deviceId, XJSYS_IO_MODE* out) override;

    XJNotificationProc GetCallbackPtr() const { return notifyProc; }
    void* GetParameter() const { return notifyContext; }
    int32_t GetSelectInterfaceIndex() const { return selected.load(); }
    int32_t countInterfaces() const { return int32_t(devices.size()); }

    // The first of the user's preferred languages ("ja", "en", ...); empty
    // when none is known.
    static std::string GetCurrentLanguage();
    // The firmware page of a model code; empty when there is none.
    static std::string FirmwarePageFor(uint32_t modelCode, const std::string& language);

private:
    XJDeviceInterfaceRef current() const;
    int32_t readDevice(uint64_t deviceId, XJSYS_DEVICE_INFO& out);
    // One part of the device's record into out; -1 without out.
    template <class T>
    int32_t readDeviceField(uint64_t deviceId, T XJSYS_DEVICE_INFO::*field, T* out)
    {
        if (!out)
            return -1;
        XJSYS_DEVICE_INFO info;
        const int32_t status = readDevice(deviceId, info);
        if (status == 0)
            *out = info.*field;
        return status;
    }
    static int32_t driverNotification(void* context, uint32_t kind, uint32_t high, uint32_t low, uint32_t a,
                                      uint32_t b);

    std::atomic<int32_t> selected{-1};
    XJNotificationProc notifyProc = nullptr;
    void* notifyContext = nullptr;
    IFWServiceMatching* matching = nullptr;
    CFPlugInRef driverPlugIn = nullptr;
    std::vector<IOCFPlugInInterfaceRef> plugIns;
    std::vector<XJDeviceInterfaceRef> devices;
};

} // namespace Ostrel
