// Lists the bundles of a stage and loads each through the plug-in service.
#include "CFPlugIn.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void findBundles(const std::string& dir, std::vector<std::string>& out, int depth)
{
    if (depth > 8)
        return;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".bundle") == 0)
            out.push_back(path);
        findBundles(path, out, depth + 1);
    }
    closedir(d);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string stage = argc > 1 ? argv[1] : ".";
    std::vector<std::string> bundles;
    findBundles(stage, bundles, 0);
    std::printf("Stage %s: %zu bundle(s)\n", stage.c_str(), bundles.size());
    int failed = 0;
    for (const std::string& path : bundles) {
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), static_cast<CFIndex>(path.size()), true);
        CFPlugInRef p = CFPlugInCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        if (!p) {
            std::printf("  %s\n    refused: %s\n", path.c_str() + stage.size(), ZQPlugInServiceLastError());
            ++failed;
            continue;
        }
        const char* version = CFBundleGetValueForInfoDictionaryKey(p, "version");
        std::printf("  %s\n    %s %s, loaded\n", path.c_str() + stage.size(), CFBundleGetIdentifier(p),
                    version ? version : "");
        CFRelease(p);
    }
    return failed ? 1 : 0;
}
