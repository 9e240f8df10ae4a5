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
#include <fcntl.h>
#include <sys/stat.h>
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

// A program that made the semaphore but could not remove its temporary
// name (a failed unlink) leaves a second name of it; the object stays, so
// no later making of it takes that name away: the next program that opens
// it does, once the maker has ended. A running maker's stays.
TEST(NamedSemaphore, ASecondNameItsEndedMakerCouldNotRemoveGoesWhenTheNextProgramOpensIt)
{
    const std::string name = ipctest::RawName("leftname");
    const int dir = XJFolder::Fd();
    ASSERT_GE(dir, 0) << "no hand-over folder";
    const std::string file = XJSemaphoreFile(name.c_str());
    CNamedSemaphore maker;
    int error = -1;
    ASSERT_EQ(1, maker.Create(name.c_str(), 1, &error)) << std::strerror(error);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    const std::string ofEnded = ".new-" + file + "-" + std::to_string(child) + "-123",
                      ofRunning = ".new-" + file + "-" + std::to_string(getppid()) + "-123";
    for (const std::string& second : {ofEnded, ofRunning})
        ASSERT_EQ(0, linkat(dir, file.c_str(), dir, second.c_str(), 0)) << std::strerror(errno);

    CNamedSemaphore next;
    EXPECT_EQ(0, next.Create(name.c_str(), 1, &error)) << "the one in place is opened";
    EXPECT_EQ(0, error);
    struct stat st {};
    EXPECT_NE(0, fstatat(dir, ofEnded.c_str(), &st, AT_SYMLINK_NOFOLLOW)) << ofEnded << " stayed";
    EXPECT_EQ(0, fstatat(dir, ofRunning.c_str(), &st, AT_SYMLINK_NOFOLLOW)) << ofRunning << " went";
    EXPECT_EQ(0, fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW)) << "the semaphore itself went";
    next.Close();
    maker.Close();
    for (const std::string& left : {ofEnded, ofRunning, file})
        unlinkat(dir, left.c_str(), 0);
}

}  // namespace
