// Data images of a store: writes the image of an item list from the store's
// memory and recalls an image into it, under the store's memory-access lock.
#pragma once

#include "CsmdCore.h"
#include "FileItemList.h"
#include "ImageCodec.h"
#include "MemAPITypes.h"

#include <cstdint>

class CsmdFile {
public:
    explicit CsmdFile(CsmdCore* core) : core_(core) {}

    // Size of the image of `list` (version 10100, channel 65535 for every
    // channel, as the interface passes them).
    int32_t GetCnvFileDataSize(uint32_t* size, uint32_t version, const T_FILE_ITEM* list, uint16_t channel);

    // Writes the image into buffer[0..capacity), which the caller zeroed
    // after sizing it with GetCnvFileDataSize. A value that cannot be read is
    // left out. 0x8000000B when the buffer is too small.
    int32_t GetCnvFileData(uint8_t* buffer, uint32_t capacity, const char* dataName, uint32_t userWord,
                           uint32_t version, const T_FILE_ITEM* list, uint16_t channel);

    // Stores every value of the image `dataName` found in image[0..size)
    // whose item this memory has (clipped, marked, relation rules run; no
    // channel link). 0, 0x80000009 (no such image), 0x8000000A or
    // 0x8000000B (malformed); values stored before a refusal stay stored.
    int32_t RecallFileData(const uint8_t* image, uint32_t size, const char* dataName, uint16_t mode,
                           uint16_t channel, uint32_t except);

    // Writes a list of parameter records ended by prmId 0xFFFF, with clip and
    // the channel link; ids above 143 are skipped. The OR of the results;
    // 0x80000007 for no list.
    int32_t SetItemCollectedData(uint16_t mode, const T_SMD_PRMINFO* list, uint32_t except);

private:
    CsmdCore* core_;
};
