// System Exclusive messages as pure functions over byte buffers: the
// encoders of every device command and the field readers and decoders of
// what the device sends. No lock, thread or port in here.
#pragma once

#include "ModelService.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace SysEx {

// 16-bit value as 3 seven-bit bytes, 32-bit as 5, most significant first.
bool translateUint16(unsigned short value, std::vector<unsigned char>* out);
bool translateUint32(unsigned int value, std::vector<unsigned char>* out);

// Reads fields off the front of a payload. `left` counts data bytes only:
// callers leave the closing F7 out, so it is never read as data.
struct FieldReader {
    const unsigned char* p;
    int left;

    bool getUint16(unsigned short* v);
    bool getUint32(unsigned int* v);
    bool get21(unsigned int* v);
    bool getByte(unsigned char* v);
};

// Encoders: one whole message, F0 through F7. False when the command needs
// a record or text and none is given.
void encodeSetPrm(const IModelService::PRM_INFO& info, std::vector<unsigned char>& msg);
void encodeStore(unsigned short number, std::vector<unsigned char>& msg);
void encodeStartMeter(bool start, std::vector<unsigned char>& msg);
void encodeGetVersion(std::vector<unsigned char>& msg);
void encodeGetPrm(const IModelService::PRM_INFO& info, std::vector<unsigned char>& msg);
void encodeSendVersion(const unsigned char* text, int len, std::vector<unsigned char>& msg);
void encodeRequestData(unsigned int type, std::vector<unsigned char>& msg);
void encodeSetMonitorMatrixCtrlMode(unsigned char mode, std::vector<unsigned char>& msg);
void encodeFxAssign(const IModelService::PRM_INFO& info, bool set, std::vector<unsigned char>& msg);

// The message of a queued command (every command but the bulk dumps 2 and
// 7). *alwaysAsync tells whether it is always buffered, whatever the
// caller asks. False for 2, 7, commands above 15 and a missing record.
bool encodeCommand(IModelService::XJ_COMMAND cmd, const void* data, int size, std::vector<unsigned char>& msg,
                   bool* alwaysAsync);

// Decoded payloads. Each decoder takes the bytes after the group byte and
// their count including the closing F7.
struct MemoryChange {
    unsigned short prmId = 0;
    unsigned short channel = 0;
    unsigned short index = 0;
    unsigned int value = 0;
    unsigned short flags = 0;  // 4 for a forced change
};
bool decodeMemory(const unsigned char* q, int m, MemoryChange& out);
// Meter block: the bytes after the 02 sub-id.
bool decodeMeter(const unsigned char* q, int m, std::vector<unsigned int>& values);
bool decodeFunction(const unsigned char* q, int m, unsigned int* value);
// Version report: up to three entries of 16 bytes, each giving the text of
// its second half.
struct VersionReport {
    int count = 0;
    std::array<std::string, 3> texts;
};
bool decodeVersion(const unsigned char* q, int m, VersionReport& out);

}  // namespace SysEx
