// Files written whole or not at all: a planted link is never followed, the
// old file's permissions and links are kept, a failed write leaves the old
// file, and no temporary file outlives its writer.
#include "SafeFile.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstring>
#include <set>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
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

// A group this process may give its files other than its own: any group for
// root, else a supplementary one; its own when it has no other.
gid_t groupOtherThanOwn()
{
    if (::geteuid() == 0)
        return 65534;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return ::getegid();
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
// target gets the content (also through a chain of relative links).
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

namespace {

struct stat statOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// A character device of our own with /dev/null's numbers (only root may
// make one; others link to the real /dev/null, which they cannot replace).
void makeNullNode(const std::string& path)
{
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        ASSERT_EQ(0, ::symlink("/dev/null", path.c_str()));
    }
}

}  // namespace

// What the writer replaces: a regular file (through links too), never a
// device, a FIFO or a link to one or to nothing; not a file made read-only
// or one it may not write. A file of another owner keeps its owner and
// group, a hard-linked one its links; a name as long as the system allows
// gets a temporary name within the limit.
TEST(SafeFile, ReplacesOnlyRegularFilesAndKeepsWhatTheyAre)
{
    TempDir dir;
    const std::string longName = std::string(250, 'p');
    const gid_t otherGroup = groupOtherThanOwn();
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> make;
        std::string path;
        bool written;
        std::string error;  // part of the message
        std::function<void(const TempDir&)> check;
    };
    const Case cases[] = {
        {"a regular file", [](const TempDir& d) { d.write("plain", "old"); }, "plain", true, "",
         [](const TempDir& d) { EXPECT_EQ("new", readTextFile(d / "plain")); }},
        {"a link to a regular file",
         [](const TempDir& d) {
             d.write("real", "old");
             ASSERT_EQ(0, ::symlink("real", (d / "link").c_str()));
         },
         "link", true, "",
         [](const TempDir& d) {
             EXPECT_TRUE(isLink(d / "link"));
             EXPECT_EQ("new", readTextFile(d / "real"));
         }},
        {"a link to a character device",
         [](const TempDir& d) { makeNullNode(d / "null"); ASSERT_EQ(0, ::symlink((d / "null").c_str(), (d / "settings.conf").c_str())); },
         "settings.conf", false, "which is not a regular file",
         [](const TempDir& d) {
             struct stat st {};
             ::stat((d / "null").c_str(), &st);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
             EXPECT_EQ(makedev(1, 3), st.st_rdev);
         }},
        {"a link to a FIFO",
         [](const TempDir& d) {
             ASSERT_EQ(0, ::mkfifo((d / "pipe").c_str(), 0600));
             ASSERT_EQ(0, ::symlink("pipe", (d / "to-pipe").c_str()));
         },
         "to-pipe", false, "which is not a regular file",
         [](const TempDir& d) { EXPECT_TRUE(S_ISFIFO(statOf(d / "pipe").st_mode)); }},
        {"a FIFO", [](const TempDir& d) { ASSERT_EQ(0, ::mkfifo((d / "fifo").c_str(), 0600)); }, "fifo", false,
         "fifo: not a regular file", [](const TempDir& d) { EXPECT_TRUE(S_ISFIFO(statOf(d / "fifo").st_mode)); }},
        {"a dangling link",
         [](const TempDir& d) { ASSERT_EQ(0, ::symlink("gone/nothing", (d / "dangling").c_str())); }, "dangling",
         false, "which does not exist",
         [](const TempDir& d) {
             EXPECT_TRUE(isLink(d / "dangling"));
             EXPECT_NE(0, ::access((d / "gone").c_str(), F_OK));
         }},
        {"a read-only file",
         [](const TempDir& d) {
             d.write("kept", "old");
             ASSERT_EQ(0, ::chmod((d / "kept").c_str(), 0444));
         },
         "kept", false, "kept: the file is read-only",
         [](const TempDir& d) {
             EXPECT_EQ("old", readTextFile(d / "kept"));
             EXPECT_EQ(0444u, modeOf(d / "kept"));
         }},
        {"a hard-linked file",
         [](const TempDir& d) {
             d.write("one", "old");
             ASSERT_EQ(0, ::link((d / "one").c_str(), (d / "two").c_str()));
         },
         "one", true, "",
         [](const TempDir& d) {
             EXPECT_EQ("new", readTextFile(d / "two"));
             EXPECT_EQ(statOf(d / "one").st_ino, statOf(d / "two").st_ino);
             EXPECT_EQ(2u, statOf(d / "one").st_nlink);
         }},
        {"a file of another user",
         [](const TempDir& d) {
             d.write("theirs", "old");
             if (::geteuid() == 0) {
                 ASSERT_EQ(0, ::chown((d / "theirs").c_str(), 65534, 65534));
             }
         },
         "theirs", true, "",
         [](const TempDir& d) {
             EXPECT_EQ("new", readTextFile(d / "theirs"));
             if (::geteuid() == 0) {
                 EXPECT_EQ(65534u, statOf(d / "theirs").st_uid);
                 EXPECT_EQ(65534u, statOf(d / "theirs").st_gid);
             }
         }},
        // Only the group differs: a shared file of the user's own (0664,
        // group "studio") keeps its group.
        {"a file of the user's own with another group",
         [&](const TempDir& d) {
             d.write("shared", "old");
             ASSERT_EQ(0, ::chmod((d / "shared").c_str(), 0664));
             if (otherGroup != ::getegid()) {
                 ASSERT_EQ(0, ::chown((d / "shared").c_str(), ::geteuid(), otherGroup));
             }
         },
         "shared", true, "",
         [&](const TempDir& d) {
             EXPECT_EQ("new", readTextFile(d / "shared"));
             EXPECT_EQ(::geteuid(), statOf(d / "shared").st_uid);
             EXPECT_EQ(otherGroup, statOf(d / "shared").st_gid);
             EXPECT_EQ(0664u, modeOf(d / "shared"));
         }},
        {"a name of 250 bytes", [&](const TempDir& d) { d.write(longName, "old"); }, longName, true, "",
         [&](const TempDir& d) { EXPECT_EQ("new", readTextFile(d / longName)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        c.make(d);
        if (HasFatalFailure())
            return;
        const std::set<std::string> before = folderEntries(d.path());
        std::string error;
        EXPECT_EQ(c.written, writeFileAtomically(d / c.path, "new", error)) << error;
        if (!c.written) {
            EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        }
        c.check(d);
        EXPECT_EQ(before, folderEntries(d.path())) << "nothing left beside";
    }
}

// The temporary name keeps its form while it fits, and stays within the
// system's 255 bytes for any name; another long name with the same start
// does not take it for its own.
TEST(SafeFile, TemporaryNamesStayWithinTheLimit)
{
    TempDir dir;
    std::string accented = std::string(230, 'a');
    for (int i = 0; i < 12; ++i)
        accented += "\xc3\xa9";
    for (const std::string& name : {std::string("p.stavio"), std::string(242, 'q'), std::string(243, 'q'),
                                    std::string(250, 'q'), std::string(255, 'q'), accented.substr(0, 255)}) {
        SCOPED_TRACE(name.size());
        AtomicFile file;
        std::string error;
        ASSERT_TRUE(file.open(dir / name, error)) << error;
        const std::string temp = file.temporaryPath().substr(dir.path().size() + 1);
        EXPECT_LE(temp.size(), 255u);
        EXPECT_TRUE(isTemporaryName(temp, name)) << temp;
        if (name.size() <= 242)
            EXPECT_EQ(0u, temp.find("." + name + ".")) << temp;
        else
            EXPECT_FALSE(isTemporaryName(temp, name.substr(1) + "x")) << temp;
        ASSERT_EQ(1, ::write(file.fd(), "x", 1));
        ASSERT_TRUE(file.commit(error)) << error;
        EXPECT_EQ("x", readTextFile(dir / name));
    }
    // No character is cut in two.
    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir / accented.substr(0, 254), error)) << error;
    const std::string temp = file.temporaryPath().substr(dir.path().size() + 1);
    EXPECT_EQ(std::string::npos, temp.find("\xc3~")) << temp;
}

