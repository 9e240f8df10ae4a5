// Files written whole or not at all. The new content goes to a temporary
// file of our own in the target's folder (created exclusively, never through
// a link someone planted), and is moved over the target only when complete:
// a failed or killed write leaves the old file as it was. A target that is a
// symbolic link is written through it (the link stays a link) when the link
// leads to a regular file. Only a regular file (or a name not yet taken) is
// replaced: a device, a FIFO, a folder, a link to one of these or a link to
// nothing is refused, and so is a file nobody may write (mode 0444) or one
// this user may not write. The new file keeps the old one's permissions,
// owner and group; when it cannot keep the owner, or the old file has other
// hard links, the complete temporary file is copied into the old file in
// place (its links and owner stay) instead of being moved over it; a copy
// that fails puts the old bytes back, so that every name keeps the old file.
//
// The temporary file is ".NAME.XXXXXX.part" beside the target. When that
// would pass 255 bytes, NAME is cut (on a character boundary) and followed by
// "~" and 8 hexadecimal digits of a hash of the whole name.
#pragma once

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace safefile {

// [any thread; one object per thread] One file being written.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // abandons an uncommitted file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the temporary file for path; false with the reason in error.
    // Temporary files that earlier writers of this path left when they were
    // killed are removed first.
    bool open(const std::string& path, std::string& error);
    // The temporary file's descriptor (-1 when not open) and name.
    int fd() const { return fd_; }
    const std::string& temporaryPath() const { return temp_; }
    // The file actually replaced: path with its links followed.
    const std::string& targetPath() const { return target_; }
    // The mode a target that did not exist gets (default: 0666 less the
    // umask); an existing target keeps its own.
    void setNewFileMode(mode_t mode) { newMode_ = mode; }
    // Flushes the content to disk and moves it over the target; false with
    // the reason (the target is then untouched and the temporary removed).
    bool commit(std::string& error);
    // Removes the temporary file; the target stays as it was.
    void abandon();

private:
    bool copyInPlace(const struct stat& old, std::string& error);

    int fd_ = -1;
    int slot_ = -1;
    mode_t newMode_ = mode_t(-1);  // in the table the signal handler reads
    std::string path_, target_, temp_;
};

// Writes data to path through an AtomicFile.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error);

// Reads a regular file of at most maxBytes whole. Anything else (a FIFO, a
// device, a folder) is refused without waiting on it. False with errno set
// (0 for a file of the wrong kind or size) and the reason, without the path,
// in why ("not a regular file", "larger than 1 MiB", "larger than 4096
// bytes", or the system's text).
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& data, std::string& why);
// The reader's message with the path: "cannot read PATH: WHY".
std::string readError(const std::string& path, const std::string& why);

// Whether a file a program both reads and writes back (its settings) may be
// used: a regular file, directly or through links, or a name not yet taken.
// False with the reason in why for a FIFO, a device, a folder, or a link to
// one of these or to nothing. Opens nothing, so waits on nothing.
bool regularOrAbsent(const std::string& path, std::string& why);

// Whether name (a folder entry) is a temporary file AtomicFile makes for a
// target named base in the same folder.
bool isTemporaryName(const std::string& name, const std::string& base);

// [main thread, at start] SIGINT, SIGTERM and SIGHUP remove the temporary
// files of the AtomicFiles open at that moment, then end the process as the
// signal would have. For tools that write one long file.
void removeTemporariesOnSignals();

// [a signal handler, any thread] Removes the temporary files of the
// AtomicFiles open at that moment; for a program's own handler that ends
// the process at once.
void removeTemporariesNow();

// [main thread, at start] A write past the file-size limit then fails with
// EFBIG (and is reported) instead of killing the process with SIGXFSZ.
void ignoreFileSizeSignal();

}  // namespace safefile
