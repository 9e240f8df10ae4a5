// Untrusted bytes from the device into the receive path's decoder.
#include "NullMemAPI.h"
#include "SysExTranslator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* memory = new NullMemAPI;
    static NullMeterObserver meters;
    static NullStatusObserver status;
    static SysExTranslator translator(memory, &meters, &status);
    // The decoder gets exactly the input: no slack after it.
    std::vector<unsigned char> msg(data, data + size);
    translator.read(msg.data(), static_cast<int>(msg.size()));
    return 0;
}
