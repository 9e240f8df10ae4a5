/*
 * Reaches the stream driver through its plug-in interfaces and turns its raw records into the
 * program's structs. Init has to run first: it loads the plug-in, collects a device interface for
 * each matching service and lets SelectInterface pick the active one. Calls by device id then go
 * through current() and read the record from the driver anew each time, so nothing is cached.
 * Without an active interface they answer -1, while GetSystemInfo reports an empty system. The
 * chosen index is atomic because a driver notification can change it on another thread.
 */
#include "XJSystemMac.h"

#include "Folders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Ostrel {

CXJSystem* CXJSystem::CreateCXJSystem()
{
    // Null when memory runs out, instead of an exception. The caller owns the object and still has
    // to call Init.
    return new (std::nothrow) CXJSystemMac;
}

// ---- records ------------------------------------------------------------------

namespace {

uint32_t u32At(const uint8_t* p, size_t off)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of the offset
    // matters: 78 56 34 12 reads as 0x12345678. Each byte is widened first, as a shift by 24 in
    // int could reach the sign bit.
    return uint32_t(p[off]) | uint32_t(p[off + 1]) << 8 | uint32_t(p[off + 2]) << 16 | uint32_t(p[off + 3]) << 24;
}

uint64_t u64At(const uint8_t* p, size_t off)
{
    // The low half comes first: the words 1 and 2 give 0x0000000200000001.
    return uint64_t(u32At(p, off)) | uint64_t(u32At(p, off + 4)) << 32;
}

// A 32-byte name of the driver; an unterminated one is cut at its last byte.
void nameAt(const uint8_t* p, size_t off, char (&out)[kXJNameSize])
{
    std::memcpy(out, p + off, kXJNameSize);
    out[kXJNameSize - 1] = 0;
}

uint32_t sequenceCount(const uint8_t* record, bool direction)
{
    // The driver's count may exceed the name table, so 70 becomes 64. Callers can then use the
    // result as a bound for the names.
    return std::min<uint32_t>(u32At(record, XJRecord::kSeqCount[direction ? 1 : 0]), kXJMaxSequences);
}

} // namespace

// The record must hold kXJDeviceRecordSize bytes; its size word is not looked at here.
void ReadXJDeviceRecord(const uint8_t* r, XJSYS_DEVICE_INFO& out)
{
    using namespace XJRecord;
    std::memset(&out, 0, sizeof out);
    out.deviceId = u64At(r, kDevId);
    out.word24 = u32At(r, kDevWord24);
    out.word28 = u32At(r, kDevWord28);
    std::memcpy(out.bytes32, r + kDevBytes32, sizeof out.bytes32);
    std::memcpy(out.bytes83, r + kDevBytes83, sizeof out.bytes83);
    nameAt(r, kDevName, out.name);
    out.clockSources.word0 = u32At(r, kClockWord0);
    out.clockSources.word1 = u32At(r, kClockWord1);
    // All eight slots are copied whatever the counts say; slot 2 is read at 140 + 2 * 32 = 204. A
    // slot of zero bytes becomes an empty name.
    for (int i = 0; i < kXJMaxModes; ++i)
        nameAt(r, kClockNames + size_t(i) * kXJNameSize, out.clockSources.names[i]);
    for (int i = 0; i < 4; ++i)
        out.clockSources.values[i] = u64At(r, kClockValues + size_t(i) * 8);
    out.ioMode.word0 = u32At(r, kModeWord0);
    out.ioMode.count = std::min<uint32_t>(u32At(r, kModeCount), kXJMaxModes);
    for (int i = 0; i < kXJMaxModes; ++i)
        nameAt(r, kModeNames + size_t(i) * kXJNameSize, out.ioMode.names[i]);
}

void ReadXJSystemRecord(const uint8_t* r, XJSYS_SYSTEM_INFO& out)
{
    using namespace XJRecord;
    // Entries of devices past deviceCount stay zero, since the loop below does not reach them.
    std::memset(&out, 0, sizeof out);
    out.word4 = u32At(r, kSysWord4);
    out.word8 = u64At(r, kSysWord8);
    out.word20 = u32At(r, kSysWord20);
    std::memcpy(out.bytes24, r + kSysBytes24, sizeof out.bytes24);
    out.deviceCount = std::min<uint32_t>(u32At(r, kSysDeviceCount), kXJMaxDevices);
    // Device records lie back to back behind the 60-byte head. The third starts at 60 + 2 * 4808 =
    // 9676 and ends at 14484, exactly the system record's size, so the clamp above also keeps the
    // reads inside the record.
    for (uint32_t i = 0; i < out.deviceCount; ++i)
        ReadXJDeviceRecord(r + kSysDevices + size_t(i) * kXJDeviceRecordSize, out.devices[i]);
}

// ---- the driver's interfaces ------------------------------------------------------

