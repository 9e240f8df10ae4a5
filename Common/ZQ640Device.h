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

// Reverse-domain prefix of the maker's names (bundles, named semaphores).
constexpr const char* kMakerPrefix = "com.korvane";

}  // namespace ZQ640Device
