/*
 * Keeps a path in a fixed, zero-terminated buffer and edits it purely as text. SetFullPath stores
 * the text as given; the slash rules apply only when a helper splits or joins a path. Changing the
 * file name therefore runs through DeleteLastComponent, AppendComponent and back into SetFullPath.
 * The file-info calls move the whole buffer as one fixed-size block.
 */
#include "framework/linux/files/YLinuxPathImp.h"

#include "framework/model/QRP_Text.h"

#include <cstring>

namespace QRP_Path {

namespace {

// Repeated slashes collapse; a trailing slash goes, except for the root.
std::string Standardise(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    // "//a///b/" becomes "/a/b", and "///" stays "/" because a lone slash is kept.
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace

std::string LastComponent(const std::string& path)
{
    const std::string p = Standardise(path);
    if (p == "/")
        return p;
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string DeleteLastComponent(const std::string& path)
{
    const std::string p = Standardise(path);
    if (p == "/")
        return p;
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // The parent of "/x" is the root; cutting at position 0 would give an empty path.
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

std::string AppendComponent(const std::string& path, const std::string& component)
{
    // Joining with a slash here would turn the relative name "b" into "/b".
    if (path.empty())
        return Standardise(component);
    return Standardise(path + "/" + component);
}

} // namespace QRP_Path

YLinuxPathImp::YLinuxPathImp()
{
    std::memset(path, 0, sizeof(path));
}

void YLinuxPathImp::SetFullPath(const char* newPath)
{
    // Clears the tail too, since GetFileInfo copies out the whole buffer. newPath must not point
    // into this buffer.
    std::memset(path, 0, sizeof(path));
    QRP_CopyText(path, kQRP_MaxPathLength, newPath);
}

void YLinuxPathImp::GetFullPath(char* text, long length) const
{
    QRP_CopyText(text, length, path);
}

void YLinuxPathImp::SetFileName(const char* name)
{
    // A null name counts as empty and leaves just the parent: "/x/y" becomes "/x".
    const std::string joined = QRP_Path::AppendComponent(QRP_Path::DeleteLastComponent(path), name ? name : "");
    SetFullPath(joined.c_str());
}

void YLinuxPathImp::GetFileName(char* text, long length) const
{
    QRP_CopyText(text, length, QRP_Path::LastComponent(path).c_str());
}

void YLinuxPathImp::GetParentDirPath(char* text, long length) const
{
    QRP_CopyText(text, length, QRP_Path::DeleteLastComponent(path).c_str());
}

bool YLinuxPathImp::IsValid()
{
    return path[0] != 0;
}

void YLinuxPathImp::Copy(YFileSpecImp* other)
{
    // The cast gives null for a null or foreign spec, which leaves this path unchanged.
    const YLinuxPathImp* spec = dynamic_cast<const YLinuxPathImp*>(other);
    if (spec && spec != this)
        std::memcpy(path, spec->path, sizeof(path));
}

void YLinuxPathImp::Clear()
{
    std::memset(path, 0, sizeof(path));
}

long YLinuxPathImp::GetFileInfoSize()
{
    return kFileInfoSize;
}

bool YLinuxPathImp::GetFileInfo(void* data, long size)
{
    if (!data || size != kFileInfoSize)
        return false;
    std::memcpy(data, path, sizeof(path));
    return true;
}

bool YLinuxPathImp::SetFileInfo(const void* data, long size)
{
    if (!data || size != kFileInfoSize)
        return false;
    std::memcpy(path, data, sizeof(path));
    // Outside bytes: the path ends within the buffer whatever they hold.
    path[kQRP_MaxPathLength] = 0;
    return true;
}
