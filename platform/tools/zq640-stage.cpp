// Lists the bundles of a stage and loads each through the plug-in service.
//   zq640-stage [STAGE]
#include "CFPlugIn.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Collects folders named *.bundle below dir, depth first, in the order readdir gives them. A
// folder that cannot be opened is skipped without a word.
void findBundles(const std::string& dir, std::vector<std::string>& out, int depth)
{
    // The stage itself is depth 0, so bundles are found up to nine levels below it.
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
        // lstat does not follow links, so a linked folder is neither listed nor entered and a link
        // back up cannot cause a loop.
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        // The length test leaves out a folder called just ".bundle".
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".bundle") == 0)
            out.push_back(path);
        // Bundles are searched as well, so a plug-in nested in another is listed after its host.
        findBundles(path, out, depth + 1);
    }
    closedir(d);
}

const char kSynopsis[] = "usage: zq640-stage [STAGE]\n";

int usage(const std::string& complaint)
{
    std::fprintf(stderr, "zq640-stage: %s\n%sTry 'zq640-stage --help' for more.\n", complaint.c_str(), kSynopsis);
    return 2;
}

}  // namespace

// Exit status: 0 when every bundle loaded or none was found, 1 for an unusable stage or a refused
// bundle, 2 for wrong arguments.
int main(int argc, char** argv)
{
    std::string stage = ".";
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s"
                        "Lists every bundle below STAGE (default: the current folder) and loads each\n"
                        "through the plug-in service, as the programs load them. Exits 1 when one is refused.\n"
                        "  STAGE        the stage folder, e.g. build/stage\n"
                        "  -h, --help   print this help and exit\n",
                        kSynopsis);
            return 0;
        }
        // A lone "-" is taken as a folder name.
        if (a.size() > 1 && a[0] == '-')
            return usage("unknown option " + a);
        if (named)
            return usage("one stage folder only, not " + stage + " and " + a);
        stage = a;
        named = true;
    }
    struct stat st;
    if (stat(stage.c_str(), &st) != 0) {
        std::fprintf(stderr, "zq640-stage: %s: %s\n", stage.c_str(), std::strerror(errno));
        return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "zq640-stage: %s: not a folder\n", stage.c_str());
        return 1;
    }
    // Tried here because findBundles passes over unreadable folders, and the stage would then look
    // empty instead of failing.
    if (DIR* d = opendir(stage.c_str())) {
        closedir(d);
    } else {
        std::fprintf(stderr, "zq640-stage: %s: %s\n", stage.c_str(), std::strerror(errno));
        return 1;
    }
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
            // Each path starts with the stage as typed, so skipping that many characters leaves
            // the rest: for build/stage, "/plugins/X.bundle".
            std::printf("  %s\n    refused: %s\n", path.c_str() + stage.size(), ZQPlugInServiceLastError());
            ++failed;
            continue;
        }
        // Null when the manifest has no version entry, which prints as nothing.
        const char* version = CFBundleGetValueForInfoDictionaryKey(p, "version");
        std::printf("  %s\n    %s %s, loaded\n", path.c_str() + stage.size(), CFBundleGetIdentifier(p),
                    version ? version : "");
        CFRelease(p);
    }
    return failed ? 1 : 0;
}
