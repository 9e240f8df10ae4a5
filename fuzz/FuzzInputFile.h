// A file holding the fuzzer's input, for readers that take a path: one
// memory file per process, refilled for every input. Every fuzzer (and its
// corpus replay) finds this header on its include path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

inline std::string fuzzInputFile(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("fuzz-input", 0);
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
