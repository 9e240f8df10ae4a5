/*
 * Finds or makes a key file and remembers its text for the process. Get holds one lock over the
 * whole search, so threads that ask together wait for one answer. It picks a folder, reads the
 * file there, and makes one only when it is absent and the caller asked for it; a file that is
 * present but unfit is left in place. Failures are not remembered, so a later call looks again.
 */
#include "UserKey.h"

#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XJUserKey {

namespace {

constexpr char kFileName[] = ".zq640-handover.key";
constexpr size_t kDigits = 32;

// Made on first use: the hand-over's static objects ask while the
// program loads.
struct Known {
    std::mutex lock;
    std::string key;  // once known, kept for the life of the process
};

Known& known()
{
    static Known k;
    return k;
}

// A folder of the effective user that no one else may write into: nobody
// can put or swap a file in it.
bool privateFolder(const char* dir)
{
    // The mask 022 is write permission for group and others: mode 0755 passes, 0775 leaves 020 and
    // is refused. A relative path is refused too, as it would depend on the working folder.
    struct stat st {};
    return dir && *dir == '/' && stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 022) == 0;
}

std::string keyPath()
{
    // The first folder that passes is the only one used: a key in the home folder is not looked at
    // while the runtime folder is fit.
    for (const char* var : {"XDG_RUNTIME_DIR", "HOME"}) {
        const char* dir = std::getenv(var);
        if (privateFolder(dir))
            return std::string(dir) + "/" + kFileName;
    }
    return std::string();
}

bool validKey(const std::string& text)
{
    if (text.size() != kDigits + 1 || text.back() != '\n')
        return false;
    for (size_t i = 0; i < kDigits; ++i)
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
            return false;
    return true;
}

enum class Read { kKey, kAbsent, kBad };

Read readKey(const std::string& path, std::string* key)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO under this name, and O_NOFOLLOW makes a
    // symbolic link fail here, which counts as bad, not absent.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Read::kAbsent;
        std::fprintf(stderr, "zq640 hand-over: cannot read \"%s\": %s\n", path.c_str(), std::strerror(errno));
        return Read::kBad;
    }
    struct stat st {};
    std::string text(kDigits + 1, '\0');
    // The checks are made on the open descriptor, so they hold for the very file that is read. The
    // size must be 33: the 32 digits and a newline.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
              st.st_size == static_cast<off_t>(text.size());
    ok = ok && read(fd, &text[0], text.size()) == static_cast<ssize_t>(text.size()) && validKey(text);
    close(fd);
    if (!ok) {
        std::fprintf(stderr,
                     "zq640 hand-over: \"%s\" is not a key of this user's own (mode 0600, %zu hexadecimal digits); "
                     "remove it\n",
                     path.c_str(), kDigits);
        return Read::kBad;
    }
    *key = text.substr(0, kDigits);
    return Read::kKey;
}

bool randomText(std::string* text)
{
    unsigned char bytes[kDigits / 2];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    text->clear();
    for (unsigned char b : bytes) {
        // High half first: byte 0x3f gives "3f", so 16 bytes make the 32 digits.
        text->push_back(kHex[b >> 4]);
        text->push_back(kHex[b & 15]);
    }
    text->push_back('\n');
    return true;
}

// Writes a new key beside the path and links it in; a key that another
// program linked in first wins, so every program reads the same one.
Read makeKey(const std::string& path, std::string* key)
{
    std::string text, error;
    if (!randomText(&text)) {
        std::fprintf(stderr, "zq640 hand-over: no random bytes for a key: %s\n", std::strerror(errno));
        return Read::kBad;
    }
    safefile::AtomicFile file;
    if (!file.open(path, error)) {
        std::fprintf(stderr, "zq640 hand-over: cannot make \"%s\": %s\n", path.c_str(), error.c_str());
        return Read::kBad;
    }
    const bool written = fchmod(file.fd(), 0600) == 0 &&
                         write(file.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         fsync(file.fd()) == 0;
    // link fails with EEXIST where a rename would replace the other program's key. The name
    // appears only after all 33 bytes are written, so a reader never meets half a key.
    const int linked = written ? link(file.temporaryPath().c_str(), path.c_str()) : -1;
    // Saved at once, as abandon may change errno before it is looked at.
    const int e = errno;
    file.abandon();
    if (linked == 0) {
        *key = text.substr(0, kDigits);
        return Read::kKey;
    }
    if (written && e == EEXIST)
        return readKey(path, key);
    std::fprintf(stderr, "zq640 hand-over: cannot make \"%s\": %s\n", path.c_str(), std::strerror(e));
    return Read::kBad;
}

}  // namespace

std::string Get(bool make)
{
    Known& k = known();
    std::lock_guard<std::mutex> hold(k.lock);
    if (!k.key.empty())
        return k.key;
    const std::string path = keyPath();
    if (path.empty()) {
        if (make)
            std::fprintf(stderr,
                         "zq640 hand-over: no private folder for a key ($XDG_RUNTIME_DIR or $HOME: a folder of this "
                         "user's that no one else may write into)\n");
        return std::string();
    }
    std::string key;
    Read r = readKey(path, &key);
    if (r == Read::kAbsent && make)
        r = makeKey(path, &key);
    if (r == Read::kKey)
        k.key = key;
    return k.key;
}

}  // namespace XJUserKey
