// Spot-data block -> parameter-memory morph records.
//
// Pure function over buffers: the 512-byte big-endian "FBLD" block and the
// spot-data name become the 414 records that IZQMemAPI::SetMorphData takes
// for one input channel.
#pragma once

#include "MemAPITypes.h"

#include <cstddef>

enum {
    kConvSmd_BlockSize = 512,
    kConvSmd_NameRecords = 256,
    kConvSmd_IdRecords = 4,
    kConvSmd_Spots = 9,
    kConvSmd_Entries = 17,
    // name, id, 9 x 17 spot entries and the end record
    kConvSmd_RecordCount = kConvSmd_NameRecords + kConvSmd_IdRecords + kConvSmd_Spots * kConvSmd_Entries + 1,
};
static_assert(kConvSmd_RecordCount == 414, "morph record count");

enum {
    kConvSmd_OK = 0,
    kConvSmd_BadSize = 1,
    kConvSmd_BadMagic = 2,
};

// Fills records[0..413] (the caller supplies kConvSmd_RecordCount of them).
// 1: size is not 512; 2: the first four bytes are not "FBLD"; 0: done. On
// 1 and 2 the records are not touched. A null name counts as empty.
long ConvSmdData(const char* name, const unsigned char* block, unsigned long size, unsigned short channel,
                 T_SMD_PRMINFO* records);
