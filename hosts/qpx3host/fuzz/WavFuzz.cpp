// The host tool's WAVE reader over any bytes: read or refused with a
// reason, and what it reads is whole frames of every channel.
#include "WavFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The reader takes a path: one memory file per process, refilled.
std::string inputFile(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("wav-fuzz", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return std::string();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0)
            return std::string();
        done += size_t(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpx3host::WavAudio audio;
    std::string error;
    if (!qpx3host::readWav(inputFile(data, size), audio, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    for (const auto& c : audio.channels)
        if (c.size() != audio.frames())
            __builtin_trap();
    return 0;
}
