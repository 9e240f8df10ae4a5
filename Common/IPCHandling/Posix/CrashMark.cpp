#include "CrashMark.h"

#include "NamedSemaphore.h"
#include "XJNames.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

namespace {
constexpr size_t kStartTimeAt = 8;

// The fields of /proc/<pid>/stat after the name; false when unreadable.
bool readStat(int32_t pid, char* buf, size_t size, const char** afterName)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "re");
    if (!f)
        return false;
    const size_t n = std::fread(buf, 1, size - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // "pid (name) S ...": the name may hold spaces and parentheses.
    const char* close = std::strrchr(buf, ')');
    if (!close || close[1] != ' ')
        return false;
    *afterName = close + 2;
    return true;
}
}  // namespace

uint64_t ProcessStartTime(int32_t pid)
{
    if (pid <= 0)
        return 0;
    char buf[1024];
    const char* p = nullptr;
    if (!readStat(pid, buf, sizeof buf, &p))
        return 0;
    // The state is field 3, the start time field 22.
    for (int field = 3; field < 22; ++field) {
        p = std::strchr(p, ' ');
        if (!p)
            return 0;
        ++p;
    }
    return std::strtoull(p, nullptr, 10);
}

namespace {

Recorded readAt(const std::string& segment, int32_t* id, uint64_t* startTime)
{
    const int fd = shm_open(segment.c_str(), O_RDONLY | O_NOFOLLOW, kMode);
    if (fd < 0)
        return errno == ENOENT ? Recorded::kNone : Recorded::kUnknown;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(int32_t))) {
        close(fd);
        return Recorded::kUnknown;
    }
    // Another user's mark tells nothing about this user's holder.
    if (!XJIsOwnObject(st)) {
        XJReportForeign(segment.c_str(), st);
        close(fd);
        return Recorded::kUnknown;
    }
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        return Recorded::kUnknown;
    std::memcpy(id, p, sizeof(int32_t));
    if (startTime) {
        *startTime = 0;
        if (static_cast<size_t>(st.st_size) >= kStartTimeAt + sizeof(uint64_t))
            std::memcpy(startTime, static_cast<const char*>(p) + kStartTimeAt, sizeof(uint64_t));
    }
    munmap(p, static_cast<size_t>(st.st_size));
    return Recorded::kId;
}

int writeAt(const std::string& segment, int32_t id)
{
    const int fd = shm_open(segment.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, kMode);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !XJIsOwnObject(st)) {
        if (st.st_mode != 0)
            XJReportForeign(segment.c_str(), st);
        close(fd);
        return EPERM;
    }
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
    const uint64_t started = ProcessStartTime(id);
    std::memcpy(static_cast<char*>(p) + kStartTimeAt, &started, sizeof(uint64_t));
    munmap(p, kSegmentSize);
    return 0;
}

enum class Kind { kAbsent, kOwn, kForeign };

Kind kindOf(const std::string& segment, struct stat* seen = nullptr)
{
    const std::string path = "/dev/shm/" + segment.substr(segment.find_first_not_of('/'));
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return Kind::kAbsent;
    if (seen)
        *seen = st;
    return XJIsOwnObject(st) ? Kind::kOwn : Kind::kForeign;
}

}  // namespace

// A segment name another user took is replaced by its private form, as the
// semaphores' names are; a private segment that exists is the one in use.
Recorded Read(const std::string& segment, int32_t* id, uint64_t* startTime)
{
    struct stat st {};
    const Kind kind = kindOf(segment, &st);
    if (kind == Kind::kOwn)
        return readAt(segment, id, startTime);
    const std::string alternative = XJNames::Private(segment, false);
    if (kind == Kind::kForeign) {
        XJReportForeign(segment.c_str(), st);
        // No key: the holder could not write a mark either, so the
        // missing one proves nothing.
        if (alternative.empty())
            return Recorded::kUnknown;
        return readAt(alternative, id, startTime);
    }
    if (!alternative.empty() && kindOf(alternative) != Kind::kAbsent)
        return readAt(alternative, id, startTime);
    return Recorded::kNone;
}

int Write(const std::string& segment, int32_t id)
{
    const Kind kind = kindOf(segment);
    if (kind == Kind::kAbsent) {
        const std::string alternative = XJNames::Private(segment, false);
        if (!alternative.empty() && kindOf(alternative) == Kind::kOwn)
            return writeAt(alternative, id);
    }
    if (kind != Kind::kForeign) {
        const int error = writeAt(segment, id);
        if (error != EPERM && error != EACCES)
            return error;  // else taken by another user just now
    }
    const std::string alternative = XJNames::Private(segment, true);
    return alternative.empty() ? EPERM : writeAt(alternative, id);
}

int Remove(const std::string& segment)
{
    int error = 0;
    const std::string alternative = XJNames::Private(segment, false);
    for (const std::string& name : {segment, alternative}) {
        // Another user's object stays, also for root.
        if (name.empty() || kindOf(name) != Kind::kOwn)
            continue;
        if (shm_unlink(name.c_str()) != 0 && errno != ENOENT)
            error = errno;
    }
    return error;
}

bool IsProcessRunning(int32_t pid, uint64_t startTime)
{
    if (pid <= 0)
        return false;  // 0 and negatives name process groups, not a holder
    char buf[1024];
    const char* fields = nullptr;
    if (!readStat(pid, buf, sizeof buf, &fields)) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
        if (access(path, F_OK) == 0)
            return true;  // there, but not readable as expected
        if (access("/proc/self/stat", R_OK) == 0)
            return false;
        // No /proc: ask the kernel directly.
        return kill(pid, 0) == 0 || errno == EPERM;
    }
    const char state = fields[0];
    if (state == 'Z' || state == 'X' || state == 'x')
        return false;
    // Another process that was given the dead holder's id.
    const uint64_t started = startTime ? ProcessStartTime(pid) : 0;
    return started == 0 || started == startTime;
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
