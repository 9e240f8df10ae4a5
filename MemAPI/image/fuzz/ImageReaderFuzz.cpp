// Fuzz target of the data-image reader: any bytes, recalled into a fresh
// memory under each data name the library reads, must be read or refused
// without a read outside the input.
#include "CsmdApi.h"
#include "CsmdFile.h"
#include "FileItemList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {kDataNameCurrentScene, kDataNameAll, kDataNameMorphingTable};
    for (const char* name : kNames) {
        std::vector<uint8_t> image(smd_GetMixerSize());
        CsmdApi store(smd_GetMixerAdr(), image.data(), static_cast<uint32_t>(image.size()), 0);
        CsmdFile file(store.GetCore());
        file.RecallFileData(data, static_cast<uint32_t>(size), name, SMD_MODE_ALL, 0xFFFF, 0);
        // And one channel only, as a single-channel image is read.
        file.RecallFileData(data, static_cast<uint32_t>(size), name, SMD_MODE_ALL, static_cast<uint16_t>(size % 30),
                            0);
    }
    return 0;
}
