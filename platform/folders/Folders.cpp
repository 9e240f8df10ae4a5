#include "Folders.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

std::string home()
{
    std::string h = env("HOME");
    return h.empty() ? std::string("/") : h;
}

bool isDir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeDirs(const std::string& p)
{
    if (p.empty() || isDir(p))
        return true;
    size_t slash = p.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(p.substr(0, slash)))
        return false;
    return mkdir(p.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string trimSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

}  // namespace

std::string ZQStageDir()
{
    std::string s = env("ZQ640_STAGE_DIR");
    if (!s.empty())
        return trimSlash(s);
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ZQStageDir), &info) && info.dli_fname) {
        char real[PATH_MAX];
        if (realpath(info.dli_fname, real)) {
            std::string p = real;  // <stage>/lib/libzq_platform.so
            size_t slash = p.find_last_of('/');
            if (slash != std::string::npos) {
                p = p.substr(0, slash);
                slash = p.find_last_of('/');
                if (slash != std::string::npos)
                    return p.substr(0, slash);
            }
        }
    }
    return ".";
}

int FSFindFolder(int16_t domain, uint32_t folderType, bool createFolder, std::string& path)
{
    std::string p;
    bool system = domain != kUserDomain;
    switch (folderType) {
    case kKernelExtensionsFolderType:
        if (!system)
            return fnfErr;
        p = env("ZQ640_EXTENSIONS_DIR");
        if (p.empty())
            p = ZQStageDir() + "/Extensions";
        break;
    case kApplicationSupportFolderType:
        if (system)
            return fnfErr;
        p = env("XDG_DATA_HOME");
        if (p.empty())
            p = home() + "/.local/share";
        break;
    case kPreferencesFolderType:
        if (system)
            return fnfErr;
        p = env("XDG_CONFIG_HOME");
        if (p.empty())
            p = home() + "/.config";
        break;
    case kDocumentsFolderType:
        p = env("XDG_DOCUMENTS_DIR");
        if (p.empty())
            p = home();
        break;
    case kDesktopFolderType:
        p = env("XDG_DESKTOP_DIR");
        if (p.empty())
            p = home() + "/Desktop";
        break;
    case kTemporaryFolderType:
        p = env("TMPDIR");
        if (p.empty())
            p = "/tmp";
        break;
    default:
        return fnfErr;
    }
    p = trimSlash(p);
    if (!isDir(p)) {
        if (system || !createFolder || !makeDirs(p))
            return fnfErr;
    }
    path = p;
    return noErr;
}

int ZQLaunchProgram(const std::string& program, const std::vector<std::string>& args, bool wait)
{
    if (program.empty())
        return kLSLaunchFailedErr;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return kLSLaunchFailedErr;
    if (!wait) {
        // Reap it in the background so it leaves no zombie.
        std::thread([pid] {
            int st = 0;
            while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return noErr;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kLSLaunchFailedErr;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return noErr;
    // posix_spawnp reports a missing program as exit status 127 from the child.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return kLSLaunchFailedErr;
    return kLSApplicationNotFoundErr;
}

std::string LSOpenerProgram()
{
    const std::string opener = env("ZQ640_OPENER");
    return opener.empty() ? "xdg-open" : opener;
}

int LSOpenURL(const std::string& url)
{
    if (url.empty())
        return kLSApplicationNotFoundErr;
    return ZQLaunchProgram(LSOpenerProgram(), {url}, true);
}

int LSOpenDocument(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return fnfErr;
    return LSOpenURL(path);
}
