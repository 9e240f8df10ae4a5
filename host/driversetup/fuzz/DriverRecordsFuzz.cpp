// The driver's system and device records over any bytes, read as the
// driver system reads them and then served to the device table and its
// port mapping by a driver layer that trusts the records' counts.
#include "XJDriverLib.h"
#include "XJSystemMac.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace Ostrel;

// Answers from one fixed record in memory. Device queries look the id up there, and queries with
// no data behind them return -1 as a failing driver would.
class RecordSystem final : public CXJSystem {
public:
    explicit RecordSystem(const std::vector<uint8_t>& record) : record(record) {}

    int32_t Init() override { return 0; }
    int32_t SelectInterface() override { return 0; }
    int32_t GetSystemInfo(XJSYS_SYSTEM_INFO* info) override
    {
        // The reader is given no length, so the record must have its full size however short the
        // input was.
        ReadXJSystemRecord(record.data(), *info);
        return 0;
    }
    int32_t GetNumberOfAudioSequences(uint64_t id, bool direction, uint32_t* count) override
    {
        const uint8_t* d = device(id);
        if (!d)
            return -1;
        // The bool serves as index 0 or 1 into the offsets. Any 32-bit count can come out:
        // CXJDriverLib::sequences caps it before it fetches names, while the totals in
        // GetDeviceInfo add it as it is.
        std::memcpy(count, d + XJRecord::kSeqCount[direction], 4);  // as the driver says, unclamped
        return 0;
    }
    int32_t GetAudioSequenceNames(uint64_t id, bool direction, char (*names)[kXJNameSize], uint32_t count) override
    {
        const uint8_t* d = device(id);
        if (!d)
            return -1;
        // The record holds 64 names; more asked for are made up.
        for (uint32_t i = 0; i < count; ++i) {
            if (i < uint32_t(kXJMaxSequences))
                std::memcpy(names[i], d + XJRecord::kSeqNames[direction] + i * kXJNameSize, kXJNameSize);
            else
                std::memset(names[i], 'x', kXJNameSize);
            // The record may fill a name to its last byte; this zero keeps string functions inside
            // the array.
            names[i][kXJNameSize - 1] = 0;
        }
        return 0;
    }
    int32_t GetIOMode(uint64_t id, uint32_t* mode) override
    {
        const uint8_t* d = device(id);
        if (!d)
            return -1;
        // The mode may lie past the device's list of mode names, which the library has to check
        // before it uses it as an index.
        std::memcpy(mode, d + XJRecord::kModeWord0, 4);
        return 0;
    }
    int32_t GetSampleRate(uint32_t*) override { return -1; }
    int32_t GetAvailableSampleRates(uint32_t*, uint32_t*) override { return -1; }
    int32_t GetMasterClock(uint64_t*) override { return -1; }
    int32_t GetClockSource(uint64_t, uint32_t*) override { return -1; }
    int32_t GetClockStatus(uint64_t, uint32_t*, uint32_t*) override { return -1; }
    int32_t RequestChangeSampleRate(uint32_t) override { return -1; }
    int32_t RequestChangeMasterClock(uint64_t) override { return -1; }
    int32_t RequestChangeClockSource(uint64_t, uint32_t) override { return -1; }
    // Reporting success lets SetIOModeName run through to its end when a mode name matches.
    int32_t RequestChangeIOMode(uint64_t, uint32_t) override { return 0; }
    int32_t SetNotification(XJNotificationProc, void*) override { return 0; }
    int32_t RequestIdentifyDevice(uint64_t) override { return -1; }
    int32_t RequestClearDeviceOrder() override { return -1; }
    int32_t OpenURLForLatestFirmware(uint32_t) override { return -1; }
    int32_t GetClockSourceInfo(uint64_t, XJSYS_CLOCK_SOURCES*) override { return -1; }
    int32_t GetIOModeInfo(uint64_t, XJSYS_IO_MODE*) override { return -1; }

private:
    const uint8_t* device(uint64_t id) const
    {
        // All three slots are searched, whatever device count the record gives. The first match
        // wins, so a second slot with the same id is never served; a zeroed slot answers to id 0.
        for (size_t i = 0; i < 3; ++i) {
            const uint8_t* d = record.data() + XJRecord::kSysDevices + i * kXJDeviceRecordSize;
            uint64_t own = 0;
            std::memcpy(&own, d + XJRecord::kDevId, 8);
            if (own == id)
                return d;
        }
        return nullptr;
    }
    std::vector<uint8_t> record;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is the record's start; the rest stays zero.
    std::vector<uint8_t> record(kXJSystemRecordSize);
    std::memcpy(record.data(), data, std::min<size_t>(size, kXJSystemRecordSize));
    // The library deletes the RecordSystem in its destructor. Both are new for each input, so no
    // state passes from one run to the next.
    CXJDriverLib lib(new RecordSystem(record));
    // This call fills the table that the lookups below walk; a record with no devices ends the run
    // here.
    if (!lib.GetDeviceInfo())
        return 0;
    // The sum is unsigned: with no sequences, total - 1 wraps to 4294967295 and tests a port far
    // outside the numbering.
    const uint32_t total = lib.GetTotalSequences(false) + lib.GetTotalSequences(true);
    for (bool direction : {false, true}) {
        // The edges of each device's table and of the whole numbering.
        const uint32_t ports[] = {0, 1, 63, 64, 65, 127, 128, 129, 191, 192, 193, total - 1, total, total + 1};
        for (uint32_t port : ports) {
            std::string name, sequence;
            int device = 0, inDevice = 0;
            // A name the library made itself is fed back to each search by name. Results are not
            // compared, since devices and sequences in a fuzzed record may share names.
            if (lib.GetPortName(direction, port, name, &device)) {
                lib.GetPortNameToPortNo(direction, name.c_str());
                lib.GetPartNameToWinkNo(direction, name.c_str(), &device);
                lib.GetPartNameToWinkNo2(direction, name.c_str(), &device);
                lib.GetPortNameToZVMPortNo(direction, device, name.c_str());
            }
            // When this mapping fails, device and inDevice keep their earlier values, so the way
            // back below also runs with numbers that do not belong to the port.
            lib.GetTAVRPortNoToDrvPortNo(direction, port, &inDevice, sequence, &device);
            uint32_t back = 0;
            lib.WinkNoToTAVRPortNo(direction, device, inDevice, &back);
        }
    }
    for (uint32_t i = 0; i < lib.GetDeviceCount(); ++i) {
        std::string mode;
        lib.GetIOModeName(lib.GetAt(i)->name, mode);
        lib.SetIOModeName(lib.GetAt(i)->deviceId, "ADAT");
    }
    return 0;
}