namespace {

// The reverse of u32At, used here to write a record's size word.
void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

// Releases in the reverse order of Init: device interfaces, the plug-in interfaces they were
// queried from, the matching object, and the plug-in itself last. Init may have stopped early, so
// the lists may be empty and the pointers null.
CXJSystemMac::~CXJSystemMac()
{
    for (auto dev : devices)
        (*dev)->Release(const_cast<void*>(static_cast<const void*>(dev)));
    for (auto pi : plugIns)
        (*pi)->Release(const_cast<void*>(static_cast<const void*>(pi)));
    if (matching)
        matching->Release();
    if (driverPlugIn)
        CFRelease(driverPlugIn);
}

// Answers kXJStatusNoService when the driver is absent or no service matches, 1 when a plug-in
// step fails, and otherwise SelectInterface's status. What was obtained before a failure stays in
// the members for the destructor to release. Call it once per object, as both lists are only
// appended to.
int32_t CXJSystemMac::Init()
{
    std::string folder;
    if (FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, false, folder) == noErr) {
        const std::string path = folder + "/" + kFWStreamPlugInPath;
        // The last argument marks the path as a directory, which a plug-in bundle is. The URL is
        // ours by the Create rule and is released below whether or not the plug-in was created.
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), CFIndex(path.size()), true);
        driverPlugIn = url ? CFPlugInCreate(kCFAllocatorDefault, url) : nullptr;
        if (url)
            CFRelease(url);
    }
    // No driver installed: nothing matches.
    if (!driverPlugIn)
        return kXJStatusNoService;
    matching = reinterpret_cast<IFWServiceMatching*>(CreateIUnknown(kFWStreamPlugInTypeID, kFWStreamMatchingFactoryID));
    if (!matching)
        return 1;
    uint32_t count = 0;
    if (matching->GetMatchingServices(kFWStreamServiceClass, &count) != 0 || count == 0)
        return kXJStatusNoService;
    for (uint32_t i = 0; i < count; ++i) {
        IOCFPlugInInterfaceRef pi = nullptr;
        if (matching->CreatePlugInInterfaceForService(i, kFWStreamPlugInTypeID.toCFUUIDBytes(),
                                                      kIOCFPlugInInterfaceID.toCFUUIDBytes(), &pi) != 0)
            return 1;
        // A null interface without an error status ends the search quietly, and the services found
        // so far stay in use. An error status, by contrast, fails Init.
        if (!pi || !*pi)
            break;
        // Stored before the query below, so that the destructor releases it even when the query
        // fails. plugIns can therefore end up longer than devices; the two lists are not paired by
        // index.
        plugIns.push_back(pi);
        void* self = const_cast<void*>(static_cast<const void*>(pi));
        LPVOID dev = nullptr;
        if ((*pi)->QueryInterface(self, kFWStreamDeviceInterfaceID.toCFUUIDBytes(), &dev) != S_OK)
            return 1;
        if (!dev || !*static_cast<XJDeviceInterfaceRef>(dev))
            break;
        devices.push_back(static_cast<XJDeviceInterfaceRef>(dev));
    }
    return SelectInterface();
}

// Takes the first interface that reports itself active and passes over those whose query fails.
// With interfaces answering inactive, active, active, selected becomes 1 and the third is not
// asked. The result is the status of the last one asked, so 0 can also mean that none is active;
// selected is then -1.
int32_t CXJSystemMac::SelectInterface()
{
    selected = -1;
    int32_t status = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        uint32_t active = 0;
        status = (*devices[i])->IsActive(const_cast<void*>(static_cast<const void*>(devices[i])), &active);
        if (status == 0 && active) {
            selected = int32_t(i);
            break;
        }
    }
    return status;
}

XJDeviceInterfaceRef CXJSystemMac::current() const
{
    // Loaded once, so the range test and the index use the same value even if a notification
    // changes selected in between.
    const int32_t i = selected.load();
    return i >= 0 && size_t(i) < devices.size() ? devices[size_t(i)] : nullptr;
}

// An interface is a pointer to a pointer to its function table, and the driver's functions take
// that same pointer as their untyped first argument.
#define XJ_SELF(dev) const_cast<void*>(static_cast<const void*>(dev))

// No active interface counts as a system without devices: zeroed info and status 0. When the
// driver itself fails, info keeps its old content.
int32_t CXJSystemMac::GetSystemInfo(XJSYS_SYSTEM_INFO* info)
{
    if (!info)
        return -1;
    XJDeviceInterfaceRef dev = current();
    if (!dev) {
        std::memset(info, 0, sizeof *info);
        return 0;
    }
    // Zeroed on allocation, so bytes the driver leaves unwritten read as zero.
    uint8_t* record = new (std::nothrow) uint8_t[kXJSystemRecordSize]();
    if (!record)
        return -1;
    // The driver expects the caller to fill in the size word before the call.
    putU32(record, kXJSystemRecordSize);
    const int32_t status = (*dev)->GetSystemInfo(XJ_SELF(dev), record);
    if (status == 0)
        ReadXJSystemRecord(record, *info);
    delete[] record;
    return status;
}

