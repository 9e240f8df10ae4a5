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

// The device's sample-rate code (SysFsCode, and the application's rate
// index) of a rate in Hz; -1 for a rate the device does not run at.
constexpr int sampleRateCode(uint32_t hz)
{
    switch (hz) {
    case 44100: return 0;
    case 48000: return 1;
    case 88200: return 2;
    case 96000: return 3;
    default: return -1;
    }
}

// Reverse-domain prefix of the maker's names (bundles, named semaphores).
constexpr const char* kMakerPrefix = "com.korvane";

}  // namespace ZQ640Device
