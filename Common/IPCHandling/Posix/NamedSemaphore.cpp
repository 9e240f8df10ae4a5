#include "NamedSemaphore.h"

#include "HandoverFolder.h"
#include "XJTypes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <tuple>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex gPostLock;

constexpr size_t kMaxName = 200;

// A name this process cannot use would otherwise just never answer.
void reportUnusable(const char* name, int error)
{
    std::fprintf(stderr, "zq640 hand-over: cannot use the semaphore \"%s\": %s\n",
                 XJFolder::PathOf(XJSemaphoreFile(name)).c_str(), std::strerror(error));
}

std::string fileName(const char* name, const char* lead)
{
    if (!name)
        return std::string();
    while (*name == '/')
        ++name;
    const std::string base(name);
    if (base.empty() || base.size() > kMaxName || base.find('/') != std::string::npos || base == "." ||
        base == "..")
        return std::string();
    return lead + base;
}

// Maps an open semaphore file of this user's own; SEM_FAILED with errno set
// otherwise (EPERM: not this user's own, or not a semaphore file).
sem_t* mapOwn(int fd, const std::string& file)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return SEM_FAILED;
    if (!XJIsOwnObject(st) || st.st_size < static_cast<off_t>(sizeof(sem_t))) {
        XJReportForeign(file, st);
        errno = EPERM;
        return SEM_FAILED;
    }
    void* p = mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? SEM_FAILED : static_cast<sem_t*>(p);
}

sem_t* openOwn(int dir, const std::string& file)
{
    const int fd = openat(dir, file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == EACCES) {
            struct stat st {};
            if (fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                XJReportForeign(file, st);
            errno = EPERM;
        }
        return SEM_FAILED;
    }
    sem_t* h = mapOwn(fd, file);
    const int e = errno;
    close(fd);
    errno = e;
    return h;
}

// Makes the semaphore in a file of its own and links it in under its name,
// so that no program ever maps one that is not set up yet. EEXIST when
// another program linked its own in first.
sem_t* makeNew(int dir, const std::string& file, unsigned initial)
{
    std::string temporary;
    const int fd = XJFolder::MakeTemporary(dir, file, &temporary);
    if (fd < 0)
        return SEM_FAILED;
    sem_t* h = SEM_FAILED;
    // The blocks are taken before the page is mapped: a page of a sparse
    // file on a full disk would end the process with SIGBUS at sem_init.
    int e = posix_fallocate(fd, 0, sizeof(sem_t));
    if (e == 0) {
        void* p = mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            e = errno;
        } else if (sem_init(static_cast<sem_t*>(p), 1, initial) == 0 &&
                   linkat(dir, temporary.c_str(), dir, file.c_str(), 0) == 0) {
            h = static_cast<sem_t*>(p);
        } else {
            e = errno;
            munmap(p, sizeof(sem_t));
        }
    }
    unlinkat(dir, temporary.c_str(), 0);
    close(fd);
    errno = e;
    return h;
}

}  // namespace

std::string XJSemaphoreFile(const char* name)
{
    return fileName(name, "sem.");
}

std::string XJSegmentFile(const char* name)
{
    return fileName(name, "");
}

bool XJIsOwnObject(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

void XJReportForeign(const std::string& file, const struct stat& st)
{
    // Once per object: the crash check looks every second.
    static std::mutex lock;
    static std::set<std::tuple<std::string, dev_t, ino_t, time_t, long>> told;
    {
        std::lock_guard<std::mutex> g(lock);
        if (!told.emplace(file, st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec).second)
            return;
    }
    std::fprintf(stderr,
                 "zq640 hand-over: \"%s\" is not a file of this user's own (owner %lu, mode %04o); it is not "
                 "used\n",
                 XJFolder::PathOf(file).c_str(), static_cast<unsigned long>(st.st_uid),
                 static_cast<unsigned>(st.st_mode & 07777));
}

int CNamedSemaphore::Create(const char* name, unsigned initial, int* error)
{
    Close();
    int e = 0;
    int made = 0;
    const std::string file = XJSemaphoreFile(name);
    const int dir = XJFolder::Fd();
    if (file.empty()) {
        e = EINVAL;
    } else if (dir < 0) {
        e = ENOENT;  // said once where the folder was looked for
    } else {
        // A name that another program makes between our look and our
        // link is opened on the second round.
        for (int round = 0; round < 2 && !mHandle; ++round) {
            sem_t* h = openOwn(dir, file);
            if (h != SEM_FAILED) {
                // A second name of it that a program which made it could
                // not remove goes now: the object stays, so no later
                // making of it would take that name away.
                XJFolder::RemoveLeftTemporaries(dir, file);
                Keep(h, kOpened, name);
                break;
            }
            e = errno;
            if (e != ENOENT)
                break;
            h = makeNew(dir, file, initial);
            if (h != SEM_FAILED) {
                Keep(h, kCreated, name);
                made = 1;
                break;
            }
            e = errno;
            if (e != EEXIST)
                break;
        }
    }
    if (!mHandle && e && e != EPERM && e != EINVAL && dir >= 0)
        reportUnusable(name, e);
    if (error)
        *error = mHandle ? 0 : e;
    return made;
}

int CNamedSemaphore::Open(const char* name)
{
    Close();
    const std::string file = XJSemaphoreFile(name);
    const int dir = XJFolder::Fd();
    if (file.empty() || dir < 0)
        return 0;
    sem_t* h = openOwn(dir, file);
    if (h == SEM_FAILED)
        return 0;
    Keep(h, kOpened, name);
    return 1;
}

void CNamedSemaphore::Close()
{
    if (mHandle)
        munmap(mHandle, sizeof(sem_t));
    mHandle = nullptr;
    mState = kClosed;
    mName.clear();
}

void CNamedSemaphore::Keep(sem_t* handle, int state, const char* name)
{
    mHandle = handle;
    mState = state;
    mName = name;
}

long XJWaitFailure(int error)
{
    return error == ETIMEDOUT ? kXJWaitTimeout : kXJWaitFailed;
}

bool XJPostIfTaken(sem_t* handle)
{
    if (!handle)
        return false;
    std::lock_guard<std::mutex> g(gPostLock);
    int value = 0;
    if (sem_getvalue(handle, &value) != 0 || value > 0)
        return false;
    return sem_post(handle) == 0;
}
