#include "SafeFile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

namespace {

// "." base "." six random characters ".part": hidden, and told apart from
// anything a person names.
constexpr char kSuffix[] = ".part";
constexpr size_t kRandom = 6;
constexpr int kMaxLinks = 40;

// The temporary files open now, for the signal handler: a name is complete
// before its slot is marked used.
struct Slot {
    std::atomic<int> used{0};
    char path[PATH_MAX];
};
constexpr int kSlots = 16;
Slot slots[kSlots];
std::mutex slotLock;

int takeSlot(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    std::lock_guard<std::mutex> hold(slotLock);
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used.load() == 0) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].used.store(1);
            return i;
        }
    }
    return -1;
}

void releaseSlot(int& slot)
{
    if (slot >= 0)
        slots[slot].used.store(0);
    slot = -1;
}

void onSignal(int sig)
{
    removeTemporariesNow();
    // The handler was reset on entry: the signal now ends the process.
    ::raise(sig);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string reason(const std::string& path)
{
    return "cannot write " + path + ": " + std::strerror(errno);
}

// path with every symbolic link of its last part followed (a link to a
// file not yet there gives that file); linked tells whether there was one.
bool followLinks(std::string path, std::string& target, bool& linked, std::string& error)
{
    linked = false;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) {
            error = reason(path);
            return false;
        }
        link[n] = 0;
        linked = true;
        path = link[0] == '/' ? std::string(link) : folderOf(path) + "/" + link;
    }
    errno = ELOOP;
    error = reason(path);
    return false;
}

// Whether what path leads to may be replaced by a regular file: it is one,
// or nothing is there and path is no link. The reason in why otherwise.
bool replaceable(const std::string& path, std::string& target, bool& exists, struct stat& st, std::string& why)
{
    bool linked = false;
    exists = false;
    if (!followLinks(path, target, linked, why))
        return false;
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            why = reason(path);
            return false;
        }
        if (linked) {
            why = "cannot write " + path + ": its link leads to " + target + ", which does not exist";
            return false;
        }
        return true;
    }
    exists = true;
    if (!S_ISREG(st.st_mode)) {
        why = linked ? "cannot write " + path + ": its link leads to " + target + ", which is not a regular file"
                     : "cannot write " + path + ": not a regular file";
        return false;
    }
    return true;
}

// The part of a temporary name before its random characters: "." and the
// target's name, cut and marked with a hash of the whole when the temporary
// name would pass the folder's limit.
std::string temporaryStem(const std::string& base)
{
    constexpr size_t kNameMax = 255;
    constexpr size_t kFixed = 2 + kRandom + sizeof kSuffix - 1;  // the two dots
    if (base.size() + kFixed <= kNameMax)
        return "." + base;
    uint32_t hash = 2166136261u;
    for (unsigned char c : base)
        hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", unsigned(hash));
    size_t keep = kNameMax - kFixed - (sizeof mark - 7);  // "~" and 8 digits
    // Not inside a UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + base.substr(0, keep) + mark;
}

