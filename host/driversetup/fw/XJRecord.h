// The driver's system and device records as entries 6 and 9 fill them:
// sizes, offsets (little-endian) and table sizes. The driver system reads
// them and the driver's stand-in writes them, so both take them from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Ostrel {

constexpr uint32_t kXJSystemRecordSize = 14484;
constexpr uint32_t kXJDeviceRecordSize = 4808;

constexpr int kXJMaxDevices = 3;      // devices the system record holds
constexpr int kXJMaxSequences = 64;   // sequence names per direction
constexpr int kXJMaxModes = 8;        // IO modes and clock sources
constexpr int kXJNameSize = 32;

namespace XJRecord {
constexpr size_t kSizeWord = 0;  // both records; the caller writes it
constexpr size_t kDevId = 4, kDevWord24 = 24, kDevWord28 = 28, kDevBytes32 = 32, kDevBytes83 = 83, kDevName = 96;
constexpr size_t kClockWord0 = 132, kClockWord1 = 136, kClockNames = 140, kClockValues = 396;
constexpr size_t kModeWord0 = 432, kModeCount = 436, kModeNames = 440;
constexpr size_t kSeqCount[2] = {696, 2752}, kSeqNames[2] = {700, 2756};
constexpr size_t kSysWord4 = 4, kSysWord8 = 8, kSysWord20 = 20, kSysBytes24 = 24, kSysDeviceCount = 56,
                 kSysDevices = 60;
} // namespace XJRecord

} // namespace Ostrel
