/*
 * Searches one folder tree and makes a CFPlugIn for each path that yields one. The constructors
 * run registerFolder, which walks the tree and appends a record per plug-in; each record owns one
 * reference until releaseAll gives it back. A missing folder leaves the list empty.
 */
#include "PluginManager.h"

#include "ZQUtilities.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// Stop means access was denied somewhere, and it ends the walk at every level, not just in that
// folder; what was found before is kept.
enum class Walk { Done, Stop, Failed };

// Every item at every depth, folders (bundles included) descended into;
// symbolic links are not followed. Access denied ends the walk as done.
template <class Visit>
Walk walkFolder(const std::string& folder, Visit&& visit)
{
    DIR* d = opendir(folder.c_str());
    if (!d)
        return errno == EACCES ? Walk::Stop : Walk::Failed;
    // Names are collected and the handle closed before descending, so a deep tree holds one open
    // folder at a time.
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared first.
    errno = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int readError = errno;
    closedir(d);
    if (readError)
        return readError == EACCES ? Walk::Stop : Walk::Failed;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return errno == EACCES ? Walk::Stop : Walk::Failed;
        const bool isDir = S_ISDIR(st.st_mode);
        // A folder is offered before its contents, so a bundle is tried ahead of the files inside
        // it.
        visit(path, isDir);
        if (isDir) {
            const Walk w = walkFolder(path, visit);
            if (w != Walk::Done)
                return w;
        }
    }
    return Walk::Done;
}

}  // namespace

PluginManager::PluginManager()
    : PluginManager(NS_ZQUtilities::applicationBundlePath())
{
}

PluginManager::PluginManager(const QString& bundlePath)
{
    registerFolder(bundlePath + "/contents/plugins");
}

PluginManager::~PluginManager() { releaseAll(); }

void PluginManager::registerFolder(const QString& folder)
{
    const std::string root = folder.toStdString();
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    const Walk result = walkFolder(root, [this](const std::string& path, bool isDir) {
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.data()), static_cast<CFIndex>(path.size()),
            isDir);
        CFPlugInRef plugin = url ? CFPlugInCreate(kCFAllocatorDefault, url) : nullptr;
        CFRelease(url);
        if (!plugin)
            return;
        auto* record = new TPlugDescription;
        record->plugin = plugin;
        plugins_.append(record);
    });
    // A walk broken by anything but the end or a refused folder drops the
    // list; plug-ins already registered stay with the service.
    if (result == Walk::Failed)
        releaseAll();
}

void PluginManager::releaseAll()
{
    for (TPlugDescription* record : plugins_) {
        CFRelease(record->plugin);
        delete record;
    }
    plugins_.clear();
}
