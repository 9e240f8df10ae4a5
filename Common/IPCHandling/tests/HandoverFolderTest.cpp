// The folder of the hand-over's objects: chosen from the user's id alone,
// used only when it is the user's own, mode 0700 and not a link; anything
// else is refused with a message and the hand-over is then not used.
#include "IpcTestSupport.h"
#include "Peer.h"
#include "Posix/HandoverFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ipctest::kOtherUser;
using ipctest::Peer;

namespace {

struct FolderCase {
    const char* what;
    bool needsRoot;
    std::function<bool(const std::string& path)> plant;  // at the folder's path
    const char* said;                                      // "": accepted
};

bool folder(const std::string& path, mode_t mode, uid_t owner)
{
    return mkdir(path.c_str(), 0700) == 0 && chown(path.c_str(), owner, owner) == 0 &&
           chmod(path.c_str(), mode) == 0;
}

// Cases for a user `owner` (the one who uses the folder).
std::vector<FolderCase> folderCases(uid_t owner)
{
    return {
        {"missing: made", false, [](const std::string&) { return true; }, ""},
        {"the user's own, 0700", false, [owner](const std::string& p) { return folder(p, 0700, owner); }, ""},
        {"open to others", false, [owner](const std::string& p) { return folder(p, 0755, owner); },
         "not a folder of this user's own"},
        {"open to the group", false, [owner](const std::string& p) { return folder(p, 0770, owner); },
         "not a folder of this user's own"},
        {"another user's", true, [](const std::string& p) { return folder(p, 0700, kOtherUser); },
         "not a folder of this user's own"},
        {"a link to a folder of the user's own", false,
         [owner](const std::string& p) {
             return folder(p + ".real", 0700, owner) && symlink((p + ".real").c_str(), p.c_str()) == 0;
         },
         "is a symbolic link"},
        {"a file", false,
         [](const std::string& p) {
             const int fd = open(p.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
             return fd >= 0 && close(fd) == 0;
         },
         "is not a folder"},
    };
}

class HandoverFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char made[] = "/tmp/zqtest-folder-XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        parent = made;
    }
    void TearDown() override { ipctest::RemoveTree(parent); }
    std::string parent;
};

TEST_F(HandoverFolder, OnlyAFolderOfTheUsersOwnThatNoOneElseMayEnterIsUsed)
{
    const mode_t saved = umask(0);  // a folder it makes is 0700 whatever the umask
    for (const FolderCase& c : folderCases(geteuid())) {
        SCOPED_TRACE(c.what);
        const std::string path = parent + "/zq640-handover";
        ipctest::RemoveTree(path);
        ipctest::RemoveTree(path + ".real");
        if (c.needsRoot && geteuid() != 0)
            continue;
        ASSERT_TRUE(c.plant(path));
        const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(parentFd, 0);
        std::string why;
        const int fd = XJFolder::OpenPrivate(parentFd, parent, "zq640-handover", true, &why);
        close(parentFd);
        if (*c.said == 0) {
            ASSERT_GE(fd, 0) << why;
            struct stat st {};
            ASSERT_EQ(fstat(fd, &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            close(fd);
        } else {
            EXPECT_LT(fd, 0);
            EXPECT_NE(why.find(path), std::string::npos) << why;
            EXPECT_NE(why.find(c.said), std::string::npos) << why;
        }
    }
    umask(saved);
}

// Two programs of one user whose environments name different folders find
// the same one: the home folder of the user's account in the password
// database (the runtime folder only for an id without an account).
TEST_F(HandoverFolder, IsChosenFromTheUsersIdNotFromTheEnvironment)
{
    std::string expected;
    if (const passwd* pw = getpwuid(geteuid()))
        expected = std::string(pw->pw_dir) + (std::string(pw->pw_dir) == "/" ? "" : "/") + ".zq640-handover";
    else
        expected = "/run/user/" + std::to_string(geteuid()) + "/zq640-handover";
    EXPECT_EQ(XJFolder::Path(), expected);
    for (const std::string& env : {parent + "/a", parent + "/b"}) {
        ASSERT_EQ(mkdir(env.c_str(), 0700), 0);
        Peer peer(IPC_PEER, {}, {"HOME=" + env, "XDG_RUNTIME_DIR=" + env});
        EXPECT_EQ(peer.ask("folder", "folder"), "folder " + expected) << env;
    }
}

// This user's runtime folder in a /run/user of the test's own: a mount
// namespace kept by a holder process, which the programs of the test enter,
// so that the folder can come and go as at a login and a logout without
// touching the system's.
class PrivateRunUser {
public:
    PrivateRunUser()
        : holder_("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c",
                                       "mount -t tmpfs -o mode=0755 tmpfs /run/user && echo ready && exec cat"})
    {
        ready_ = holder_.expect("ready", 5) == "ready";
    }
    bool ready() const { return ready_; }
    std::string runtime() const
    {
        return "/proc/" + std::to_string(holder_.pid()) + "/root/run/user/" + std::to_string(geteuid());
    }
    bool make() const { return mkdir(runtime().c_str(), 0700) == 0 && chmod(runtime().c_str(), 0700) == 0; }
    bool remove() const
    {
        ipctest::RemoveTree(runtime());
        return access(runtime().c_str(), F_OK) != 0;
    }
    // A program of the test's user started in there.
    std::unique_ptr<Peer> start(const std::vector<std::string>& args) const
    {
        std::vector<std::string> all = {"--mount=/proc/" + std::to_string(holder_.pid()) + "/ns/mnt", "--"};
        all.insert(all.end(), args.begin(), args.end());
        return std::make_unique<Peer>("/usr/bin/nsenter", all);
    }

private:
    Peer holder_;
    bool ready_ = false;
};

class HandoverAcrossLogins : public ipctest::HandoverFixture {};

// A program holding the device and one started after this user's runtime
// folder came, went, or went and came back: the second gets the device from
// the first, which gives it up; they never both hold it.
TEST_F(HandoverAcrossLogins, ProgramsStartedOnEitherSideOfTheRuntimeFolderComingOrGoingMeet)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root for a /run/user of the test's own";
    }
    const PrivateRunUser run;
    if (!run.ready()) {
        GTEST_SKIP() << "no mount namespace of the test's own (unshare --mount failed)";
    }
    struct Case {
        const char* what;
        bool thereAtFirst;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"made (a login)", false, [&] { return run.make(); }},
        {"removed (a logout)", true, [&] { return run.remove(); }},
        {"removed and made again (a logout and a login)", true, [&] { return run.remove() && run.make(); }},
    };
    const std::string granted = "low: device granted", givenUp = "low: device given up";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(run.remove());
        if (c.thereAtFirst) {
            ASSERT_TRUE(run.make());
        }
        const auto low = run.start({HANDOVER_TOOL, "low"});
        ASSERT_EQ(low->expect(granted), granted);
        ASSERT_TRUE(c.change());
        {
            const auto high = run.start({HANDOVER_TOOL, "high", "--hold", "500"});
            const std::string answer = high->expect("high: Begin answered");
            EXPECT_EQ(answer.substr(0, 22), "high: Begin answered 0") << answer;
            EXPECT_EQ(low->expect(givenUp), givenUp) << "both programs held the device";
            EXPECT_EQ(high->expect("high: device given back"), "high: device given back");
            EXPECT_EQ(high->wait(), 0);
        }
        EXPECT_EQ(low->expect(granted), granted);
        low->closeInput();
        EXPECT_EQ(low->expect("low: stopped"), "low: stopped");
        EXPECT_EQ(low->wait(), 0);
    }
}

