#include "CrashMark.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XJCrashMark {

namespace {
constexpr mode_t kMode = 0664;
}

Recorded Read(const std::string& segment, int32_t* id)
{
    const int fd = shm_open(segment.c_str(), O_RDONLY, kMode);
    if (fd < 0)
        return errno == ENOENT ? Recorded::kNone : Recorded::kUnknown;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(int32_t))) {
        close(fd);
        return Recorded::kUnknown;
    }
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        return Recorded::kUnknown;
    std::memcpy(id, p, sizeof(int32_t));
    munmap(p, static_cast<size_t>(st.st_size));
    return Recorded::kId;
}

int Write(const std::string& segment, int32_t id)
{
    const int fd = shm_open(segment.c_str(), O_RDWR | O_CREAT, kMode);
    if (fd < 0)
        return errno;
    if (ftruncate(fd, kSegmentSize) != 0) {
        const int e = errno;
        close(fd);
        return e;
    }
    void* p = mmap(nullptr, kSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int e = errno;
    close(fd);
    if (p == MAP_FAILED)
        return e;
    std::memcpy(p, &id, sizeof(int32_t));
    munmap(p, kSegmentSize);
    return 0;
}

int Remove(const std::string& segment)
{
    return shm_unlink(segment.c_str()) == 0 ? 0 : errno;
}

bool IsProcessRunning(int32_t pid)
{
    if (pid <= 0)
        return false;  // 0 and negatives name process groups, not a holder
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "re");
    if (!f) {
        if (access("/proc/self/stat", R_OK) == 0)
            return false;
        // No /proc: ask the kernel directly.
        return kill(pid, 0) == 0 || errno == EPERM;
    }
    char buf[512];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // "pid (name) S ...": the name may hold spaces and parentheses.
    const char* close = std::strrchr(buf, ')');
    if (!close || close[1] != ' ')
        return true;
    const char state = close[2];
    return state != 'Z' && state != 'X' && state != 'x';
}

}  // namespace XJCrashMark