namespace {

// One device record read through entry 9.
struct DeviceRecord {
    uint8_t bytes[kXJDeviceRecordSize] = {};
};

// Device records follow the same rule as the system record: size word first, then the call. r is
// worth reading only when the status is 0.
int32_t readRecord(XJDeviceInterfaceRef dev, uint64_t deviceId, DeviceRecord& r)
{
    putU32(r.bytes, kXJDeviceRecordSize);
    return (*dev)->GetDeviceInfo(XJ_SELF(dev), deviceId, r.bytes);
}

} // namespace

// Reads the whole record even when one part is wanted. out is written only on success, which
// readDeviceField relies on before it copies its field.
int32_t CXJSystemMac::readDevice(uint64_t deviceId, XJSYS_DEVICE_INFO& out)
{
    XJDeviceInterfaceRef dev = current();
    if (!dev)
        return -1;
    DeviceRecord r;
    const int32_t status = readRecord(dev, deviceId, r);
    if (status == 0)
        ReadXJDeviceRecord(r.bytes, out);
    return status;
}

// The count is already clamped to 64, so it can be passed on to GetAudioSequenceNames as it is.
int32_t CXJSystemMac::GetNumberOfAudioSequences(uint64_t deviceId, bool direction, uint32_t* count)
{
    XJDeviceInterfaceRef dev = current();
    if (!dev || !count)
        return -1;
    DeviceRecord r;
    const int32_t status = readRecord(dev, deviceId, r);
    if (status == 0)
        *count = sequenceCount(r.bytes, direction);
    return status;
}

// names may be null only when count is 0. The caller's count decides how many entries are written,
// not the number of sequences the device has; entries from the 65th on are left untouched.
int32_t CXJSystemMac::GetAudioSequenceNames(uint64_t deviceId, bool direction, char (*names)[kXJNameSize],
                                            uint32_t count)
{
    XJDeviceInterfaceRef dev = current();
    if (!dev || (!names && count))
        return -1;
    DeviceRecord r;
    const int32_t status = readRecord(dev, deviceId, r);
    if (status != 0)
        return status;
    const uint32_t n = std::min<uint32_t>(count, kXJMaxSequences);
    // With direction true, name 1 is read at 2756 + 32 = 2788.
    const size_t base = XJRecord::kSeqNames[direction ? 1 : 0];
    for (uint32_t i = 0; i < n; ++i)
        nameAt(r.bytes, base + size_t(i) * kXJNameSize, names[i]);
    return status;
}

// The member pointer tells the shared template which part of the record to copy; a null out is
// refused before the driver is asked.
int32_t CXJSystemMac::GetIOModeInfo(uint64_t deviceId, XJSYS_IO_MODE* out)
{
    return readDeviceField(deviceId, &XJSYS_DEVICE_INFO::ioMode, out);
}

int32_t CXJSystemMac::GetClockSourceInfo(uint64_t deviceId, XJSYS_CLOCK_SOURCES* out)
{
    return readDeviceField(deviceId, &XJSYS_DEVICE_INFO::clockSources, out);
}

// This and the plain getters and requests that follow hand their arguments to the active interface
// and return its status unchanged.
int32_t CXJSystemMac::GetSampleRate(uint32_t* rate)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->GetSampleRate(XJ_SELF(dev), rate) : -1;
}

int32_t CXJSystemMac::GetAvailableSampleRates(uint32_t* a, uint32_t* b)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->GetAvailableSampleRates(XJ_SELF(dev), a, b) : -1;
}

int32_t CXJSystemMac::GetMasterClock(uint64_t* deviceId)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->GetMasterClock(XJ_SELF(dev), deviceId) : -1;
}

int32_t CXJSystemMac::GetClockSource(uint64_t deviceId, uint32_t* source)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->GetClockSource(XJ_SELF(dev), deviceId, source) : -1;
}

int32_t CXJSystemMac::GetClockStatus(uint64_t deviceId, uint32_t* a, uint32_t* b)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->GetClockStatus(XJ_SELF(dev), deviceId, a, b) : -1;
}

int32_t CXJSystemMac::GetIOMode(uint64_t deviceId, uint32_t* mode)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->GetIOMode(XJ_SELF(dev), deviceId, mode) : -1;
}

int32_t CXJSystemMac::RequestChangeSampleRate(uint32_t rate)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->RequestSampleRate(XJ_SELF(dev), rate) : -1;
}

int32_t CXJSystemMac::RequestChangeMasterClock(uint64_t deviceId)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->RequestMasterClock(XJ_SELF(dev), deviceId) : -1;
}

