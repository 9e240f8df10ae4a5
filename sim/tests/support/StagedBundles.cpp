/*
 * Builds the paths of the staged bundles and loads a bundle through the plug-in service,
 * remembering which paths have loaded.
 */
#include "StagedBundles.h"

#include "CFPlugIn.h"
#include "Folders.h"
#include "UsbBulk.h"

#include <mutex>
#include <set>

namespace devsim {

std::string stagedDriverBundlePath()
{
    std::string extensions;
    FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, false, extensions);
    return extensions + "/" + kUsbBulkPlugInPath;
}

std::string stagedLibraryBundlePath() { return ZQStageDir() + "/mixDeck ZQ640.app/contents/plugins/MemAPI_ZQ640.bundle"; }

bool loadBundleAt(const std::string& path)
{
    // The lock covers the load too, so two threads cannot both create one plug-in. Only a
    // successful path is remembered; a failed one is tried again.
    static std::mutex m;
    static std::set<std::string> loaded;
    std::lock_guard<std::mutex> g(m);
    if (loaded.count(path))
        return true;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), static_cast<CFIndex>(path.size()), true);
    CFPlugInRef plugin = CFPlugInCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (plugin)
        loaded.insert(path);
    return plugin != nullptr;
}

}  // namespace devsim
