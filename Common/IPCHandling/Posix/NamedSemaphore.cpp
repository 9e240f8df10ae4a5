#include "NamedSemaphore.h"

#include "XJNames.h"
#include "XJTypes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex gPostLock;

// Only the user who runs the hand-over may take part in it.
constexpr mode_t kMode = 0600;

// A name this process cannot use would otherwise just never answer.
void reportUnusable(const char* name, int error)
{
    std::fprintf(stderr, "zq640 hand-over: cannot use the semaphore \"%s\": %s%s\n", name, std::strerror(error),
                 error == EACCES || error == EPERM ? " (it belongs to another user; remove it or run as that user)"
                                                   : "");
}

// Where the system keeps a named semaphore's object.
std::string objectPath(const char* name)
{
    while (*name == '/')
        ++name;
    return std::string("/dev/shm/sem.") + name;
}

bool sameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool XJIsOwnObject(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

void XJReportForeign(const char* name, const struct stat& st)
{
    // Once per object: the crash check looks every second.
    static std::mutex lock;
    static std::set<std::tuple<std::string, dev_t, ino_t>> told;
    {
        std::lock_guard<std::mutex> g(lock);
        if (!told.emplace(name, st.st_dev, st.st_ino).second)
            return;
    }
    std::fprintf(stderr,
                 "zq640 hand-over: \"%s\" is not this user's own (owner %lu, mode %03o); it is not used, a private "
                 "name takes its place.\n",
                 name, static_cast<unsigned long>(st.st_uid), static_cast<unsigned>(st.st_mode & 07777));
}

sem_t* CNamedSemaphore::OpenOwn(const char* name)
{
    // Checked before and after the open: the folder is sticky, so an object
    // of this user's cannot be swapped by another between the two looks.
    const std::string path = objectPath(name);
    struct stat before {};
    if (lstat(path.c_str(), &before) != 0)
        return SEM_FAILED;
    if (!XJIsOwnObject(before)) {
        XJReportForeign(name, before);
        errno = EPERM;
        return SEM_FAILED;
    }
    sem_t* h = sem_open(name, 0);
    if (h == SEM_FAILED)
        return SEM_FAILED;
    struct stat after {};
    if (lstat(path.c_str(), &after) != 0 || !sameObject(before, after) || !XJIsOwnObject(after)) {
        sem_close(h);
        errno = EPERM;
        return SEM_FAILED;
    }
    return h;
}

int CNamedSemaphore::Create(const char* name, unsigned initial, int* error)
{
    Close();
    if (error)
        *error = 0;
    if (!name) {
        if (error)
            *error = EINVAL;
        return 0;
    }
    // Once another user took the name, this user's programs meet under its
    // private form; later ones go there too, also after the other user
    // removed the name again.
    std::string alternative;
    struct stat st {};
    if (lstat(objectPath(name).c_str(), &st) != 0 && errno == ENOENT) {
        alternative = XJNames::Private(name, false);
        if (!alternative.empty() && lstat(objectPath(alternative.c_str()).c_str(), &st) == 0 && XJIsOwnObject(st))
            return CreateAt(alternative.c_str(), initial, error);
    }
    int e = 0;
    const int made = CreateAt(name, initial, &e);
    if (e != EPERM) {
        if (error)
            *error = e;
        return made;
    }
    alternative = XJNames::Private(name, true);
    if (alternative.empty()) {
        std::fprintf(stderr, "zq640 hand-over: \"%s\" cannot be used and there is no private name in its place; "
                             "remove it or run as its owner\n", name);
        if (error)
            *error = EPERM;
        return 0;
    }
    return CreateAt(alternative.c_str(), initial, error);
}

int CNamedSemaphore::CreateAt(const char* name, unsigned initial, int* error)
{
    if (error)
        *error = 0;
    sem_t* h = sem_open(name, O_CREAT | O_EXCL, kMode, initial);
    if (h != SEM_FAILED) {
        Keep(h, kCreated, name);
        return 1;
    }
    if (errno != EEXIST) {
        const int e = errno;
        reportUnusable(name, e);
        if (error)
            *error = e;
        return 0;
    }
    h = OpenOwn(name);
    if (h != SEM_FAILED) {
        Keep(h, kOpened, name);
        return 0;
    }
    const int e = errno;
    if (e != EPERM)
        reportUnusable(name, e);
    if (error)
        *error = e;
    return 0;
}

int CNamedSemaphore::Open(const char* name)
{
    Close();
    if (!name)
        return 0;
    sem_t* h = OpenOwn(name);
    if (h == SEM_FAILED && (errno == EPERM || errno == ENOENT)) {
        const std::string alternative = XJNames::Private(name, false);
        if (!alternative.empty()) {
            h = OpenOwn(alternative.c_str());
            if (h != SEM_FAILED) {
                Keep(h, kOpened, alternative.c_str());
                return 1;
            }
        }
    }
    if (h == SEM_FAILED)
        return 0;
    Keep(h, kOpened, name);
    return 1;
}

void CNamedSemaphore::Close()
{
    if (mHandle)
        sem_close(mHandle);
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
