// The state chunk's two forms over any bytes, both ways: refused, or
// converted into a chunk that converts back (the editor libraries' form to
// exactly the bytes it came from).
#include "ZQ_DoDevaz/ChunkForm.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> library, plugin, back;
    if (ChunkForm::toLibrary(data, size, library)) {
        if (!ChunkForm::toPlugin(library.data(), library.size(), back))
            __builtin_trap();
    }
    if (ChunkForm::toPlugin(data, size, plugin)) {
        back.clear();
        if (!ChunkForm::toLibrary(plugin.data(), plugin.size(), back) ||
            back != std::vector<uint8_t>(data, data + size))
            __builtin_trap();
    }
    return 0;
}
