/*
 * Gives the test process a name suffix, exports it during static initialisation, and clears
 * objects left under such suffixes in the hand-over's folder. The probes open the semaphore and
 * crash-mark files directly instead of going through the library's classes; they and the reset
 * find them with semPath and segmentPath, which join the folder with the library's file naming.
 * TestUser and ProgramCopy set up a second user id and a program it can run, and their destructors
 * remove what was made.
 */
#include "IpcTestSupport.h"
#include "WriteAll.h"

#include "Posix/HandoverFolder.h"
#include "Posix/NamedSemaphore.h"
#include "XJNames.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ipctest {

namespace {

const char kTag[] = ".zqtest-";

bool running(int pid)
{
    // Signal 0 only tests for existence; EPERM means the process is there but belongs to another
    // user.
    return kill(pid, 0) == 0 || errno == EPERM;
}

// Removes every object in the hand-over's folder whose name carries a test
// suffix, either this process's (at exit) or that of a test process that is
// gone.
void sweep(bool ownToo)
{
    const std::string folder = XJFolder::Path();
    if (folder.empty())
        return;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return;
    const int self = getpid();
    while (dirent* e = readdir(d)) {
        const char* tag = std::strstr(e->d_name, kTag);
        if (!tag)
            continue;
        // sizeof counts the terminating zero, so the minus one lands on the first digit; atoi then
        // stops at the dash: ".zqtest-4321-1a2b" gives 4321.
        const int pid = std::atoi(tag + sizeof kTag - 1);
        // Zero and negative ids must not reach kill, where they address process groups.
        if (pid <= 0 || (pid == self ? !ownToo : running(pid)))
            continue;
        const std::string path = folder + "/" + e->d_name;
        // unlink refuses a directory, and rmdir then removes it only if it is empty.
        if (unlink(path.c_str()) != 0)
            rmdir(path.c_str());  // a test's stand-in for a name that cannot be made
    }
    closedir(d);
}

// Test ids run from 3000000 up to, not including, 11000000: a million process-id remainders with
// eight users each. The constructor of TestUser and sweepTestUsers must use the same layout.
constexpr uid_t kTestUsers = 3000000;
constexpr int kUsersPerProcess = 8;

// Removes the runtime folders of test users whose test process is gone.
void sweepTestUsers()
{
    if (geteuid() != 0)
        return;
    DIR* d = opendir("/run/user");
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(e->d_name, &end, 10);
        // Only a name made wholly of digits and inside the test range goes on, so the folders of
        // real logins below it are left alone.
        if (*e->d_name == 0 || *end || id < kTestUsers || id >= kTestUsers + 1000000UL * kUsersPerProcess)
            continue;
        // Undoes the sum in TestUser: id 3034571 gives 34571 / 8 = 4321, and the user's index 3
        // drops out.
        const int pidPart = static_cast<int>((id - kTestUsers) / kUsersPerProcess);
        // For 4321 the loop probes 4321, 1004321, 2004321, 3004321 and 4004321, staying below
        // Linux's highest process id limit. One running candidate is enough to keep the folder.
        bool alive = false;
        // The id holds the process id modulo a million.
        for (int pid = pidPart; pid < 4194304 && !alive; pid += 1000000)
            alive = pid > 0 && running(pid);
        if (!alive)
            RemoveTree(std::string("/run/user/") + e->d_name);
    }
    closedir(d);
}

// Runs before the library's static objects (default priority), so the
// crash-mark guard it opens at load already carries the suffix.
struct ProcessNames {
    ProcessNames()
    {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        char buf[64];
        // The clock bits, at most six hex digits, tell this run from an earlier one that had the
        // same process id; the sweep at start spares names with this process's own id.
        std::snprintf(buf, sizeof buf, "%s%d-%lx", kTag, static_cast<int>(getpid()),
                      static_cast<unsigned long>(t.tv_nsec ^ (t.tv_sec << 20)) & 0xffffffUL);
        suffix = buf;
        setenv("ZQ640_IPC_SUFFIX", suffix.c_str(), 1);
        sweep(false);
        sweepTestUsers();
    }
    ~ProcessNames() { sweep(true); }
    std::string suffix;
};

// 101 is the earliest priority open to programs. Destruction runs in reverse, so the final sweep
// comes after the static objects of default priority are gone.
ProcessNames gNames __attribute__((init_priority(101)));

}  // namespace

const std::string& Suffix()
{
    return gNames.suffix;
}

std::string RawName(const std::string& tag)
{
    return "/zq.t." + tag + Suffix();
}

void ResetHandoverNames()
{
    // unlink takes away only the name: a process that still has the old semaphore mapped keeps
    // using it, while the next one to create the name gets a new object. Names that do not exist
    // are ignored.
    for (const std::string& name : {XJNames::HandoverMutex(), XJNames::HandoverEvent(), XJNames::AcknowledgeEvent()})
        unlink(semPath(name).c_str());
    unlink(segmentPath(XJNames::CrashMarkSegment()).c_str());
}

