// The FireWire stream driver as the driver-setup extension sees it: the
// program's copies of the driver's records and the abstract driver system.
#pragma once

#include "XJRecord.h"

#include <cstdint>
#include <string>

namespace Ostrel {

struct XJSYS_CLOCK_SOURCES {
    uint32_t word0;
    uint32_t word1;
    char names[kXJMaxModes][kXJNameSize];
    uint64_t values[4];
};

struct XJSYS_IO_MODE {
    uint32_t word0;
    uint32_t count;  // number of modes, at most kXJMaxModes
    char names[kXJMaxModes][kXJNameSize];
};

struct XJSYS_DEVICE_INFO {
    uint64_t deviceId;
    uint32_t word24;
    uint32_t word28;
    uint8_t bytes32[32];  // first byte non-zero: the port mapping skips the device
    uint8_t bytes83[13];
    char name[kXJNameSize];  // terminated
    XJSYS_CLOCK_SOURCES clockSources;
    XJSYS_IO_MODE ioMode;

    bool isSkipped() const { return bytes32[0] != 0; }
};

struct XJSYS_SYSTEM_INFO {
    uint32_t word4;
    uint64_t word8;
    uint32_t word20;
    uint8_t bytes24[32];
    uint32_t deviceCount;  // at most kXJMaxDevices
    XJSYS_DEVICE_INFO devices[kXJMaxDevices];
};

// (context, kind, value, 1, two further values); non-zero refuses.
typedef int32_t (*XJNotificationProc)(void* context, uint32_t kind, uint64_t value, int32_t one, uint32_t a,
                                      uint32_t b);

// [main thread] all methods; the driver's notification may come on a driver
// thread.
class CXJSystem {
public:
    static CXJSystem* CreateCXJSystem();
    virtual ~CXJSystem() = default;

    virtual int32_t Init() = 0;
    virtual int32_t GetSystemInfo(XJSYS_SYSTEM_INFO* info) = 0;
    virtual int32_t GetSampleRate(uint32_t* rate) = 0;
    virtual int32_t GetAvailableSampleRates(uint32_t* a, uint32_t* b) = 0;
    virtual int32_t GetMasterClock(uint64_t* deviceId) = 0;
    virtual int32_t GetClockSource(uint64_t deviceId, uint32_t* source) = 0;
    virtual int32_t GetClockStatus(uint64_t deviceId, uint32_t* a, uint32_t* b) = 0;
    virtual int32_t GetIOMode(uint64_t deviceId, uint32_t* mode) = 0;
    virtual int32_t GetNumberOfAudioSequences(uint64_t deviceId, bool direction, uint32_t* count) = 0;
    virtual int32_t GetAudioSequenceNames(uint64_t deviceId, bool direction, char (*names)[kXJNameSize],
                                          uint32_t count) = 0;
    virtual int32_t RequestChangeSampleRate(uint32_t rate) = 0;
    virtual int32_t RequestChangeMasterClock(uint64_t deviceId) = 0;
    virtual int32_t RequestChangeClockSource(uint64_t deviceId, uint32_t source) = 0;
    virtual int32_t RequestChangeIOMode(uint64_t deviceId, uint32_t mode) = 0;
    virtual int32_t SetNotification(XJNotificationProc proc, void* context) = 0;
    virtual int32_t RequestIdentifyDevice(uint64_t deviceId) = 0;
    virtual int32_t RequestClearDeviceOrder() = 0;
    virtual int32_t OpenURLForLatestFirmware(uint32_t modelCode) = 0;
    virtual int32_t GetClockSourceInfo(uint64_t deviceId, XJSYS_CLOCK_SOURCES* out) = 0;
    virtual int32_t GetIOModeInfo(uint64_t deviceId, XJSYS_IO_MODE* out) = 0;
    // Re-asks which interface is in use.
    virtual int32_t SelectInterface() = 0;
};

} // namespace Ostrel
