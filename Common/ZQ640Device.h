// Identity of the ZQ640 on the wire and on the bus. One copy for the
// library, the simulated device and the extensions: never duplicate it.
#pragma once

#include <cstdint>

namespace ZQ640Device {

// MIDI System Exclusive: 7D is the id MIDI reserves for non-commercial use.
constexpr uint8_t kMakerId = 0x7D;
constexpr uint8_t kModel1 = 0x06;
constexpr uint8_t kModel2 = 0x40;

// USB ids the library looks for in the driver's device list.
constexpr uint16_t kUsbVendorId = 0x3B7A;
constexpr uint16_t kUsbProductId = 0x0640;

// The rates the device runs at, in Hz, by sample-rate code (SysFsCode, and
// the application's rate index).
constexpr uint32_t kSampleRates[] = {44100, 48000, 88200, 96000};
constexpr int kSampleRateCount = 4;

// The code of a rate in Hz; -1 for a rate the device does not run at.
constexpr int sampleRateCode(uint32_t hz)
{
    for (int code = 0; code < kSampleRateCount; ++code) {
        if (kSampleRates[code] == hz)
            return code;
    }
    return -1;
}

// The rate of a code in Hz; a code out of range is held to the nearest.
constexpr uint32_t sampleRateOfCode(int code)
{
    return kSampleRates[code < 0 ? 0 : code >= kSampleRateCount ? kSampleRateCount - 1 : code];
}

// An optical port's mode (each port's in SysDigitalMode).
constexpr int kOpticalAdat = 0;
constexpr int kOpticalSpdif = 1;

// The output pairs an optical port carries at a rate in Hz: one in S/PDIF
// mode; in ADAT mode four up to 48 kHz and two above, where each pair of
// ADAT channels carries one channel at the double rate. Pairs from this
// count on do not exist on the device.
constexpr int opticalOutPairs(uint32_t hz, int mode)
{
    return mode == kOpticalSpdif ? 1 : hz > 48000 ? 2 : 4;
}

// Reverse-domain prefix of the maker's names (bundles, named semaphores).
constexpr const char* kMakerPrefix = "com.korvane";

}  // namespace ZQ640Device