std::optional<int> SemValue(const std::string& name)
{
    const int fd = open(semPath(name).c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    void* p = mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (p == MAP_FAILED)
        return std::nullopt;
    int v = -1;
    sem_getvalue(static_cast<sem_t*>(p), &v);
    munmap(p, sizeof(sem_t));
    return v;
}

std::optional<int> RecordedHolder()
{
    const int fd = open(segmentPath(XJNames::CrashMarkSegment()).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    int32_t id = 0;
    const ssize_t n = pread(fd, &id, sizeof id, 0);
    close(fd);
    // A file too short to hold an id counts as no mark, whereas a recorded id of 0 is returned as
    // 0.
    if (n != static_cast<ssize_t>(sizeof id))
        return std::nullopt;
    return id;
}

void PlantMark(int pid, uint64_t startTime)
{
    const int fd = open(segmentPath(XJNames::CrashMarkSegment()).c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int32_t id = pid;
    // A new file reads as zeros up to 1024 bytes; the id then fills bytes 0 to 3 and the start
    // time bytes 8 to 15.
    if (ftruncate(fd, 1024) == 0) {
        const ssize_t n = pwrite(fd, &id, sizeof id, 0);
        const ssize_t m = pwrite(fd, &startTime, sizeof startTime, 8);
        (void)n;
        (void)m;
    }
    close(fd);
}

int DeadPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // The child must be reaped: a zombie still answers kill(pid, 0) and would pass for running.
    waitpid(child, &status, 0);
    return child;
}

std::string semPath(const std::string& name)
{
    return XJFolder::Path() + "/" + XJSemaphoreFile(name.c_str());
}

std::string segmentPath(const std::string& name)
{
    return XJFolder::Path() + "/" + XJSegmentFile(name.c_str());
}

// Process 4321 with index 3 gets 3000000 + 4321 * 8 + 3 = 3034571. An index of 8 would run into
// the ids of process 4322. Without root, ready_ stays false.
TestUser::TestUser(int index, bool withRuntime)
    : id_(static_cast<uid_t>(kTestUsers + (getpid() % 1000000) * kUsersPerProcess + index))
{
    if (geteuid() != 0)
        return;
    if (!withRuntime) {
        ready_ = true;
        return;
    }
    // mkdir fails on an existing folder, so a leftover one goes first.
    RemoveTree(runtime());
    ready_ = mkdir(runtime().c_str(), 0700) == 0 && chown(runtime().c_str(), id_, id_) == 0 &&
             chmod(runtime().c_str(), 0700) == 0;
}

TestUser::~TestUser()
{
    if (geteuid() == 0)
        RemoveTree(runtime());
}

std::string TestUser::runtime() const
{
    return "/run/user/" + std::to_string(static_cast<unsigned long>(id_));
}

std::vector<std::string> TestUser::asUser(const std::string& program) const
{
    const std::string id = std::to_string(static_cast<unsigned long>(id_));
    // These are options of setpriv; the "--" ends them, so what follows is taken as the program
    // and its arguments.
    return {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program};
}

ProgramCopy::ProgramCopy(const std::string& program)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char made[] = "/tmp/zqtest-program-XXXXXX";
    if (!mkdtemp(made))
        return;
    folder_ = made;
    const size_t slash = program.find_last_of('/');
    const std::string copy = folder_ + "/" + program.substr(slash == std::string::npos ? 0 : slash + 1);
    const int in = open(program.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    bool ok = in >= 0 && out >= 0;
    char buf[1 << 16];
    ssize_t n = 0;
    while (ok && (n = read(in, buf, sizeof buf)) > 0)
        ok = WriteAll(out, std::string(buf, size_t(n)));
    // n is 0 only at the end of the input; a read error leaves -1 and fails the copy.
    ok = ok && n == 0;
    if (in >= 0)
        close(in);
    // close stands first so that it runs even after a failed copy. The file must be closed before
    // it is run, since Linux refuses to execute a file open for writing.
    if (out >= 0)
        ok = close(out) == 0 && ok;
    // Made 0700 under any umask, then opened to every user.
    if (ok && chmod(copy.c_str(), 0755) == 0 && chmod(folder_.c_str(), 0755) == 0)
        path_ = copy;
}

ProgramCopy::~ProgramCopy()
{
    if (!folder_.empty())
        RemoveTree(folder_);
}

void RemoveTree(const std::string& path)
{
    // lstat describes a link itself, so a link to a folder is unlinked and its target left
    // untouched.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    RemoveTree(path + "/" + e->d_name);
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

}  // namespace ipctest
