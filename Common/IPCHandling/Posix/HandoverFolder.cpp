/*
 * Settles on one private folder per user for the hand-over's files and manages the temporary files
 * made in it. The first call of Fd, Path or PathOf makes the choice: a parent folder is opened,
 * then the leaf is made or opened relative to that descriptor and checked. The result, failure
 * included, is kept for the life of the process, so the reason is printed once and there is no
 * second try. MakeTemporary clears what ended processes left behind before it creates a new file.
 */
#include "HandoverFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <csignal>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace XJFolder {

namespace {

constexpr char kRuntimeLeaf[] = "zq640-handover";
constexpr char kHomeLeaf[] = ".zq640-handover";

// An fd of -1 with an empty path means that no folder could be used.
struct Chosen {
    int fd = -1;
    std::string path;
};

std::string describe(const struct stat& st)
{
    char text[96];
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 040755 is
    // shown as 0755.
    std::snprintf(text, sizeof text, "owner %lu, mode %04o", static_cast<unsigned long>(st.st_uid),
                  static_cast<unsigned>(st.st_mode & 07777));
    return text;
}

// The runtime folder /run/user/<uid>, when it is the user's own.
int openRuntime(std::string* path)
{
    *path = "/run/user/" + std::to_string(static_cast<unsigned long>(geteuid()));
    const int fd = open(path->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The check is made on the open descriptor, so it holds for the very folder that is returned,
    // even if the path is changed meanwhile.
    if (fstat(fd, &st) != 0 || !IsPrivate(st)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The folder the user's objects go in: the home folder of the user's
// account in the password database (the environment may differ between two
// programs of one user; the runtime folder comes at login and goes at
// logout, while programs run on either side). Only an id without an account,
// which has no home, uses its runtime folder. -1 with the reason said.
int openParent(std::string* parent, const char** leaf)
{
    const unsigned long uid = geteuid();
    // The strings in pw point into this buffer, so the home path is copied to *parent before the
    // function returns.
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    // The error is the return value, not errno. A return of 0 with found still null means that the
    // user has no account.
    const int e = getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found);
    if (e != 0) {
        std::fprintf(stderr, "zq640 hand-over: no folder for the hand-over: the password database cannot be read for "
                     "user %lu (%s); the device cannot be handed over\n", uid, std::strerror(e));
        return -1;
    }
    if (!found) {
        *leaf = kRuntimeLeaf;
        const int fd = openRuntime(parent);
        if (fd < 0)
            std::fprintf(stderr, "zq640 hand-over: no folder for the hand-over: user %lu has no account in the password "
                         "database, and /run/user/%lu is not a folder of its own with mode 0700; the device cannot "
                         "be handed over\n", uid, uid);
        return fd;
    }
    *leaf = kHomeLeaf;
    *parent = pw.pw_dir ? pw.pw_dir : "";
    // A relative home path is refused, as it would depend on the current directory. The home
    // folder may be a link and may be readable by others; only the leaf inside it has to be
    // private.
    const int fd = parent->empty() || (*parent)[0] != '/' ? -1 : open(parent->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        std::fprintf(stderr, "zq640 hand-over: no folder for the hand-over: the home folder \"%s\" of user %lu's "
                     "account cannot be opened (%s); the device cannot be handed over\n", parent->c_str(), uid,
                     parent->empty() || (*parent)[0] != '/' ? "not a full path" : std::strerror(errno));
    return fd;
}

Chosen choose()
{
    Chosen c;
    std::string parent, why;
    const char* leaf = nullptr;
    const int parentFd = openParent(&parent, &leaf);
    if (parentFd < 0)
        return c;
    c.fd = OpenPrivate(parentFd, parent, leaf, true, &why);
    close(parentFd);
    if (c.fd < 0) {
        std::fprintf(stderr, "zq640 hand-over: %s; the device cannot be handed over\n", why.c_str());
        return c;
    }
    // A parent of "/" already ends in a slash and gets no second one.
    c.path = parent + (parent.back() == '/' ? "" : "/") + leaf;
    return c;
}

const Chosen& chosen()
{
    // Initialised once, also when several threads come here together. The descriptor stays open
    // and is shared, so callers must not close it.
    static const Chosen c = choose();
    return c;
}

}  // namespace

bool IsPrivate(const struct stat& st)
{
    // Any right for group or others disqualifies the folder: 0750 & 077 leaves 050, while 0700
    // leaves 0.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Returns a descriptor the caller owns, or -1 with *why filled. A folder that already exists is
// not an error when making one, but it passes the same check as a new one and its mode is not
// corrected.
int OpenPrivate(int parentFd, const std::string& parentPath, const char* leaf, bool make, std::string* why)
{
    const std::string path = parentPath + (!parentPath.empty() && parentPath.back() == '/' ? "" : "/") + leaf;
    if (make) {
        // The umask must not take the owner's rights nor leave others any.
        if (mkdirat(parentFd, leaf, 0700) == 0)
            fchmodat(parentFd, leaf, 0700, AT_SYMLINK_NOFOLLOW);
        else if (errno != EEXIST) {
            *why = "cannot make the folder \"" + path + "\": " + std::strerror(errno);
            return -1;
        }
    }
    const int fd = openat(parentFd, leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    // When the open fails, for instance on a link because of O_NOFOLLOW, the entry itself is
    // examined so that the message can say what stands there.
    const bool seen = fd >= 0 ? fstat(fd, &st) == 0 : fstatat(parentFd, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (fd >= 0 && seen && IsPrivate(st))
        return fd;
    // Saved before close, which may change errno.
    const int e = errno;
    if (fd >= 0)
        close(fd);
    if (!seen)
        *why = "cannot open the folder \"" + path + "\": " + std::strerror(e);
    else if (S_ISLNK(st.st_mode))
        *why = "\"" + path + "\" is a symbolic link, not a folder; it is not used";
    else if (!S_ISDIR(st.st_mode))
        *why = "\"" + path + "\" is not a folder; it is not used";
    else
        *why = "\"" + path + "\" is not a folder of this user's own that no one else may enter (" + describe(st) +
               "; needed: owner " + std::to_string(static_cast<unsigned long>(geteuid())) +
               ", mode 0700); it is not used";
    return -1;
}

int Fd()
{
    return chosen().fd;
}

const std::string& Path()
{
    return chosen().path;
}

std::string PathOf(const std::string& file)
{
    return Path() + "/" + file;
}

void RemoveLeftTemporaries(int dir, const std::string& file)
{
    // closedir also closes the descriptor it was given, so the walk uses a duplicate and the
    // caller's dir stays open.
    const int copy = fcntl(dir, F_DUPFD_CLOEXEC, 0);
    DIR* d = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!d) {
        if (copy >= 0)
            close(copy);
        return;
    }
    // The copy shares the folder's offset: read from its start.
    rewinddir(d);
    const std::string prefix = ".new-" + file + "-";
    // Names are gathered first and removed after the walk, so the folder does not change while it
    // is being read.
    std::vector<std::string> ended;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        char* end = nullptr;
        // For the file "mark", ".new-mark-812-5530" gives pid 812 with end at "-5530". A name with
        // anything but digits after that hyphen is left alone.
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        // ".new-<file>-<pid>-<nanoseconds>", nothing else.
        if (pid <= 0 || !end || *end != '-' || end[1] == '\0' ||
            std::strspn(end + 1, "0123456789") != std::strlen(end + 1))
            continue;
        // Signal 0 only asks whether the process exists. ESRCH alone proves that it ended; EPERM
        // means that it runs under another user, so its file stays.
        if (pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ended.push_back(name);
    }
    closedir(d);
    for (const std::string& name : ended)
        unlinkat(dir, name.c_str(), 0);
}

int MakeTemporary(int dir, const std::string& file, std::string* temporary)
{
    RemoveLeftTemporaries(dir, file);
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    *temporary = ".new-" + file + "-" + std::to_string(getpid()) + "-" +
                 std::to_string(static_cast<unsigned long>(t.tv_nsec));
    // O_EXCL makes a name that is already taken an error, so an existing file is never opened and
    // overwritten.
    const int fd = openat(dir, temporary->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The umask may have taken rights from the mode given to openat; this sets exactly 0600.
    if (fd >= 0 && fchmod(fd, 0600) != 0) {
        // The caller reads errno after -1, so the cleanup must not replace the cause.
        const int e = errno;
        close(fd);
        unlinkat(dir, temporary->c_str(), 0);
        errno = e;
        return -1;
    }
    return fd;
}

}  // namespace XJFolder
