// A named semaphore that the programs of one user share: a process-shared
// semaphore in a file "sem.<name>" of the hand-over's folder (XJFolder),
// where only this user can make anything. What the mutex and the event share.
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
    // *error receives errno of a failure, else 0. An existing file that is
    // not this user's own (XJIsOwnObject) is never used (EPERM).
    int Create(const char* name, unsigned initial, int* error);
    // Closes what was held, then opens an existing name of this user's own.
    // 1 when opened.
    int Open(const char* name);
    // Unmaps the semaphore; the name stays.
    void Close();

    sem_t* Handle() const { return mHandle; }
    int State() const { return mState; }
    const std::string& Name() const { return mName; }

private:
    void Keep(sem_t* handle, int state, const char* name);

    sem_t* mHandle = nullptr;
    int mState = kClosed;
    std::string mName;
};

// The file in the hand-over's folder that holds the object `name` (leading
// slashes dropped): "sem.<name>" for a semaphore, "<name>" for the crash
// mark. "" for a name that cannot be a file name there.
std::string XJSemaphoreFile(const char* name);
std::string XJSegmentFile(const char* name);

// Whether a hand-over object is this user's own: a regular file of the
// effective user that no one else may change.
bool XJIsOwnObject(const struct stat& st);
// Tells on stderr, once per object, that the file `file` of the hand-over's
// folder is not this user's own and is not used.
void XJReportForeign(const std::string& file, const struct stat& st);

// The wait result for a failed semaphore call with this errno.
long XJWaitFailure(int error);

// Posts once unless the count is already above zero, so a release by a side
// that does not hold the mutex cannot let two holders in. Serialised within
// the process; across processes the hand-over protocol keeps releasers apart.
// True when posted.
bool XJPostIfTaken(sem_t* handle);
