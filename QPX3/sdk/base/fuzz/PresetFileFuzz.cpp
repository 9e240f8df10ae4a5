// The preset file over any bytes: the chunk list read or refused, and a
// load hands each side no more than the chunk it names (each reads it to
// the end).
#include "PresetFakes.h"
#include "SdkTestUtil.h"

#include "sdk/base/streams/presetfile.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace sdktest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        sdktest::MemoryStream stream(bytes);
        PresetFile file(&stream);
        if (file.readChunkList()) {
            char8 meta[256];
            int32 metaSize = 0;
            if (file.readMetaInfo(nullptr, metaSize)) {
                metaSize = int32(sizeof meta);
                file.readMetaInfo(meta, metaSize);
            }
            file.seekToComponentState();
            file.seekToControllerState();
            int32 list = 0;
            file.getUnitProgramListID(list);
        }
    }
    sdktest::MemoryStream stream(bytes);
    FakeComponent component;
    FakeController controller;
    PresetFile::loadPreset(&stream, kClass, &component, &controller);
    return 0;
}
