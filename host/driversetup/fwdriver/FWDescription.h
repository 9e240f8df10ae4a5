// The FireWire stream driver stand-in's description of what it presents:
// the driver services (FireWire interfaces) and their devices. Read from
// the file $ZQ640_FWDRIVER_DESC each time the driver is opened; no file,
// no service. One directive a line, blanks separate arguments, "double
// quotes" keep blanks, '#' starts a comment:
//
//   service [active]            a driver service; "active": it is in use
//   rate HZ                     its sample rate (entry 13)
//   fail ENTRY STATUS           the service answers STATUS for that entry
//   sysset OFFSET VALUE         a 32-bit word written into its system record
//   device ID NAME              a device of the last service (ID: 64-bit,
//                               decimal or 0x...); names longer than 31
//                               bytes fill their field without terminator
//   skip                        the last device is skipped by port mapping
//   clock CURRENT NAME...       its clock sources and the current one
//   modes CURRENT NAME...       its IO modes and the current one
//   in NAME... / out NAME...    its audio sequences, direction 0 / 1
//   set OFFSET VALUE            a 32-bit word written into its device record
//
// Counts are written as given, so more than 8 modes or 64 sequences make a
// record whose count exceeds its table, as a broken driver would. Requests
// (entries 22 to 29) are appended to $ZQ640_FWDRIVER_LOG when it is set,
// one line each ("io-mode ID INDEX", "sample-rate HZ", ...).
#pragma once

#include "XJRecord.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fwdriver {

struct Device {
    uint64_t id = 0;
    std::string name;
    bool skip = false;
    std::vector<std::string> clocks;
    uint32_t clock = 0;
    std::vector<std::string> modes;
    uint32_t mode = 0;
    std::vector<std::string> sequences[2];
    std::vector<std::pair<uint32_t, uint32_t>> words;  // offset, value
};

struct Service {
    bool active = false;
    uint32_t rate = 48000;
    std::map<int, int32_t> failures;  // entry -> status
    std::vector<std::pair<uint32_t, uint32_t>> systemWords;
    std::vector<Device> devices;
};

// false (error says which line) for a malformed description.
bool parseDescription(const std::string& text, std::vector<Service>& out, std::string& error);

// The driver's records, as entries 6 and 9 fill them.
void buildDeviceRecord(const Device& device, uint8_t* record);
void buildSystemRecord(const Service& service, uint8_t* record);

} // namespace fwdriver