int32_t CXJSystemMac::RequestChangeClockSource(uint64_t deviceId, uint32_t source)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->RequestClockSource(XJ_SELF(dev), deviceId, source) : -1;
}

int32_t CXJSystemMac::RequestChangeIOMode(uint64_t deviceId, uint32_t mode)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->RequestIOMode(XJ_SELF(dev), deviceId, mode) : -1;
}

int32_t CXJSystemMac::RequestIdentifyDevice(uint64_t deviceId)
{
    XJDeviceInterfaceRef dev = current();
    return dev ? (*dev)->RequestIdentifyDevice(XJ_SELF(dev), deviceId) : -1;
}

// Does not depend on the active interface: each one is asked in turn until one accepts. Statuses 5
// and 0 give 0, and a third interface is not asked. With no interfaces the answer is -1.
int32_t CXJSystemMac::RequestClearDeviceOrder()
{
    int32_t status = -1;
    for (auto dev : devices) {
        status = (*dev)->RequestClearDeviceOrder(XJ_SELF(dev));
        if (status == 0)
            break;
    }
    return status;
}

int32_t CXJSystemMac::SetNotification(XJNotificationProc proc, void* context)
{
    // Stored before registering, because the driver may call back as soon as it knows the
    // function. The driver gets this object as its context, and the caller's context is added in
    // driverNotification. A null proc ends the forwarding, while interface changes are still
    // followed.
    notifyProc = proc;
    notifyContext = context;
    int32_t status = 0;
    for (auto dev : devices)
        status = (*dev)->RegisterNotification(XJ_SELF(dev), &CXJSystemMac::driverNotification, this);
    return status;
}

int32_t CXJSystemMac::driverNotification(void* context, uint32_t kind, uint32_t high, uint32_t low, uint32_t a,
                                         uint32_t b)
{
    auto* self = static_cast<CXJSystemMac*>(context);
    if (!self)
        return 0;
    // Kind 1 selects the interface again before the callback runs, so a callback that queries the
    // driver already reaches the new one.
    if (kind == 1)
        self->SelectInterface();
    // The two halves are joined in 64 bits: high 1 and low 2 give 0x100000002. A non-zero answer
    // is passed to the driver as an error, which refuses the change; without a callback nothing is
    // refused.
    if (self->notifyProc &&
        self->notifyProc(self->notifyContext, kind, uint64_t(high) << 32 | low, 1, a, b) != 0)
        return kIOReturnError;
    return 0;
}

// ---- language and firmware pages ------------------------------------------------

std::string CXJSystemMac::GetCurrentLanguage()
{
    // The user's languages come from the locale.
    const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // The first variable that yields a language wins.
    for (const char* v : vars) {
        const char* value = std::getenv(v);
        if (!value || !*value)
            continue;
        std::string s = value;
        // Keeps the bare language of the first entry: "de_DE.UTF-8" gives "de" and "ja:en" gives
        // "ja".
        s = s.substr(0, s.find_first_of(":._@"));
        if (s == "C" || s == "POSIX")
            return "en";
        // The cast is needed because tolower is undefined for negative char values.
        for (auto& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // A value such as ":ja" is cut to nothing, and the next variable is tried.
        if (!s.empty())
            return s;
    }
    return std::string();
}

// Only the exact lower-case "ja" selects the Japanese pages; any other language gets the English
// ones.
std::string CXJSystemMac::FirmwarePageFor(uint32_t modelCode, const std::string& language)
{
    const bool ja = language == "ja";
    switch (modelCode) {
    case 0x0512:  // PX512
    case 0x0516:  // PX512 II
        return ja ? "https://www.ostrel-audio.example/jp/support/firmware/"
                  : "https://www.ostrel-audio.example/en/support/firmware/";
    case 0x0901:  // the parent firm's synthesizers
    case 0x0902:
        return ja ? "https://www.korvane.example/jp/synth/" : "https://www.korvane.example/intl/synth/";
    default:
        return std::string();
    }
}

int32_t CXJSystemMac::OpenURLForLatestFirmware(uint32_t modelCode)
{
    const std::string language = GetCurrentLanguage();
    if (language.empty())
        return -1;
    const std::string url = FirmwarePageFor(modelCode, language);
    if (url.empty())
        return -1;
    // Called on the host thread, and a browser may stay in the foreground as
    // long as the page is open: it is never waited for. A browser that ends
    // with a failure is told in the error output; the report's code is the
    // platform's, as this module may be unloaded before the browser ends.
    const std::string what = "TavrKOdriverSetup: " + LSOpenerProgram() + " did not open " + url;
    return LSOpenURLDetached(url, ZQLogLaunchFailure(what)) == noErr ? 0 : 1;
}

} // namespace Ostrel
