// A semaphore that cannot be made gives the reason of the call that failed:
// the blocks of its file refused (a file-size limit of 0 makes the kernel
// refuse them as a full disk does, with its own error) are told as such,
// never as the missing name looked up before.
#include "IpcTestSupport.h"
#include "Posix/HandoverFolder.h"
#include "Posix/NamedSemaphore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Files of the hand-over's folder whose name holds `part`.
std::vector<std::string> filesNamed(const std::string& part)
{
    std::vector<std::string> names;
    const std::string folder = ipctest::semPath("x").substr(0, ipctest::semPath("x").rfind('/'));
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(part) != std::string::npos)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST(NamedSemaphore, BlocksRefusedForItsFileAreToldWithTheirOwnReason)
{
    const std::string name = ipctest::RawName("fsize");
    ASSERT_GE(XJFolder::Fd(), 0) << "no hand-over folder";
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    // The limit is the process's: a child of its own takes it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        CNamedSemaphore sem;
        int error = -1;
        const int made = sem.Create(name.c_str(), 1, &error);
        const int result[2] = {made, error};
        (void)!write(pipeFds[1], result, sizeof result);
        _exit(0);
    }
    close(pipeFds[1]);
    int result[2] = {-1, -1};
    const ssize_t got = read(pipeFds[0], result, sizeof result);
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_EQ(ssize_t(sizeof result), got);
    EXPECT_EQ(0, result[0]) << "nothing made";
    EXPECT_EQ(EFBIG, result[1]) << "told: " << std::strerror(result[1]);
    EXPECT_TRUE(filesNamed(name.substr(name.find_first_not_of('/'))).empty()) << "no file left behind";
}

}  // namespace
