// The file-spec back-end: a full UTF-8 path of at most 1024 bytes, edited
// with the path rules of the original back-end (repeated slashes collapse, a
// trailing slash is dropped, the root stays "/"). Paths are not checked
// against the file system.
#pragma once

#include "framework/model/YFile.h"

#include <string>

class YLinuxPathImp : public YFileSpecImp {
public:
    enum { kFileInfoSize = kQRP_MaxPathLength + 1 };

    YLinuxPathImp();

    void SetFileName(const char* name) override;
    void GetFileName(char* text, long length) const override;
    void SetFullPath(const char* path) override;
    void GetFullPath(char* text, long length) const override;
    void GetParentDirPath(char* text, long length) const override;
    bool IsValid() override;
    // The other must be a YLinuxPathImp; anything else is ignored.
    void Copy(YFileSpecImp* other) override;
    void Clear() override;
    long GetFileInfoSize() override;
    bool GetFileInfo(void* data, long size) override;
    bool SetFileInfo(const void* data, long size) override;

private:
    char path[kFileInfoSize];
};

class YLinuxLibraryImp : public YLibraryImp {
public:
    // Loads nothing: no code of this system loads a library this way.
    bool Load(YFileSpecImp*) override { return false; }
    bool Free() override { return false; }
    bool IsLoad() override { return false; }
    void* GetProcAddress(const char*) override { return nullptr; }
};

// Path helpers shared by the spec and the folder creation.
namespace QRP_Path {
// "/x/y/a.txt" -> "a.txt"; "/" -> "/"; "" -> "".
std::string LastComponent(const std::string& path);
// "/x/y/a.txt" -> "/x/y"; "/x" -> "/"; "a" -> "".
std::string DeleteLastComponent(const std::string& path);
// "/x/y" + "b" -> "/x/y/b"; "" + "b" -> "b".
std::string AppendComponent(const std::string& path, const std::string& component);
} // namespace QRP_Path