// The cap is the largest size taken: a file of exactly maxBytes is read
// whole, one byte more is refused.
TEST(SafeFile, TheReadersCapIsTheLargestSizeTaken)
{
    TempDir dir;
    dir.write("cap", std::string(4096, 'c'));
    dir.write("over", std::string(4097, 'o'));
    std::string data, why;
    EXPECT_TRUE(readRegularFile(dir / "cap", 4096, data, why)) << why;
    EXPECT_EQ(std::string(4096, 'c'), data);
    EXPECT_FALSE(readRegularFile(dir / "over", 4096, data, why));
    EXPECT_EQ("larger than 4096 bytes", why);
    EXPECT_TRUE(data.empty());
    dir.write("mib", std::string(1 << 20, 'm'));
    EXPECT_TRUE(readRegularFile(dir / "mib", 1 << 20, data, why)) << why;
    EXPECT_EQ(size_t(1) << 20, data.size());
    EXPECT_FALSE(readRegularFile(dir / "mib", (1 << 20) - 1, data, why));
    EXPECT_FALSE(readRegularFile(dir / "over", 1 << 20 >> 10, data, why));
    EXPECT_EQ("larger than 1024 bytes", why);
    EXPECT_EQ("cannot read " + dir / "over" + ": larger than 1024 bytes", readError(dir / "over", why));
}

// A settings file is used when it is a regular file or not there yet;
// anything else is named without being opened.
TEST(SafeFile, SettingsFilesAreRegularOrAbsent)
{
    TempDir dir;
    dir.write("plain", "x");
    ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0600));
    makeNullNode(dir / "null");
    ASSERT_EQ(0, ::symlink("null", (dir / "to-null").c_str()));
    ASSERT_EQ(0, ::symlink("plain", (dir / "to-plain").c_str()));
    ASSERT_EQ(0, ::symlink("nothing", (dir / "dangling").c_str()));
    struct Case {
        const char* name;
        bool usable;
        std::string why;
    };
    const Case cases[] = {
        {"plain", true, ""},
        {"to-plain", true, ""},
        {"missing", true, ""},
        {"fifo", false, "not a regular file"},
        {"to-null", false, "its link leads to " + dir / "null" + ", which is not a regular file"},
        {"dangling", false, "its link leads to " + dir / "nothing" + ", which does not exist"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(c.usable, regularOrAbsent(dir / c.name, why)) << c.name;
        EXPECT_EQ(c.why, why) << c.name;
    }
}
