#include "FileSystem.h"

#include "SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stavio {

namespace {

// Presets are small; a file beyond this is not read.
const int64 kMaxFileSize = int64(64) << 20;
const size_t kMaxPathLength = 4096;

} // namespace

// ---- HostPath ---------------------------------------------------------------------

ResultCode HostPath::setText(const char8* t)
{
    text = t ? t : "";
    return resultOk;
}

const char8* HostPath::getFileName()
{
    const size_t slash = text.rfind('/');
    fileName = slash == std::string::npos ? text : text.substr(slash + 1);
    return fileName.c_str();
}

ResultCode HostPath::clone(IPath** copy)
{
    if (!copy)
        return invalidArgument;
    *copy = new HostPath(text);
    return resultOk;
}

ResultCode HostPath::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPath>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// ---- FileStream -------------------------------------------------------------------

// The bytes of one open file: read whole at open, or gathered for writing
// and put in place at close.
class FileStream final : public IBStream {
public:
    FileStream(HostFileSystem* fs, bool writing, std::string relative)
        : fs(fs), writing(writing), relative(std::move(relative))
    {
        fs->addRef();
        fs->open.insert(this);
    }

    ResultCode read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytesRead)
            *numBytesRead = 0;
        if (numBytes < 0 || (!buffer && numBytes > 0) || closed)
            return invalidArgument;
        const int64 left = int64(data.size()) - position;
        const int32 count = left <= 0 ? 0 : int32(std::min<int64>(left, numBytes));
        if (count > 0)
            std::memcpy(buffer, data.data() + position, size_t(count));
        position += count;
        if (numBytesRead)
            *numBytesRead = count;
        return count == numBytes ? resultOk : resultFalse;
    }
    ResultCode write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytesWritten)
            *numBytesWritten = 0;
        if (numBytes < 0 || (!buffer && numBytes > 0) || closed || !writing)
            return invalidArgument;
        const int64 end = position + numBytes;
        const int64 limit = fs->spaceLimit < 0 ? kMaxFileSize : std::min(fs->spaceLimit, kMaxFileSize);
        if (end > limit) {
            failed = true;  // a file with a hole in it is never put in place
            return resultFalse;
        }
        if (size_t(end) > data.size())
            data.resize(size_t(end));
        if (numBytes > 0)
            std::memcpy(data.data() + position, buffer, size_t(numBytes));
        position = end;
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return resultOk;
    }
    ResultCode seek(int64 pos, int32 mode, int64* result) override
    {
        int64 base = 0;
        switch (mode) {
        case kIBSeekSet: base = 0; break;
        case kIBSeekCur: base = position; break;
        case kIBSeekEnd: base = int64(data.size()); break;
        default: return invalidArgument;
        }
        if (pos < -kMaxFileSize || pos > kMaxFileSize || base + pos < 0 || base + pos > kMaxFileSize)
            return resultFalse;
        position = base + pos;
        if (result)
            *result = position;
        return resultOk;
    }
    ResultCode tell(int64* pos) override
    {
        if (!pos)
            return invalidArgument;
        *pos = position;
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IBStream>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

    HostFileSystem* fs;  // one reference
    bool writing;
    std::string relative;
    std::vector<char> data;
    int64 position = 0;
    bool failed = false;
    bool closed = false;

private:
    ~FileStream()
    {
        // Never closed: what was written is dropped.
        fs->open.erase(this);
        fs->release();
    }
    int32 refCount = 1;
};

// ---- HostFileSystem ---------------------------------------------------------------

HostFileSystem::HostFileSystem(const std::string& r) : root(r)
{
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
}

HostFileSystem::~HostFileSystem() = default;

ResultCode HostFileSystem::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IFileSystem>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

bool HostFileSystem::splitPath(const std::string& relative, std::vector<std::string>& parts)
{
    parts.clear();
    if (relative.empty() || relative.size() > kMaxPathLength || relative[0] == '/')
        return false;
    for (unsigned char c : relative)
        if (c < 0x20 || c == 0x7F)
            return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        std::string part = relative.substr(start, slash - start);
        if (part == "." || part == "..")
            return false;
        if (!part.empty())
            parts.push_back(std::move(part));
        start = slash + 1;
    }
    return !parts.empty();
}