mode_t currentUmask()
{
    // umask() would change it to read it, racing other threads.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "Umask:") == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

// Temporary files of this target left by writers that died: ours (same
// owner, a plain file) and locked by nobody (a live writer holds its lock
// until the file is moved or removed).
void removeLeftovers(const std::string& folder, const std::string& base)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        if (!isTemporaryName(e->d_name, base))
            continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat named, opened;
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

std::string sizeText(size_t bytes)
{
    constexpr size_t kMiB = size_t(1) << 20;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool isTemporaryName(const std::string& name, const std::string& base)
{
    const std::string prefix = temporaryStem(base) + ".";
    const size_t suffix = sizeof kSuffix - 1;
    if (name.size() != prefix.size() + kRandom + suffix || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < prefix.size() + kRandom; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

AtomicFile::~AtomicFile()
{
    abandon();
}

bool AtomicFile::open(const std::string& path, std::string& error)
{
    abandon();
    path_ = path;
    if (path.empty() || path.back() == '/') {
        errno = EISDIR;
        error = reason(path);
        return false;
    }
    struct stat st {};
    bool exists = false;
    if (!replaceable(path, target_, exists, st, error))
        return false;
    // Kept from being replaced by whoever made it so, and what this user
    // may not write.
    if (exists && (st.st_mode & 0222) == 0) {
        error = "cannot write " + path + ": the file is read-only";
        return false;
    }
    if (exists && ::geteuid() != 0 && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        error = reason(path);
        return false;
    }
    const std::string folder = folderOf(target_), base = baseOf(target_);
    removeLeftovers(folder, base);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = folder + "/" + temporaryStem(base) + "." + std::string(kRandom, 'X') + kSuffix;
        const int fd = ::mkostemps(&name[0], int(sizeof kSuffix - 1), O_CLOEXEC);
        if (fd < 0) {
            error = reason(path);
            return false;
        }
        // Locked, and still under its name: another writer's clean-up may
        // have taken it between the two (then another name is tried). A
        // call that fails takes the file with it.
        struct stat opened {}, named {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &opened) != 0 ||
            (::lstat(name.c_str(), &named) != 0 && errno != ENOENT)) {
            const int failed = errno;
            ::unlink(name.c_str());
            ::close(fd);
            errno = failed;
            error = reason(path);
            return false;
        }
        if (opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            fd_ = fd;
            temp_ = name;
            slot_ = takeSlot(temp_);
            return true;
        }
        ::close(fd);
    }
    errno = EEXIST;
    error = reason(path);
    return false;
}

bool AtomicFile::commit(std::string& error)
{
    if (fd_ < 0) {
        errno = EBADF;
        error = reason(path_);
        return false;
    }
    // Again: the target may have changed since the open.
    struct stat old {};
    bool exists = false;
    std::string target, why;
    if (!replaceable(path_, target, exists, old, why) || target != target_) {
        error = why.empty() ? "cannot write " + path_ + ": it changed while being written" : why;
        abandon();
        return false;
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : newMode_ != mode_t(-1) ? newMode_ : (0666 & ~currentUmask());
    bool inPlace = exists && old.st_nlink > 1;
    struct stat mine {};
    if (exists && ::fstat(fd_, &mine) != 0) {
        error = reason(path_);
        abandon();
        return false;
    }
    // An owner this user cannot give back stays with the old file.
    if (exists && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        ::fchown(fd_, old.st_uid, old.st_gid) != 0)
        inPlace = true;
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
        error = reason(path_);
        abandon();
        return false;
    }
    if (inPlace) {
        const bool copied = copyInPlace(old, error);
        abandon();
        return copied;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || std::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = reason(path_);
        ::unlink(temp_.c_str());
        releaseSlot(slot_);
        return false;
    }
    releaseSlot(slot_);
    // The move itself on disk.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace {

// Bytes moved at once between the temporary file and the target: a file up
// to this size changes in place by one write.
constexpr size_t kChunk = size_t(8) << 20;

bool readAt(int fd, char* to, size_t size, off_t at)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, to + done, size - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;  // shorter than it was a moment ago
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// done: how many of the bytes went out, a failure or not.
bool writeAt(int fd, const char* from, size_t size, off_t at, size_t& done)
{
    for (done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, from + done, size - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Copies [from, to) of one file to the same place in another.
bool copyRange(int in, int out, off_t from, off_t to, std::string& buffer)
{
    for (off_t at = from; at < to;) {
        const size_t n = size_t(std::min<off_t>(off_t(buffer.size()), to - at));
        size_t done = 0;
        if (!readAt(in, &buffer[0], n, at) || !writeAt(out, buffer.data(), n, at, done))
            return false;
        at += off_t(n);
    }
    return true;
}

}  // namespace

// The target keeps its inode (its other names, its owner): the new bytes go
// into it in place, and it must never be left cut. Room for a longer file is
// reserved before its first byte changes; the old bytes each write replaces
// go first into the temporary file, at the same place, so that the
// temporary holds the old file whole by the time the target holds the new
// one, and a failure at any step puts the old bytes back from it. The disk
// needs no room for a third copy.
bool AtomicFile::copyInPlace(const struct stat& old, std::string& error)
{
    const int out = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out < 0) {
        error = reason(path_);
        return false;
    }
    struct stat opened {}, fresh {};
    if (::fstat(out, &opened) != 0 || ::fstat(fd_, &fresh) != 0) {
        error = reason(path_);
        ::close(out);
        return false;
    }
    if (!S_ISREG(opened.st_mode) || opened.st_dev != old.st_dev || opened.st_ino != old.st_ino) {
        ::close(out);
        error = "cannot write " + path_ + ": it changed while being written";
        return false;
    }
    const off_t newSize = fresh.st_size, oldSize = opened.st_size;
    std::string buffer(size_t(std::min<off_t>(std::max<off_t>(std::max(newSize, oldSize), 1), off_t(kChunk))), '\0');
    std::string kept(buffer.size(), '\0');
    // [0, changed) of the target may no longer hold its old bytes; resized:
    // nor its old size.
    off_t changed = 0;
    bool resized = false, reserved = false;
    bool ok = true;
    if (newSize > oldSize) {
        // A file system that cannot reserve still has the old bytes kept.
        reserved = ::fallocate(out, FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize) == 0;
        ok = reserved || errno == EOPNOTSUPP || errno == ENOSYS;
    } else if (oldSize > newSize) {
        // The old file's end, cut by the last step, kept past the new end.
        ok = copyRange(out, fd_, newSize, oldSize, buffer);
    }
    for (off_t at = 0; ok && at < newSize;) {
        const size_t n = size_t(std::min<off_t>(off_t(buffer.size()), newSize - at));
        const size_t before = size_t(std::max<off_t>(0, std::min<off_t>(off_t(n), oldSize - at)));
        size_t done = 0;
        ok = readAt(fd_, &buffer[0], n, at) && readAt(out, &kept[0], before, at) &&
             writeAt(fd_, kept.data(), before, at, done);
        if (!ok)
            break;
        ok = writeAt(out, buffer.data(), n, at, done);
        changed = at + off_t(done);
        resized = resized || changed > oldSize;
        at += off_t(n);
    }
    if (ok && oldSize > newSize) {
        ok = ::ftruncate(out, newSize) == 0;
        changed = ok ? oldSize : changed;
        resized = ok;
    }
    ok = ok && ::fsync(out) == 0;
    if (ok) {
        // Its bytes are on disk: what close says adds nothing.
        ::close(out);
        return true;
    }
    error = reason(path_);
    if (changed > 0) {
        const bool restored = copyRange(fd_, out, 0, std::min(changed, oldSize), buffer) &&
                              (!resized || ::ftruncate(out, oldSize) == 0) && ::fsync(out) == 0;
        if (!restored)
            error += "; its old content could not be put back: " + std::string(std::strerror(errno));
    }
    // The room reserved and not used goes back.
    if (reserved)
        ::fallocate(out, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize);
    ::close(out);
    return false;
}

void AtomicFile::abandon()
{
    if (fd_ >= 0) {
        ::unlink(temp_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    releaseSlot(slot_);
}

bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error)
{
    AtomicFile file;
    if (!file.open(path, error))
        return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(file.fd(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = reason(path);
            return false;
        }
        done += size_t(n);
    }
    return file.commit(error);
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& data, std::string& why)
{
    data.clear();
    const auto failed = [&](int error, const std::string& text) {
        why = text;
        errno = error;
        return false;
    };
    // The kind is checked before the open (a FIFO's open waits for a writer)
    // and again on what was opened, which may have been swapped in between;
    // O_NONBLOCK keeps that open from waiting too.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return failed(errno, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return failed(0, "not a regular file");
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno, std::strerror(errno));
    const std::string tooLarge = "larger than " + sizeText(maxBytes);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(0, "not a regular file");
    }
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return failed(0, tooLarge);
    }
    // Read to the end, which need not be where fstat said (a growing file).
    data.assign(size_t(st.st_size), '\0');
    size_t done = 0;
    for (;;) {
        if (done == data.size()) {
            if (done > maxBytes)
                break;
            data.resize(std::min(maxBytes + 1, done + 65536));
        }
        const ssize_t n = ::read(fd, &data[done], data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            data.clear();
            return failed(error, std::strerror(error));
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    if (done > maxBytes) {
        data.clear();
        return failed(0, tooLarge);
    }
    data.resize(done);
    return true;
}

std::string readError(const std::string& path, const std::string& why)
{
    return "cannot read " + path + ": " + why;
}

bool regularOrAbsent(const std::string& path, std::string& why)
{
    std::string target;
    bool exists = false;
    struct stat st {};
    if (replaceable(path, target, exists, st, why))
        return true;
    // The writer's words for the reader's side too.
    const std::string prefix = "cannot write " + path + ": ";
    if (why.compare(0, prefix.size(), prefix) == 0)
        why = why.substr(prefix.size());
    return false;
}

void removeTemporariesNow()
{
    const int saved = errno;
    for (Slot& s : slots)
        if (s.used.load() != 0)
            ::unlink(s.path);
    errno = saved;
}

void removeTemporariesOnSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old;
        // A signal the caller ignores (nohup) stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            ::sigaction(sig, &action, nullptr);
    }
}

void ignoreFileSizeSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace safefile
