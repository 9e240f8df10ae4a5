/*
 * Gives a test process private surroundings and reaches the staged files. useOwnHandoverNames puts
 * a name suffix in the environment, notes the hand-over folder and registers a clean-up for normal
 * exit; two function-local statics carry both strings to that clean-up. The other helpers cover
 * temporary folders, exec in a forked child, the staged bundle and the text of a saved project.
 */
#include "ExtensionTestSupport.h"

#include "ExtensionService.h"
#include "Posix/HandoverFolder.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace exttest {

TempDir::TempDir(const char* prefix)
{
    // mkdtemp writes the final name over the X's, so it needs a writable string. When it fails,
    // path is the shared /tmp, which the destructor must leave alone.
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    path = mkdtemp(&tmpl[0]) ? tmpl : "/tmp";
}

TempDir::~TempDir()
{
    if (path != "/tmp")
        std::system(("rm -rf '" + path + "'").c_str());
}

namespace {

// Set while other files' statics are made: made on first use.
std::string& ownSuffix()
{
    static std::string suffix;
    return suffix;
}

// The hand-over's folder, taken before the removal below is registered:
// statics made after it are gone when it runs.
std::string& ownFolder()
{
    static std::string folder;
    return folder;
}

// The hand-over's objects of this test program's names go with it: they
// would pile up in the user's folder, run after run.
void removeOwnHandoverObjects()
{
    const std::string& folder = ownFolder();
    DIR* d = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const std::string& own = ownSuffix();
        const size_t at = name.rfind(own);
        // The suffix must end the name or be followed by '-'. With the suffix t123, "a-t123" and
        // "a-t123-b" match, while "a-t1234", of another process, does not.
        if (!own.empty() && at != std::string::npos && (at + own.size() == name.size() || name[at + own.size()] == '-'))
            names.push_back(name);
    }
    closedir(d);
    for (const std::string& name : names)
        unlink((folder + "/" + name).c_str());
}

}  // namespace

int useOwnHandoverNames(const char* prefix)
{
    ownSuffix() = prefix + std::to_string(getpid());
    setenv("ZQ640_IPC_SUFFIX", ownSuffix().c_str(), 1);
    ownFolder() = XJFolder::Path();
    std::atexit(removeOwnHandoverObjects);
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
    // _exit skips the atexit handlers inherited through fork; exit would run the clean-up in the
    // child and delete the parent's hand-over objects.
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
    // The initialiser runs once, so a failed load is remembered as null and not tried again.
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

std::map<std::string, std::string> readStoredSet(const std::string& projectFile)
{
    std::map<std::string, std::string> set;
    std::ifstream in(projectFile);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        std::vector<std::string> f;
        std::istringstream fields(line.substr(start));
        for (std::string s; std::getline(fields, s, '\t');)
            f.push_back(s);
        if (!inside) {
            inside = f.size() == 2 && f[0] == "object" && f[1] == "Z640";
            continue;
        }
        if (f.size() == 1 && f[0] == "end")
            break;
        // getline yields no field after a trailing tab, so an entry with an empty value has two
        // fields and is stored as an empty string. A repeated key keeps its last value.
        if (f.size() >= 2)
            set[f[1]] = f.size() >= 3 ? f[2] : std::string();
    }
    return set;
}

} // namespace exttest
