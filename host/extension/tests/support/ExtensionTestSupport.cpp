#include "ExtensionTestSupport.h"

#include "ExtensionService.h"

#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>
#include <unistd.h>

namespace exttest {

TempDir::TempDir(const char* prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    path = mkdtemp(&tmpl[0]) ? tmpl : "/tmp";
}

TempDir::~TempDir()
{
    if (path != "/tmp")
        std::system(("rm -rf '" + path + "'").c_str());
}

int useOwnHandoverNames(const char* prefix)
{
    const std::string suffix = prefix + std::to_string(getpid());
    setenv("ZQ640_IPC_SUFFIX", suffix.c_str(), 1);
    return 0;
}

void execProgram(const std::vector<std::string>& argv)
{
    // In the forked child: it dies with the test process.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (!argv.empty())
        execv(args[0], args.data());
    _exit(127);
}

std::string stageDir()
{
    const char* s = std::getenv("ZQ640_STAGE_DIR");
    return s ? s : "";
}

std::string stagedExtensionPath()
{
    return stageDir() + "/HostExtensions/zq640_extension.bundle";
}

CFBundleRef loadStagedExtensionBundle()
{
    static CFBundleRef bundle = [] {
        const std::string path = stagedExtensionPath();
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), CFIndex(path.size()), true);
        CFBundleRef b = url ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
        if (url)
            CFRelease(url);
        return b;
    }();
    Ostrel::gExtensionModule = bundle;
    return bundle;
}

} // namespace exttest
