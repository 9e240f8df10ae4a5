#include "CrashMark.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XJCrashMark {

namespace {
// Only the user who runs the hand-over reads or writes the mark.
constexpr mode_t kMode = 0600;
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

bool TakeWithin(void* semaphore, unsigned ms)
{
    sem_t* h = static_cast<sem_t*>(semaphore);
    if (!h)
        return false;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_clockwait(h, CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

int Count(void* semaphore)
{
    int value = -1;
    if (!semaphore || sem_getvalue(static_cast<sem_t*>(semaphore), &value) != 0)
        return -1;
    return value;
}

}  // namespace XJCrashMark
