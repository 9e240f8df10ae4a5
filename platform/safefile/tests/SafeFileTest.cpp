// Files written whole or not at all: a planted link is never followed, the
// old file's permissions and links are kept, a failed write leaves the old
// file, and no temporary file outlives its writer.
#include "SafeFile.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <set>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace safefile;

namespace {

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

bool isLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Runs body in a child process; its wait status.
template <class Body>
int inChild(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

// Another user may plant links under the names a writer used to take
// ("p.stavio.part"); the writer never opens a name it did not create.
TEST(SafeFile, PlantedLinksLeaveTheirTargetsWhole)
{
    TempDir dir;
    dir.write("victim", "precious");
    const std::string path = dir / "p.stavio";
    for (const std::string& planted : {path + ".part", dir / ".p.stavio.part", dir / ".p.stavio.XXXXXX.part"})
        ASSERT_EQ(0, ::symlink((dir / "victim").c_str(), planted.c_str())) << planted;
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "new", error)) << error;
    EXPECT_EQ("precious", readTextFile(dir / "victim"));
    EXPECT_EQ("new", readTextFile(path));
    EXPECT_FALSE(isLink(path));
}

TEST(SafeFile, KeepsTheOldFilesModeAndANewFileFollowsTheUmask)
{
    TempDir dir;
    const std::string path = dir / "private.stavio";
    dir.write("private.stavio", "old");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "new", error)) << error;
    EXPECT_EQ(0600u, modeOf(path));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0751));
    ASSERT_TRUE(writeFileAtomically(path, "newer", error)) << error;
    EXPECT_EQ(0751u, modeOf(path));

    const mode_t old = ::umask(027);
    const bool written = writeFileAtomically(dir / "fresh", "x", error);
    ::umask(old);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(0640u, modeOf(dir / "fresh"));
}

// A project opened through a link is saved through it: the link stays, its
// target gets the content (also through a chain of relative links, and to a
// target not yet there).
TEST(SafeFile, WritesThroughSymbolicLinks)
{
    TempDir dir;
    dir.write("real/p.stavio", "old");
    ASSERT_EQ(0, ::symlink("real/p.stavio", (dir / "hop").c_str()));
    ASSERT_EQ(0, ::symlink("hop", (dir / "p.stavio").c_str()));
    ASSERT_EQ(0, ::chmod((dir / "real/p.stavio").c_str(), 0640));
    std::string error;
    AtomicFile file;
    ASSERT_TRUE(file.open(dir / "p.stavio", error)) << error;
    EXPECT_EQ(dir / "real/p.stavio", file.targetPath());
    file.abandon();
    ASSERT_TRUE(writeFileAtomically(dir / "p.stavio", "new", error)) << error;
    EXPECT_TRUE(isLink(dir / "p.stavio"));
    EXPECT_TRUE(isLink(dir / "hop"));
    EXPECT_EQ("new", readTextFile(dir / "real/p.stavio"));
    EXPECT_EQ(0640u, modeOf(dir / "real/p.stavio"));
    EXPECT_EQ((std::set<std::string>{"p.stavio"}), folderEntries(dir / "real"));

    ASSERT_EQ(0, ::symlink("real/later.stavio", (dir / "later.stavio").c_str()));
    ASSERT_TRUE(writeFileAtomically(dir / "later.stavio", "first", error)) << error;
    EXPECT_EQ("first", readTextFile(dir / "real/later.stavio"));

    ASSERT_EQ(0, ::symlink("loop", (dir / "loop").c_str()));
    EXPECT_FALSE(writeFileAtomically(dir / "loop", "x", error));
    EXPECT_NE(std::string::npos, error.find("loop")) << error;
}

