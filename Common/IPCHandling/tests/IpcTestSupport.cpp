#include "IpcTestSupport.h"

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

const char kShmDir[] = "/dev/shm";
const char kTag[] = ".zqtest-";

bool running(int pid)
{
    return kill(pid, 0) == 0 || errno == EPERM;
}

// Removes every object in /dev/shm whose name carries a test suffix, either
// this process's (at exit) or that of a test process that is gone.
void sweep(bool ownToo)
{
    DIR* d = opendir(kShmDir);
    if (!d)
        return;
    const int self = getpid();
    while (dirent* e = readdir(d)) {
        const char* tag = std::strstr(e->d_name, kTag);
        if (!tag)
            continue;
        const int pid = std::atoi(tag + sizeof kTag - 1);
        if (pid <= 0 || (pid == self ? !ownToo : running(pid)))
            continue;
        const std::string path = std::string(kShmDir) + "/" + e->d_name;
        if (unlink(path.c_str()) != 0)
            rmdir(path.c_str());  // a test's stand-in for a name that cannot be made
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
        std::snprintf(buf, sizeof buf, "%s%d-%lx", kTag, static_cast<int>(getpid()),
                      static_cast<unsigned long>(t.tv_nsec ^ (t.tv_sec << 20)) & 0xffffffUL);
        suffix = buf;
        setenv("ZQ640_IPC_SUFFIX", suffix.c_str(), 1);
        // A runtime folder of the run's own, for the key of the private
        // names; the peer programs share it.
        char folder[] = "/tmp/zqtest-run-XXXXXX";
        if (mkdtemp(folder)) {
            runtime = folder;
            setenv("XDG_RUNTIME_DIR", folder, 1);
        }
        sweep(false);
    }
    ~ProcessNames()
    {
        sweep(true);
        if (!runtime.empty()) {
            if (DIR* d = opendir(runtime.c_str())) {
                while (dirent* e = readdir(d))
                    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                        unlink((runtime + "/" + e->d_name).c_str());
                closedir(d);
            }
            rmdir(runtime.c_str());
        }
    }
    std::string suffix;
    std::string runtime;
};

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
    for (const std::string& name : {XJNames::HandoverMutex(), XJNames::HandoverEvent(), XJNames::AcknowledgeEvent()}) {
        sem_unlink(name.c_str());
        const std::string alternative = XJNames::Private(name, false);
        if (!alternative.empty())
            sem_unlink(alternative.c_str());
    }
    shm_unlink(XJNames::CrashMarkSegment().c_str());
    const std::string alternative = XJNames::Private(XJNames::CrashMarkSegment(), false);
    if (!alternative.empty())
        shm_unlink(alternative.c_str());
}

std::optional<int> SemValue(const std::string& name)
{
    sem_t* s = sem_open(name.c_str(), 0);
    if (s == SEM_FAILED)
        return std::nullopt;
    int v = -1;
    sem_getvalue(s, &v);
    sem_close(s);
    return v;
}

std::optional<int> RecordedHolder()
{
    const int fd = shm_open(XJNames::CrashMarkSegment().c_str(), O_RDONLY, 0);
    if (fd < 0)
        return std::nullopt;
    int32_t id = 0;
    const ssize_t n = pread(fd, &id, sizeof id, 0);
    close(fd);
    if (n != static_cast<ssize_t>(sizeof id))
        return std::nullopt;
    return id;
}

void PlantMark(int pid, uint64_t startTime)
{
    const int fd = shm_open(XJNames::CrashMarkSegment().c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return;
    const int32_t id = pid;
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
    waitpid(child, &status, 0);
    return child;
}

std::string semPath(const std::string& name)
{
    return "/dev/shm/sem." + name.substr(name.find_first_not_of('/'));
}

std::string shmPath(const std::string& name)
{
    return "/dev/shm/" + name.substr(name.find_first_not_of('/'));
}

}  // namespace ipctest
