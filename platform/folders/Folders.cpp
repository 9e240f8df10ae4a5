/*
 * Finds folders from environment variables with fixed fallbacks, and starts programs with
 * posix_spawnp. The opener calls check their input, then go through one of the two launch
 * functions, both built on spawn() and waitFor(). The waiting form blocks its caller for the exit
 * status, while the detached one leaves that wait to a background thread, which hands the same
 * result code to a callback.
 */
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

// A variable set to nothing counts as unset, so callers need only test for empty to take their
// fallback.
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
    // Parents come first: for /a/b/c where just /a exists, the recursion stops at /a, then /a/b is
    // made, then /a/b/c. A slash at position 0 ends it too, since the root needs no making.
    size_t slash = p.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(p.substr(0, slash)))
        return false;
    return mkdir(p.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string trimSlash(std::string p)
{
    // The size check keeps a lone "/" from becoming empty.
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
    // dladdr names the module that holds this function, and realpath resolves symlinks so that the
    // climb starts at the real file. Two cuts at the last slash turn /opt/s/lib/x.so into
    // /opt/s/lib and then /opt/s.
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
    // Any domain other than the user's counts as system. The documents, desktop and temporary
    // cases accept both, but the check at the end refuses to create a missing folder for a system
    // domain.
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
    // Set on success only; after fnfErr the caller's string is unchanged.
    path = p;
    return noErr;
}

namespace {

// The answer for a program that ended with `status` (from waitpid).
int endedResult(int status)
{
    // Exit 0 gives noErr, 127 the launch failure, and any other status, say 3, the last answer. A
    // program killed by a signal has not exited in this sense and gets the last answer too.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return noErr;
    // A shell or env that could not find the program ends with 127.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return kLSLaunchFailedErr;
    return kLSApplicationNotFoundErr;
}

int waitFor(pid_t pid)
{
    int status = 0;
    // A signal handled in this thread can interrupt the wait, which is then started again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kLSLaunchFailedErr;
    }
    return endedResult(status);
}

bool spawn(const std::string& program, const std::vector<std::string>& args, bool ownSession, pid_t& pid)
{
    if (program.empty())
        return false;
    std::vector<char*> argv;
    // The argument array wants char*, but the strings are not modified. The pointers borrow from
    // program and args, which outlive the call.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return false;
    // A program started for the user outlives us and our terminal's signals.
    if (ownSession)
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // Searches PATH when the name has no slash. Failure comes back as the return value, not
    // through errno.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0;
}

}  // namespace

int ZQLaunchProgram(const std::string& program, const std::vector<std::string>& args, bool wait)
{
    if (!wait)
        return ZQLaunchProgramDetached(program, args, nullptr);
    // Without a session of its own, the program stays in the caller's, within reach of its
    // terminal's signals.
    pid_t pid = 0;
    if (!spawn(program, args, false, pid))
        return kLSLaunchFailedErr;
    return waitFor(pid);
}

int ZQLaunchProgramDetached(const std::string& program, const std::vector<std::string>& args,
                            std::function<void(int)> ended)
{
    pid_t pid = 0;
    if (!spawn(program, args, true, pid))
        return kLSLaunchFailedErr;
    // Reaped in the background, so that it leaves no zombie.
    std::thread([pid, ended = std::move(ended)] {
        // The thread is detached and outlives this call, so it holds pid and ended by value.
        const int result = waitFor(pid);
        if (ended)
            ended(result);
    }).detach();
    return noErr;
}

std::function<void(int)> ZQLogLaunchFailure(const std::string& what)
{
    // what is captured by copy because the returned function may run long after this call, on
    // another thread.
    return [what](int result) {
        if (result == noErr)
            return;
        const std::string line = what + (result == kLSLaunchFailedErr ? " (the program could not be started)\n"
                                                                      : " (the program ended with a failure)\n");
        // One write, so that lines of other threads do not run into it.
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    };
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
    // Checked before the opener starts, so a missing document gives fnfErr rather than the
    // opener's own failure.
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return fnfErr;
    return LSOpenURL(path);
}

int LSOpenURLDetached(const std::string& url, std::function<void(int)> ended)
{
    if (url.empty())
        return kLSApplicationNotFoundErr;
    // ended is called only if the opener started; an error returned from here is the caller's sole
    // notice.
    return ZQLaunchProgramDetached(LSOpenerProgram(), {url}, std::move(ended));
}

int LSOpenDocumentDetached(const std::string& path, std::function<void(int)> ended)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return fnfErr;
    return LSOpenURLDetached(path, std::move(ended));
}
