/*
 * Keeps a copy of the driver's device table and translates between a port's number over all
 * devices, its position within one device, and its name. GetDeviceInfo has to succeed first,
 * because the lookups walk that copy, which starts out zeroed. Sequence counts and names are not
 * kept: lookups ask the driver again through sequences. A skipped device takes up port numbers but
 * gets no ordinal, so a device's table index and its ordinal can differ.
 */
#include "XJDriverLib.h"

#include "FWStreamDriver.h"

#include <algorithm>
#include <cstring>

namespace Ostrel {

namespace {

typedef char NameTable[kXJMaxSequences][kXJNameSize];

// The searches compare whole strings built here: device "Box" and sequence "Out 2" give "Box Out
// 2".
std::string portNameOf(const XJSYS_DEVICE_INFO& device, const char* sequence)
{
    return std::string(device.name) + " " + sequence;
}

} // namespace

CXJDriverLib::CXJDriverLib() : CXJDriverLib(CXJSystem::CreateCXJSystem()) {}

// Takes ownership of s, which the destructor deletes. Null is accepted; the driver queries then
// report failure or find nothing.
CXJDriverLib::CXJDriverLib(CXJSystem* s) : system(s)
{
    std::memset(&allInfo.info, 0, sizeof allInfo.info);
    std::memset(&systemInfo, 0, sizeof systemInfo);
    if (system)
        system->Init();
}

CXJDriverLib::~CXJDriverLib()
{
    allInfo.sequences.clear();
    delete system;
}

bool CXJDriverLib::GetDeviceInfo()
{
    if (!system)
        return false;
    system->SelectInterface();
    // Reading into a local keeps the old table when the driver fails. An answer with zero devices
    // clears the table instead; both cases return false.
    XJSYS_SYSTEM_INFO info;
    std::memset(&info, 0, sizeof info);
    if (system->GetSystemInfo(&info) != 0)
        return false;
    std::memset(&systemInfo, 0, sizeof systemInfo);
    totalSeq0 = totalSeq1 = 0;
    if (info.deviceCount == 0)
        return false;
    systemInfo = info;
    // The loops over systemInfo.devices trust this count, so it must never exceed the array.
    if (systemInfo.deviceCount > kXJMaxDevices)
        systemInfo.deviceCount = kXJMaxDevices;
    for (uint32_t i = 0; i < systemInfo.deviceCount; ++i) {
        const XJSYS_DEVICE_INFO& d = systemInfo.devices[i];
        // The totals leave skipped devices out, while the port numbering counts them: with 8 ports
        // on a skipped device and 4 on the next, the total is 4 but the second device has ports 8
        // to 11.
        if (d.isSkipped())
            continue;
        uint32_t n = 0;
        if (system->GetNumberOfAudioSequences(d.deviceId, false, &n) == 0)
            totalSeq0 += n;
        n = 0;
        if (system->GetNumberOfAudioSequences(d.deviceId, true, &n) == 0)
            totalSeq1 += n;
    }
    return true;
}

// Hands out the driver's answer without the cap on deviceCount and leaves the kept table and
// totals alone.
bool CXJDriverLib::GetDeviceInfo(XJSYS_SYSTEM_INFO* info)
{
    if (!system || !info)
        return false;
    system->SelectInterface();
    return system->GetSystemInfo(info) == 0;
}

// The pointer leads into the kept table, so the next successful GetDeviceInfo() changes what it
// shows.
const XJSYS_DEVICE_INFO* CXJDriverLib::GetAt(uint32_t index) const
{
    return index < systemInfo.deviceCount && index < uint32_t(kXJMaxDevices) ? &systemInfo.devices[index] : nullptr;
}

void CXJDriverLib::GetIOModeName(const char* deviceName, std::string& out)
{
    out.clear();
    if (!system || !deviceName)
        return;
    for (uint32_t i = 0; i < systemInfo.deviceCount; ++i) {
        const XJSYS_DEVICE_INFO& d = systemInfo.devices[i];
        if (std::strcmp(d.name, deviceName) != 0)
            continue;
        uint32_t mode = 0;
        if (system->GetIOMode(d.deviceId, &mode) == 0 && mode < d.ioMode.count)
            out = d.ioMode.names[mode];
        // The first device of that name decides, even if its mode could not be read; out is then
        // empty.
        return;
    }
}

int32_t CXJDriverLib::SetIOModeName(uint64_t deviceId, const char* modeName)
{
    if (!modeName)
        return kIOReturnBadArgument;
    const XJSYS_DEVICE_INFO* device = nullptr;
    for (uint32_t i = 0; i < systemInfo.deviceCount; ++i)
        if (systemInfo.devices[i].deviceId == deviceId)
            device = &systemInfo.devices[i];
    // An unknown device counts as success with nothing done. If ids repeat, the loop above has
    // picked the last one.
    if (!device || !system)
        return 0;
    uint32_t mode = 0;
    if (system->GetIOMode(deviceId, &mode) != 0 || mode >= device->ioMode.count)
        return kIOReturnBadArgument;
    // The device is already in this mode, so the driver gets no request.
    if (std::strcmp(device->ioMode.names[mode], modeName) == 0)
        return 0;
    for (uint32_t m = 0; m < device->ioMode.count; ++m) {
        if (std::strcmp(device->ioMode.names[m], modeName) != 0)
            continue;
        const int32_t status = system->RequestChangeIOMode(deviceId, m);
        return status == kXJStatusIOModePending ? 0 : status;
    }
    return kIOReturnBadArgument;
}

bool CXJDriverLib::sequences(const XJSYS_DEVICE_INFO& device, bool direction, uint32_t& count,
                             char (*names)[kXJNameSize])
{
    count = 0;
    if (!system || system->GetNumberOfAudioSequences(device.deviceId, direction, &count) != 0)
        return false;
    // The cap keeps the driver from writing past the caller's table, which must have room for
    // kXJMaxSequences names. Null names asks for the count alone.
    if (count > kXJMaxSequences)
        count = kXJMaxSequences;
    if (names && system->GetAudioSequenceNames(device.deviceId, direction, names, count) != 0)
        return false;
    return true;
}

// Returns the position within this one device, the first if names repeat. A device that cannot be
// read gives -1 just like a missing name, and names is overwritten either way.
int32_t CXJDriverLib::SearchSamePortName(bool direction, const char* portName, const XJSYS_DEVICE_INFO* device,
                                         char (*names)[kXJNameSize])
{
    if (!portName || !device || !names)
        return -1;
    uint32_t count = 0;
    if (!sequences(*device, direction, count, names))
        return -1;
    for (uint32_t i = 0; i < count; ++i)
        if (portNameOf(*device, names[i]) == portName)
            return int32_t(i);
    return -1;
}

// Gives visit each device in table order with its first port number, its port count and its
// ordinal, until visit returns true. Devices with 8 and 4 ports start at 0 and 8. A skipped device
// moves first on but not ordinal, so it arrives with the ordinal the next device will get, and
// visitors that use ordinals must test isSkipped.
bool CXJDriverLib::visitPortBlocks(bool direction, char (*names)[kXJNameSize], const PortBlockVisit& visit)
{
    uint32_t first = 0;
    int ordinal = 0;
    for (uint32_t i = 0; i < systemInfo.deviceCount; ++i) {
        const XJSYS_DEVICE_INFO& d = systemInfo.devices[i];
        uint32_t count = 0;
        // Without this device's count the numbers of all later ports are unknown, so the walk
        // ends.
        if (!sequences(d, direction, count, names))
            return false;
        if (visit(d, first, count, ordinal))
            return true;
        first += count;
        if (!d.isSkipped())
            ++ordinal;
    }
    return false;
}

int32_t CXJDriverLib::GetPortNameToPortNo(bool direction, const char* portName)
{
    if (!portName)
        return -1;
    NameTable names;
    int32_t portNo = -1;
    // Ports of skipped devices are found here too, since the visitor does not test for them.
    visitPortBlocks(direction, names, [&](const XJSYS_DEVICE_INFO& d, uint32_t first, uint32_t count, int) {
        for (uint32_t k = 0; k < count; ++k) {
            if (portNameOf(d, names[k]) == portName) {
                portNo = int32_t(first + k);
                return true;
            }
        }
        return false;
    });
    return portNo;
}

// With devices A, a skipped B, and C, ordinal 1 is C. The null after the last device is what ends
// the loops that count ordinals upward.
const XJSYS_DEVICE_INFO* CXJDriverLib::deviceAtOrdinal(int ordinal) const
{
    if (ordinal < 0)
        return nullptr;
    int n = 0;
    for (uint32_t i = 0; i < systemInfo.deviceCount; ++i) {
        const XJSYS_DEVICE_INFO& d = systemInfo.devices[i];
        if (d.isSkipped())
            continue;
        if (n == ordinal)
            return &d;
        ++n;
    }
    return nullptr;
}

int32_t CXJDriverLib::GetPartNameToWinkNo(bool direction, const char* portName, int* device)
{
    NameTable names;
    for (int ordinal = 0; const XJSYS_DEVICE_INFO* d = deviceAtOrdinal(ordinal); ++ordinal) {
        const int32_t k = SearchSamePortName(direction, portName, d, names);
        if (k >= 0) {
            if (device)
                *device = ordinal;
            return k;
        }
    }
    return -1;
}

// Searches skipped devices as well and reports the table index, not the ordinal: for a port of C
// behind A and a skipped B this gives 2, where GetPartNameToWinkNo gives 1.
int32_t CXJDriverLib::GetPartNameToWinkNo2(bool direction, const char* portName, int* device)
{
    NameTable names;
    for (uint32_t i = 0; i < systemInfo.deviceCount; ++i) {
        const int32_t k = SearchSamePortName(direction, portName, &systemInfo.devices[i], names);
        if (k >= 0) {
            if (device)
                *device = int(i);
            return k;
        }
    }
    return -1;
}

bool CXJDriverLib::GetPortName(bool direction, uint32_t portNo, std::string& out, int* device)
{
    int drvPortNo = 0, found = -1;
    std::string sequence;
    if (!GetTAVRPortNoToDrvPortNo(direction, portNo, &drvPortNo, sequence, &found))
        return false;
    const XJSYS_DEVICE_INFO* d = deviceAtOrdinal(found);
    if (!d)
        return false;
    out = portNameOf(*d, sequence.c_str());
    if (device)
        *device = found;
    return true;
}

bool CXJDriverLib::GetTAVRPortNoToDrvPortNo(bool direction, uint32_t tavrPortNo, int* drvPortNo, std::string& out,
                                            int* device)
{
    NameTable names;
    bool found = false;
    visitPortBlocks(direction, names, [&](const XJSYS_DEVICE_INFO& d, uint32_t first, uint32_t count, int ordinal) {
        // Blocks come in rising order, so the first one that ends past the port holds it. With
        // blocks of 8 and 4, port 9 passes the first (9 >= 8) and becomes 9 - 8 = 1 in the second.
        // An empty block never matches.
        if (tavrPortNo >= first + count)
            return false;
        // A port of a skipped device maps to nothing.
        if (!d.isSkipped()) {
            const uint32_t k = tavrPortNo - first;
            if (drvPortNo)
                *drvPortNo = int(k);
            if (device)
                *device = ordinal;
            out = names[k];
            found = true;
        }
        return true;
    });
    return found;
}

bool CXJDriverLib::WinkNoToTAVRPortNo(bool direction, int deviceOrdinal, int portInDevice, uint32_t* tavrPortNo)
{
    if (deviceOrdinal < 0 || portInDevice < 0)
        return false;
    bool found = false;
    visitPortBlocks(direction, nullptr, [&](const XJSYS_DEVICE_INFO& d, uint32_t first, uint32_t count, int ordinal) {
        // The skip test comes first because a skipped device carries the ordinal of the device
        // after it.
        if (d.isSkipped() || ordinal != deviceOrdinal)
            return false;
        // A port the device does not have is no port.
        if (uint32_t(portInDevice) < count) {
            if (tavrPortNo)
                *tavrPortNo = first + uint32_t(portInDevice);
            found = true;
        }
        // No later device has this ordinal, so the walk stops even when the port is out of range.
        return true;
    });
    return found;
}

int32_t CXJDriverLib::GetPortNameToZVMPortNo(bool direction, int deviceOrdinal, const char* portName)
{
    NameTable names;
    // The search starts at the given ordinal, with a negative one taken as 0, and the first
    // readable device decides: a name it lacks gives -1 without a look at later devices. The
    // result does not tell which device answered.
    for (int ordinal = std::max(deviceOrdinal, 0); const XJSYS_DEVICE_INFO* d = deviceAtOrdinal(ordinal); ++ordinal) {
        uint32_t count = 0;
        // A device the driver cannot read passes the search on.
        if (!sequences(*d, direction, count, names))
            continue;
        for (uint32_t k = 0; k < count; ++k)
            if (portNameOf(*d, names[k]) == (portName ? portName : ""))
                return int32_t(k);
        return -1;
    }
    return -1;
}

} // namespace Ostrel