bool HostFileSystem::walk(const std::vector<std::string>& parts, bool create, std::string& file,
                          std::string& why) const
{
    if (root.empty()) {
        why = "no data folder";
        return false;
    }
    std::string at = root;
    if (create) {
        // The data folder itself is the user's: made when missing, links allowed.
        for (size_t i = 1; i <= at.size(); ++i)
            if (i == at.size() || at[i] == '/')
                ::mkdir(at.substr(0, i).c_str(), 0755);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        at += "/" + parts[i];
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                why = "cannot reach " + at + ": " + std::strerror(errno);
                return false;
            }
            if (i + 1 == parts.size())
                break;  // the file itself may be new
            if (!create)
                continue;  // nothing below a missing folder can be a link
            if ((::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) || ::lstat(at.c_str(), &st) != 0) {
                why = "cannot make " + at + ": " + std::strerror(errno);
                return false;
            }
        }
        if (S_ISLNK(st.st_mode)) {
            why = at + " is a link";
            return false;
        }
        if (i + 1 < parts.size() && !S_ISDIR(st.st_mode)) {
            why = at + " is not a folder";
            return false;
        }
    }
    file = at;
    return true;
}

bool HostFileSystem::resolve(const std::string& relative, std::string& file, std::string& why) const
{
    std::vector<std::string> parts;
    if (!splitPath(relative, parts)) {
        why = "path \"" + relative + "\" leaves the data folder";
        return false;
    }
    return walk(parts, false, file, why);
}

std::vector<std::string> HostFileSystem::listFiles(const std::string& folder) const
{
    std::vector<std::string> names;
    std::string dir, why;
    if (!resolve(folder, dir, why))
        return names;
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        if (::lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

FileStream* HostFileSystem::find(IBStream* stream) const
{
    for (FileStream* s : open)
        if (static_cast<IBStream*>(s) == stream)
            return s;
    return nullptr;
}

ResultCode HostFileSystem::streamFile(IPath* path, int32 mode, int32 wanted, IBStream** stream, std::string& file)
{
    if (!stream)
        return invalidArgument;
    *stream = nullptr;
    if (!path || mode != wanted)
        return invalidArgument;
    // A file the user picked is read where it is; writes stay in the data
    // folder.
    const std::string text = path->getText();
    if (wanted == kFileRead && !text.empty() && text[0] == '/' && granted.count(text)) {
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7F) {
                error = "path \"" + text + "\" holds control characters";
                return resultFalse;
            }
        }
        file = text;
        return resultOk;
    }
    return resolve(text, file, error) ? resultOk : resultFalse;
}

ResultCode HostFileSystem::createStream(IPath* path, int32 mode, IBStream** stream)
{
    std::string file;
    const ResultCode checked = streamFile(path, mode, kFileWrite, stream, file);
    if (checked != resultOk)
        return checked;
    *stream = new FileStream(this, true, path->getText());
    return resultOk;
}

ResultCode HostFileSystem::openStream(IPath* path, int32 mode, IBStream** stream)
{
    std::string file;
    const ResultCode checked = streamFile(path, mode, kFileRead, stream, file);
    if (checked != resultOk)
        return checked;
    // O_NONBLOCK: a FIFO is refused below instead of waited on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read " + file + ": " + std::strerror(errno);
        return resultFalse;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        error = "not a readable file: " + file;
        ::close(fd);
        return resultFalse;
    }
    auto* s = new FileStream(this, false, path->getText());
    s->data.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < s->data.size()) {
        const ssize_t n = ::read(fd, s->data.data() + done, s->data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    s->data.resize(done);
    *stream = s;
    return resultOk;
}

bool HostFileSystem::commit(FileStream& s, std::string& why)
{
    std::vector<std::string> parts;
    std::string file;
    if (!splitPath(s.relative, parts) || !walk(parts, true, file, why))
        return false;
    // Whole or not at all; never over a device, a FIFO or a read-only file.
    return safefile::writeFileAtomically(file, std::string(s.data.begin(), s.data.end()), why);
}

ResultCode HostFileSystem::closeStream(IBStream* stream)
{
    FileStream* s = find(stream);
    if (!s || s->closed)
        return invalidArgument;
    s->closed = true;
    if (!s->writing)
        return resultOk;
    IPtr<FileStream> hold(s);
    if (s->failed) {
        error = "a write to " + s->relative + " failed; the old file is kept";
        s->data.clear();
        return resultFalse;
    }
    const bool ok = commit(*s, error);
    s->data.clear();
    return ok ? resultOk : resultFalse;
}

ResultCode HostFileSystem::discardStream(IBStream* stream)
{
    FileStream* s = find(stream);
    if (!s || s->closed)
        return invalidArgument;
    s->closed = true;
    s->data.clear();
    return resultOk;
}

} // namespace stavio
