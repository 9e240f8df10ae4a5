#include "CrashMark.h"

#include "NamedSemaphore.h"
#include "HandoverFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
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

// The segment's file in the hand-over's folder, opened without following a
// link and without blocking on anything that is not a regular file.
int openSegment(const std::string& segment, int flags)
{
    const std::string file = XJSegmentFile(segment.c_str());
    const int dir = XJFolder::Fd();
    if (dir < 0 || file.empty()) {
        errno = EACCES;  // no place of this user's own: nothing can be told
        return -1;
    }
    return openat(dir, file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kMode);
}

}  // namespace

Recorded Read(const std::string& segment, int32_t* id, uint64_t* startTime)
{
    const int fd = openSegment(segment, O_RDONLY);
    // Only a segment known to be missing says that no holder is recorded.
    if (fd < 0)
        return errno == ENOENT ? Recorded::kNone : Recorded::kUnknown;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !XJIsOwnObject(st)) {
        if (st.st_mode != 0)
            XJReportForeign(XJSegmentFile(segment.c_str()), st);
        close(fd);
        return Recorded::kUnknown;
    }
    int32_t recorded = 0;
    uint64_t started = 0;
    const bool whole = pread(fd, &recorded, sizeof recorded, 0) == static_cast<ssize_t>(sizeof recorded);
    if (whole && startTime && pread(fd, &started, sizeof started, kStartTimeAt) != static_cast<ssize_t>(sizeof started))
        started = 0;
    close(fd);
    if (!whole)
        return Recorded::kUnknown;
    *id = recorded;
    if (startTime)
        *startTime = started;
    return Recorded::kId;
}

// Writes the whole mark into a file of its own and renames it over the
// segment: a writer killed half-way never leaves a mark that cannot be read.
int Write(const std::string& segment, int32_t id)
{
    const std::string file = XJSegmentFile(segment.c_str());
    const int dir = XJFolder::Fd();
    if (dir < 0 || file.empty())
        return EACCES;
    struct stat st {};
    if (fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !XJIsOwnObject(st)) {
        XJReportForeign(file, st);
        return EPERM;
    }
    std::string temporary;
    const int fd = XJFolder::MakeTemporary(dir, file, &temporary);
    if (fd < 0)
        return errno;
    const uint64_t started = ProcessStartTime(id);
    int e = 0;
    if (ftruncate(fd, kSegmentSize) != 0 ||
        pwrite(fd, &id, sizeof id, 0) != static_cast<ssize_t>(sizeof id) ||
        pwrite(fd, &started, sizeof started, kStartTimeAt) != static_cast<ssize_t>(sizeof started) ||
        renameat(dir, temporary.c_str(), dir, file.c_str()) != 0)
        e = errno ? errno : EIO;
    if (e)
        unlinkat(dir, temporary.c_str(), 0);
    close(fd);
    return e;
}

int Remove(const std::string& segment)
{
    const std::string file = XJSegmentFile(segment.c_str());
    const int dir = XJFolder::Fd();
    if (dir < 0 || file.empty())
        return EACCES;
    struct stat st {};
    if (fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    // Another user's object stays, also for root.
    if (!XJIsOwnObject(st))
        return EPERM;
    if (unlinkat(dir, file.c_str(), 0) != 0 && errno != ENOENT)
        return errno;
    return 0;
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
