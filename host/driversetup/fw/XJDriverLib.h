// CXJDriverLib: the table of FireWire devices the stream driver reports,
// and the mapping between TAVR port numbers and the driver's port names.
// A port name is the device name, one blank and the sequence name; port
// numbers run over the devices in table order (skipped devices included),
// device ordinals over the devices the mapping does not skip.
#pragma once

#include "XJSystem.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace Ostrel {

struct tagSequenceInfo {
    std::vector<char> names0;
    std::vector<char> names1;
};

struct tagAllSystemInfo {
    XJSYS_SYSTEM_INFO info;
    std::list<tagSequenceInfo> sequences;
};

// [main thread] all methods.
class CXJDriverLib {
public:
    // Over the platform's driver system.
    CXJDriverLib();
    // Over a given system (owned; may be null).
    explicit CXJDriverLib(CXJSystem* system);
    virtual ~CXJDriverLib();
    CXJDriverLib(const CXJDriverLib&) = delete;
    CXJDriverLib& operator=(const CXJDriverLib&) = delete;

    // Re-reads the table; false (old table kept) on a driver failure, false
    // with an empty table when the driver reports no device.
    bool GetDeviceInfo();
    bool GetDeviceInfo(XJSYS_SYSTEM_INFO* info);
    const XJSYS_DEVICE_INFO* GetAt(uint32_t index) const;
    uint32_t GetDeviceCount() const { return systemInfo.deviceCount; }
    uint32_t GetTotalSequences(bool direction) const { return direction ? totalSeq1 : totalSeq0; }
    CXJSystem* GetSystem() const { return system; }

    void GetIOModeName(const char* deviceName, std::string& out);
    int32_t SetIOModeName(uint64_t deviceId, const char* modeName);

    int32_t SearchSamePortName(bool direction, const char* portName, const XJSYS_DEVICE_INFO* device,
                               char (*names)[kXJNameSize]);
    int32_t GetPortNameToPortNo(bool direction, const char* portName);
    int32_t GetPartNameToWinkNo(bool direction, const char* portName, int* device);
    int32_t GetPartNameToWinkNo2(bool direction, const char* portName, int* device);
    bool GetPortName(bool direction, uint32_t portNo, std::string& out, int* device);
    bool GetTAVRPortNoToDrvPortNo(bool direction, uint32_t tavrPortNo, int* drvPortNo, std::string& out,
                                  int* device);
    bool WinkNoToTAVRPortNo(bool direction, int deviceOrdinal, int portInDevice, uint32_t* tavrPortNo);
    int32_t GetPortNameToZVMPortNo(bool direction, int deviceOrdinal, const char* portName);

private:
    // The device's sequence count and names from the driver now.
    bool sequences(const XJSYS_DEVICE_INFO& device, bool direction, uint32_t& count, char (*names)[kXJNameSize]);
    // Each device's block of ports in the numbering over all devices, in table
    // order: `first` is the block's first port, `ordinal` counts the devices
    // before it that are not skipped (a skipped device's ports still take
    // numbers). `names` holds the block's names during the visit. True when
    // the visit answered true (stop); false at the end or when a device's
    // sequences cannot be read.
    typedef std::function<bool(const XJSYS_DEVICE_INFO& device, uint32_t first, uint32_t count, int ordinal)>
        PortBlockVisit;
    bool visitPortBlocks(bool direction, char (*names)[kXJNameSize], const PortBlockVisit& visit);
    // The device at `ordinal` counting only the devices not skipped; null
    // past the last one.
    const XJSYS_DEVICE_INFO* deviceAtOrdinal(int ordinal) const;

    tagAllSystemInfo allInfo;
    CXJSystem* system = nullptr;
    XJSYS_SYSTEM_INFO systemInfo;
    uint32_t totalSeq1 = 0;
    uint32_t totalSeq0 = 0;
};

} // namespace Ostrel
