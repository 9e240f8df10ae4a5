// Bulk dumps: a block of parameter memory (a data image) in one System
// Exclusive message, 8-bit data packed into 7-bit bytes, closed by a
// checksum. Built on the send side (commands 2 and 7), parsed and written
// into memory on the receive side.
#pragma once

#include "MemAPI.h"
#include "ModelService.h"
#include "MyLock.h"

#include <vector>

class ParameterChange;

namespace SysEx {

enum DumpType : unsigned int {
    kDumpScene = 1,
    kDumpMorphTable = 2,
    kDumpAll = 3,
};

// A whole dump message for `size` bytes of data. False for no data, or data
// whose packed size the 14-bit count cannot frame (nothing is truncated).
bool encodeBulkDump(const unsigned char* data, int size, unsigned int type, std::vector<unsigned char>& msg);

// A received dump, p just after the maker id, len counting up to F7. False
// for anything but a well-formed dump (model bytes, count, length, checksum).
bool decodeBulkDump(const unsigned char* p, int len, unsigned int* type, std::vector<unsigned char>& data);

}  // namespace SysEx

class BulkDump {
public:
    BulkDump();                           // send role
    explicit BulkDump(IZQMemAPI* memory);  // receive role
    BulkDump(const BulkDump&) = delete;
    BulkDump& operator=(const BulkDump&) = delete;

    void setSender(ParameterChange* sender) { sender_ = sender; }

    // [send thread] Command 2 as dump type 1, 7 as type 2; false otherwise.
    bool convertToSysEx(IModelService::XJ_COMMAND cmd, const void* data, int size);
    bool convertChunkData(const unsigned char* data, int size, unsigned int type);
    // [receive thread] A scene or all-data dump is written into memory; true
    // when that write did not fail.
    bool convertFormSysEx(const unsigned char* p, int len);

    // Output arrays are new[]'d; the caller deletes them with delete[].
    bool convertTo7bit(const unsigned char* in, unsigned int size, unsigned char** out, int* outSize) const;
    bool convertTo8bit(const unsigned char** in, int size, unsigned char** out, unsigned int* outSize) const;
    unsigned char calcCheckSum(const unsigned char* begin, const unsigned char* end) const;
    bool testCheckSum(const unsigned char* begin, const unsigned char* end) const;

private:
    IZQMemAPI* memory_ = nullptr;
    ParameterChange* sender_ = nullptr;
    MyLock lock_;
};
