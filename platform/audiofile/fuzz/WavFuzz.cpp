// The WAVE reader over any bytes: read or refused with a
// reason, and what it reads is whole frames of every channel.
#include "WavFile.h"

#include "FuzzInputFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    audiofile::WavAudio audio;
    std::string error;
    if (!audiofile::readWav(fuzzInputFile(data, size), audio, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    for (const auto& c : audio.channels)
        if (c.size() != audio.frames())
            __builtin_trap();
    return 0;
}
