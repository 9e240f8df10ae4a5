// Framing of the System Exclusive messages between the library and the
// interface: headers, constants and the 7-bit value groups.
#pragma once

#include "ZQ640Device.h"

#include <cstdint>
#include <vector>

namespace SysEx {

constexpr unsigned char SOX = 0xF0;
constexpr unsigned char EOX = 0xF7;

// Class byte: kind in the high nibble, device number (always 0 out, ignored
// in) in the low one.
enum Kind : unsigned char {
    kKindBulkDump = 0x0,
    kKindParameterChange = 0x1,
    kKindBulkDumpRequest = 0x2,
    kKindParameterRequest = 0x3,
};

// Group byte of parameter changes and requests.
enum Group : unsigned char {
    kGroupSystem = 0,
    kGroupMemory = 1,
    kGroupStatus = 2,
    kGroupFunction = 3,
};

constexpr unsigned char METER_INTERVAL = 0x32;
constexpr unsigned char METER_START = 0x7F;
constexpr unsigned char METER_STOP = 0x00;

constexpr unsigned char header_parameterChange[] = {SOX, ZQ640Device::kMakerId, 0x10, ZQ640Device::kModel1,
                                                    ZQ640Device::kModel2};
constexpr unsigned char header_parameterChangeRequest[] = {SOX, ZQ640Device::kMakerId, 0x30,
                                                           ZQ640Device::kModel1, ZQ640Device::kModel2};
constexpr unsigned char header_bulkDumpRequest[] = {SOX, ZQ640Device::kMakerId, 0x20, ZQ640Device::kModel1,
                                                    ZQ640Device::kModel2};
// Count high and low (offsets 4, 5) are filled per dump.
constexpr unsigned char header_bulkDump[] = {SOX, ZQ640Device::kMakerId, 0x00, ZQ640Device::kModel1,
                                             0x00, 0x00, ZQ640Device::kModel2};

// The bulk dump's 14-bit count covers at most this many packed data bytes,
// and no message of the protocol is longer than the largest dump.
constexpr int kMaxDumpPackedBytes = 0x3FFF - 7;
constexpr int kMaxMessageLength = kMaxDumpPackedBytes + 16;

// The message a port-open writes (a parameter request of the monitor-matrix
// control mode, mode 1).
constexpr unsigned char kPortOpenMessage[] = {SOX, ZQ640Device::kMakerId, 0x30, ZQ640Device::kModel1,
                                              ZQ640Device::kModel2, 0x03, 0x09, 0x01, EOX};

inline void appendHeader(std::vector<unsigned char>& msg, const unsigned char (&header)[5])
{
    for (unsigned char b : header)
        msg.push_back(b);
}

}  // namespace SysEx
