// Paths and the file system the host hands the extensions: real files under
// the host's user data folder ($XDG_DATA_HOME/Stavio, or the folder the
// host was given). A path is relative to that folder; one that names "." or
// "..", holds control characters or passes through a link is refused, so
// nothing outside the folder is read or written; only a file outside that
// the user picked (granted) is read where it is. Written files
// replace the old one only when whole (a temporary file beside it, renamed).
#pragma once

#include "stavio/imedia.h"

#include <set>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class HostPath final : public IPath {
public:
    explicit HostPath(const std::string& text = std::string()) : text(text) {}

    const char8* getText() override { return text.c_str(); }
    ResultCode setText(const char8* t) override;
    const char8* getFileName() override;
    ResultCode reserved6() override { return notImplemented; }
    ResultCode reserved7() override { return notImplemented; }
    ResultCode reserved8() override { return notImplemented; }
    ResultCode reserved9() override { return notImplemented; }
    ResultCode reserved10() override { return notImplemented; }
    ResultCode reserved11() override { return notImplemented; }
    ResultCode reserved12() override { return notImplemented; }
    ResultCode reserved13() override { return notImplemented; }
    ResultCode clone(IPath** copy) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    ~HostPath() = default;
    int32 refCount = 1;
    std::string text;
    std::string fileName;
};

class FileStream;

// [main thread] all methods.
class HostFileSystem final : public IFileSystem {
public:
    // The folder every path is relative to; made when a file is first written.
    explicit HostFileSystem(const std::string& root);

    ResultCode createStream(IPath* path, int32 mode, IBStream** stream) override;
    ResultCode openStream(IPath* path, int32 mode, IBStream** stream) override;
    ResultCode closeStream(IBStream* stream) override;
    ResultCode discardStream(IBStream* stream) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    const std::string& getRoot() const { return root; }
    // The parts of a relative path ("a//b/" gives a, b); false for an empty
    // or absolute path, "." or "..", and control characters.
    static bool splitPath(const std::string& relative, std::vector<std::string>& parts);
    // The real file of a relative path, checked against links on the way;
    // false with the reason in error.
    bool resolve(const std::string& relative, std::string& file, std::string& error) const;
    // The names of the regular files of a folder (no links, no hidden files),
    // sorted; empty when the folder is missing or refused.
    std::vector<std::string> listFiles(const std::string& relativeFolder) const;
    // An absolute path that may be opened for reading from now on: a file
    // the user picked or was offered outside the data folder.
    void grantRead(const std::string& absolutePath) { granted.insert(absolutePath); }

    // The bytes one write stream may hold; beyond, writes fail as on a full
    // disk. Negative: no limit.
    void setSpaceLimit(int64 bytes) { spaceLimit = bytes; }
    int64 getSpaceLimit() const { return spaceLimit; }
    // Why the last refused operation failed.
    const std::string& lastError() const { return error; }
    void clearError() { error.clear(); }

private:
    friend class FileStream;
    ~HostFileSystem();
    // Walks the parts under the root: every existing folder must be a real
    // folder (no link); missing ones are made when create is true.
    bool walk(const std::vector<std::string>& parts, bool create, std::string& file, std::string& why) const;
    bool commit(FileStream& stream, std::string& why);
    FileStream* find(IBStream* stream) const;
    // What both stream calls check first: the out-pointer (cleared), the
    // call's own mode and the path, resolved into file.
    ResultCode streamFile(IPath* path, int32 mode, int32 wanted, IBStream** stream, std::string& file);

    int32 refCount = 1;
    std::string root;
    int64 spaceLimit = -1;
    std::string error;
    std::set<FileStream*> open;  // not counted: a stream leaves at close or destruction
    std::set<std::string> granted;  // absolute paths readable (grantRead)
};

} // namespace stavio