// A program run as a user whose folder another user controls, or is open
// to others or a link, says so and does not use the hand-over.
// The first line a peer said so far that holds part; "" when none.
std::string saidOf(const Peer& peer, const std::string& part)
{
    for (const std::string& line : peer.lines())
        if (line.find(part) != std::string::npos)
            return line;
    return std::string();
}

TEST_F(HandoverFolder, AProgramRefusesAFolderItCannotTrustWithAMessage)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a program as another user";
    const ipctest::TestUser user(4, true);
    ASSERT_TRUE(user.ready());
    const ipctest::ProgramCopy tool(HANDOVER_TOOL);
    ASSERT_FALSE(tool.path().empty());
    for (const FolderCase& c : folderCases(user.id())) {
        SCOPED_TRACE(c.what);
        const std::string path = user.handoverFolder();
        ipctest::RemoveTree(path);
        ipctest::RemoveTree(path + ".real");
        ASSERT_TRUE(c.plant(path));
        auto args = user.asUser("/bin/sh");
        args.insert(args.end(), {"-c", "exec \"$0\" low 2>&1", tool.path()});
        Peer low("/usr/bin/setpriv", args);
        if (*c.said == 0) {
            EXPECT_EQ(low.expect("low: device granted"), "low: device granted");
            low.closeInput();
            EXPECT_EQ(low.wait(), 0);
            struct stat st {};
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, user.id());
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            continue;
        }
        const std::string said = low.expect("zq640 hand-over:");
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(low.expect("low: the hand-over cannot be used"), "");
        EXPECT_EQ(low.wait(), 1);
        EXPECT_EQ(saidOf(low, "sem_open"), "") << "the refusal is said once";
    }
    // Without a runtime folder of its own and without a home folder, a
    // user's program has no folder, whatever its environment says.
    ipctest::RemoveTree(user.handoverFolder());
    ASSERT_EQ(chmod(user.runtime().c_str(), 0755), 0);
    auto args = user.asUser("/bin/sh");
    args.insert(args.end(), {"-c", "exec \"$0\" high 2>&1", tool.path()});
    Peer high("/usr/bin/setpriv", args, {"HOME=" + parent, "XDG_RUNTIME_DIR=" + parent});
    const std::string said = high.expect("zq640 hand-over:");
    EXPECT_NE(said.find("no folder for the hand-over"), std::string::npos) << said;
    EXPECT_NE(high.expect("high: the hand-over cannot be used"), "");
    EXPECT_EQ(high.wait(), 1);
    EXPECT_EQ(saidOf(high, "sem_open"), "") << "the refusal is said once";
    struct stat st {};
    EXPECT_NE(lstat(user.handoverFolder().c_str(), &st), 0) << "nothing made in a runtime folder open to others";
}

}  // namespace

// A temporary whose process ended (killed, or out of memory, between making
// and renaming it) goes when the next one of its object is made; one of a
// running process, another object's, and another object's of a longer name
// stay.
TEST_F(HandoverFolder, ATemporaryOfAnEndedProcessGoesWithTheNextOfItsObject)
{
    const int dir = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string ended = std::to_string(child), running = std::to_string(getppid());
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {".new-sem.x-" + ended + "-123", false},
        {".new-sem.x-" + running + "-123", true},
        {".new-sem.y-" + ended + "-123", true},
        {".new-sem.x-9-" + ended + "-123", true},
    };
    for (const auto& c : cases) {
        const int fd = openat(dir, c.name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << c.name;
        close(fd);
    }
    std::string made;
    const int fd = XJFolder::MakeTemporary(dir, "sem.x", &made);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st {};
    EXPECT_EQ(fstatat(dir, made.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << made;
    for (const auto& c : cases)
        EXPECT_EQ(fstatat(dir, c.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0, c.stays) << c.name;
    close(dir);
}