// Past the file-size limit the write fails and says so (the process lives
// on): the old file stays, no temporary file is left.
TEST(SafeFile, AFailedWriteKeepsTheOldFileAndLeavesNothing)
{
    TempDir dir;
    dir.write("p.stavio", "old");
    const int status = inChild([&] {
        ignoreFileSizeSignal();
        struct rlimit limit = {16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written = writeFileAtomically(dir / "p.stavio", std::string(100, 'x'), error);
        ::_exit(!written && error.find("p.stavio: File too large") != std::string::npos ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("old", readTextFile(dir / "p.stavio"));
    EXPECT_EQ((std::set<std::string>{"p.stavio"}), folderEntries(dir.path()));

    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir / "none/p.stavio", "x", error));
    EXPECT_NE(std::string::npos, error.find("none/p.stavio")) << error;
    EXPECT_FALSE(writeFileAtomically(dir.path() + "/", "x", error));
}

// A killed writer's temporary file is removed by the next writer of the
// same file; a live writer's is not (two writers do not collide), nor is
// anything else in the folder.
TEST(SafeFile, LeftoversOfKilledWritersGoAtTheNextWrite)
{
    TempDir dir;
    const std::string path = dir / "p.stavio";
    const int status = inChild([&] {
        AtomicFile file;
        std::string error;
        if (file.open(path, error) && ::write(file.fd(), "half", 4) == 4)
            ::raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    std::set<std::string> left = folderEntries(dir.path());
    ASSERT_EQ(1u, left.size());
    EXPECT_TRUE(isTemporaryName(*left.begin(), "p.stavio")) << *left.begin();

    // Names that are not ours, or not for this file, and a file of another owner.
    const char* const kOthers[] = {"p.stavio.part", ".p.stavio.part", ".p.stavio.abc12.part", ".p.stavio.abc1234.part",
                                   ".p.stavio.abc-12.part", ".q.stavio.abc123.part", ".p.stavio.abc123.partx"};
    for (const char* name : kOthers) {
        dir.write(name, "keep");
        EXPECT_FALSE(isTemporaryName(name, "p.stavio")) << name;
    }
    dir.write(".p.stavio.other1.part", "someone else's");
    const bool chowned = ::geteuid() == 0 && ::chown((dir / ".p.stavio.other1.part").c_str(), 65534, 65534) == 0;

    AtomicFile first, second;
    std::string error;
    ASSERT_TRUE(first.open(path, error)) << error;
    ASSERT_TRUE(second.open(path, error)) << error;
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    EXPECT_EQ(0, ::access(first.temporaryPath().c_str(), F_OK));
    EXPECT_EQ(0, ::access(second.temporaryPath().c_str(), F_OK));
    EXPECT_NE(0, ::access((dir / *left.begin()).c_str(), F_OK)) << "the killed writer's file is gone";
    ASSERT_EQ(3, ::write(first.fd(), "one", 3));
    ASSERT_EQ(3, ::write(second.fd(), "two", 3));
    ASSERT_TRUE(first.commit(error)) << error;
    ASSERT_TRUE(second.commit(error)) << error;
    EXPECT_EQ("two", readTextFile(path));

    std::set<std::string> expected(std::begin(kOthers), std::end(kOthers));
    expected.insert("p.stavio");
    if (chowned)
        expected.insert(".p.stavio.other1.part");
    else
        std::remove((dir / ".p.stavio.other1.part").c_str());
    EXPECT_EQ(expected, folderEntries(dir.path()));
}

// SIGTERM, SIGINT and SIGHUP remove the temporary files open at the moment
// and still end the process by that signal.
TEST(SafeFile, SignalsRemoveTheOpenTemporaryFiles)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        TempDir dir;
        const int status = inChild([&] {
            removeTemporariesOnSignals();
            AtomicFile a, b;
            std::string error;
            if (a.open(dir / "a.wav", error) && b.open(dir / "b.wav", error))
                ::raise(sig);
            ::_exit(3);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << sig << " " << status;
        EXPECT_EQ(sig, WTERMSIG(status));
        EXPECT_TRUE(folderEntries(dir.path()).empty()) << sig;
    }
}

// Only regular files are read, none of them waits (a FIFO with no writer
// would block an open without O_NONBLOCK), and the cap holds whatever the
// file's size says.
TEST(SafeFile, TheReaderTakesRegularFilesUpToTheCapAndWaitsOnNothing)
{
    TempDir dir;
    dir.write("small", "12345");
    dir.write("big", std::string(4097, 'x'));
    ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0600));
    ASSERT_EQ(0, ::symlink((dir / "small").c_str(), (dir / "link").c_str()));
    ::mkdir((dir / "folder").c_str(), 0700);
    struct Case {
        std::string path;
        bool read;
        std::string content, why;
        int error;
    };
    const Case cases[] = {
        {dir / "small", true, "12345", "", 0},
        {dir / "link", true, "12345", "", 0},
        {dir / "big", false, "", "larger than 4096 bytes", 0},
        {dir / "fifo", false, "", "not a regular file", 0},
        {dir / "folder", false, "", "not a regular file", 0},
        {"/dev/zero", false, "", "not a regular file", 0},
        {dir / "missing", false, "", std::strerror(ENOENT), ENOENT},
    };
    for (const Case& c : cases) {
        std::string data = "stale", why;
        errno = 12345;
        EXPECT_EQ(c.read, readRegularFile(c.path, 4096, data, why)) << c.path;
        EXPECT_EQ(c.content, data) << c.path;
        if (!c.read) {
            EXPECT_EQ(c.why, why) << c.path;
            EXPECT_EQ(c.error, errno) << c.path;
        }
    }
}
