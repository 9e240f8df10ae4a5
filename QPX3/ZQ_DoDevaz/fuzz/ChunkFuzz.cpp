// The state-chunk reader on any bytes, through the effect's own entry.
#include "ZQ_DoDevaz/YChannelStripChunk.h"

#include "framework/model/YStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Feeds the input to LoadBinALL through a memory stream and traps if a load without an error
// leaves a name not terminated inside its buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    YMemoryStream stream(bytes.data(), long(bytes.size()), long(bytes.size()));
    AnalyzerError error;
    float params[kChunk_Params];
    char name[kChunk_NameSize];
    short tables[kChunk_Tables][kChunk_Entries];
    YChannelStripChunk chunk;
    chunk.LoadBinALL(stream, error, params, name, tables);
    // The error is tested first because a failed load may leave name unwritten, and strlen must
    // not read it then.
    if (!error.isError() && std::strlen(name) >= kChunk_NameSize)
        __builtin_trap();
    return 0;
}
