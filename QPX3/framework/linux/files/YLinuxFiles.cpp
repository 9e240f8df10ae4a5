// The platform factories and the file-system side of YFileSpec.
#include "framework/linux/files/YLinuxPathImp.h"
#include "framework/linux/files/YStdFileImp.h"
#include "framework/model/QRP_Text.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

YFileImp* YFile::CreateFileImp()
{
    return new YStdFileImp;
}

YFileSpecImp* YFileSpec::CreateFileSpecImp()
{
    return new YLinuxPathImp;
}

YLibraryImp* YLibrary::CreateLibraryImp()
{
    return new YLinuxLibraryImp;
}

namespace {

// The parent's path with name appended (at most 1024 bytes kept); false
// without a parent or a name, or for a name that is not one component.
bool JoinedPath(YFileSpec* parent, const char* name, char (&path)[kQRP_MaxPathLength + 1])
{
    if (!parent || !name || !name[0])
        return false;
    // One component only: a name never leads out of the parent folder.
    if (std::strchr(name, '/') || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    char base[kQRP_MaxPathLength + 1];
    QRP_GetText(base, [&](char* t, long n) { parent->GetFullPath(t, n); });
    const std::string joined = QRP_Path::AppendComponent(base, name);
    QRP_CopyText(path, kQRP_MaxPathLength, joined.c_str());
    return true;
}

bool Exists(const char* path, bool folder)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

bool ExistsAtAll(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}

} // namespace

bool YFileSpec::CreateFolderSpec(YFileSpec* parent, YFileSpec* result, const char* name, bool create)
{
    char path[kQRP_MaxPathLength + 1];
    if (!result || !JoinedPath(parent, name, path))
        return false;
    // No intermediate folders; an existing entry is left alone.
    if (create && !ExistsAtAll(path))
        ::mkdir(path, 0755);
    result->SetFullPath(path);
    return Exists(path, true);
}

bool YFileSpec::CreateFileSpec(YFileSpec* parent, YFileSpec* result, const char* name, bool create)
{
    char path[kQRP_MaxPathLength + 1];
    if (!result || !JoinedPath(parent, name, path))
        return false;
    if (create && !ExistsAtAll(path)) {
        // O_EXCL: never truncate a file that appeared meanwhile.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    result->SetFullPath(path);
    return Exists(path, false);
}
