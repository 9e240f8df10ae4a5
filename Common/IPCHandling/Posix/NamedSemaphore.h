// A POSIX named semaphore held by name: what the mutex and the event share.
#pragma once

#include <semaphore.h>
#include <sys/stat.h>

#include <string>

class CNamedSemaphore {
public:
    enum { kClosed = 0, kCreated = 1, kOpened = 2 };

    CNamedSemaphore() = default;
    ~CNamedSemaphore() { Close(); }
    CNamedSemaphore(const CNamedSemaphore&) = delete;
    CNamedSemaphore& operator=(const CNamedSemaphore&) = delete;

    // Closes what was held, then makes the name with `initial` counts: 1 when
    // made, 0 when the name existed (then opened and usable) or on failure.
    // *error receives errno of a failure other than an existing name, else 0.
    // An existing name that is not this user's own (XJIsOwnObject) is never
    // used: its private form (XJNames::Private) is made or opened in its
    // place, and preferred from then on while it exists. EPERM, nothing
    // held, when there is no private form either.
    int Create(const char* name, unsigned initial, int* error);
    // Closes what was held, then opens an existing name of this user's own,
    // or its private form when the name is missing or another's. 1 when
    // opened.
    int Open(const char* name);
    // Closes the handle; the name stays in the system.
    void Close();

    sem_t* Handle() const { return mHandle; }
    int State() const { return mState; }
    const std::string& Name() const { return mName; }

private:
    // Create on exactly this name.
    int CreateAt(const char* name, unsigned initial, int* error);
    void Keep(sem_t* handle, int state, const char* name);
    // Opens an existing name when it is this user's own; SEM_FAILED with
    // errno set otherwise (EPERM: another's).
    static sem_t* OpenOwn(const char* name);

    sem_t* mHandle = nullptr;
    int mState = kClosed;
    std::string mName;
};

// Whether a hand-over object is this user's own: a regular file of the
// effective user that no one else may change.
bool XJIsOwnObject(const struct stat& st);
// Tells on stderr that the object `name` is another user's or open to
// others and is not used.
void XJReportForeign(const char* name, const struct stat& st);

// The wait result for a failed semaphore call with this errno.
long XJWaitFailure(int error);

// Posts once unless the count is already above zero, so a release by a side
// that does not hold the mutex cannot let two holders in. Serialised within
// the process; across processes the hand-over protocol keeps releasers apart.
// True when posted.
bool XJPostIfTaken(sem_t* handle);
