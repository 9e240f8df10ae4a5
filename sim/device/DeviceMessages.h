// The device's side of the System Exclusive protocol as pure functions:
// what the ZQ640 sends (its own encoders, next to the library's shared ones
// for parameter changes and bulk dumps) and what it makes of a message from
// the host. No lock, clock or socket in here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

// Device -> host. Each builds one whole message, F0 through F7.
// A parameter change that names an array element (sub-id 02).
void encodeIndexedChange(uint16_t prmId, uint16_t channel, uint16_t index, uint32_t value,
                         std::vector<uint8_t>& msg);
// A meter block: one 21-bit level per word, in the device's order.
void encodeMeterBlock(const uint32_t* values, size_t count, std::vector<uint8_t>& msg);
// A function value (the end of a store): group 3, sub-ids 02 01.
void encodeFunction(uint32_t value, std::vector<uint8_t>& msg);
// The version report: up to three entries of 16 bytes, an 8-byte name and
// an 8-byte text; longer texts are cut, bytes from 80 up become '?'.
struct FirmwareEntry {
    std::string name;
    std::string text;
};
void encodeVersionReport(const std::vector<FirmwareEntry>& entries, std::vector<uint8_t>& msg);

// Host -> device.
enum class HostMsg {
    SetPrm,            // a parameter change: change fields
    RequestPrm,        // a parameter request: prmId, channel
    Store,             // number
    MeterStart,        // number = the interval byte
    MeterStop,
    VersionRequest,
    VersionText,       // text: the client's identification (00 separates lines)
    DumpRequest,       // number = the dump type
    BulkDump,          // number = the dump type, data; dumpOk false when any check failed
    MonitorMatrixMode, // number = the mode
    PortOpen,
    FxAssign,          // number = effect type, channel, point
    FxReset,           // number = effect type, channel
};

struct HostMessage {
    HostMsg kind = HostMsg::SetPrm;
    uint16_t prmId = 0;
    uint16_t channel = 0;
    uint16_t index = 0;
    uint32_t value = 0;
    uint16_t flags = 0;       // 4: forced change (sub-id 03)
    uint32_t number = 0;
    uint32_t point = 0;
    std::string text;
    std::vector<uint8_t> data;
    bool dumpOk = false;
    std::string refusal;      // why a bulk dump was refused
};

// One whole message from the host, F0 through F7. False for anything that
// is not ours or that no ZQ640 message matches (too short, unknown group or
// sub-id, missing fields, bytes after the last field: *wrongLength is then
// true). A bulk dump with the device's header comes back as BulkDump even
// when it fails its checks, so that it can be logged.
bool decodeHostMessage(const uint8_t* msg, size_t len, HostMessage& out, bool* wrongLength = nullptr);

// Short text of a message for the traffic log.
std::string describe(const HostMessage& m);

// The item a message of the host writes on the device, for counting writes:
// "prm ID CH INDEX", "dump TYPE", "store N", "fx CH" (assignment and removal
// alike), "matrix". Empty for what writes no item: requests and polls,
// meter start and stop, the version exchange, port open, refused dumps.
std::string writtenItem(const HostMessage& m);

}  // namespace devsim
