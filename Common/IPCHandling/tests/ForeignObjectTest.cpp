// What is found in the hand-over's folder under a hand-over name and is not
// a file of this user's own (only root could put it there; here root plays
// another user) is refused: never opened, written or removed, with a message;
// the hand-over then goes without that object rather than use it. A crash
// mark that cannot be trusted reads "cannot tell", never "no holder", so no
// live holder's mutex is freed for it.
#include "CrashProblemSolver.h"
#include "IpcTestSupport.h"
#include "Peer.h"
#include "Posix/CrashMark.h"
#include "XJEvent.h"
#include "XJMutex.h"
#include "XJNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using ipctest::kOtherUser;
using ipctest::Peer;
using ipctest::SemValue;
using ipctest::semPath;
using ipctest::segmentPath;

namespace {

// A file holding a working semaphore, as a program makes one.
bool writeSemaphore(const std::string& path, unsigned value)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    bool ok = ftruncate(fd, sizeof(sem_t)) == 0;
    void* p = ok ? mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ok = p != MAP_FAILED && sem_init(static_cast<sem_t*>(p), 1, value) == 0;
    if (p != MAP_FAILED)
        munmap(p, sizeof(sem_t));
    close(fd);
    return ok;
}

// A crash mark naming `pid`.
bool writeMark(const std::string& path, int pid, size_t size = 1024)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const int32_t id = pid;
    const bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                    (size < sizeof id || pwrite(fd, &id, sizeof id, 0) == static_cast<ssize_t>(sizeof id));
    close(fd);
    return ok;
}

bool giveTo(const std::string& path, uid_t owner, mode_t mode)
{
    return chown(path.c_str(), owner, owner) == 0 && chmod(path.c_str(), mode) == 0;
}

// What may lie under a name: `plant` makes it at the path, holding a
// semaphore or a crash mark naming `holder`.
struct Planted {
    const char* what;
    bool needsRoot;
    bool ownMark;  // as a crash mark: the user's own, written over by the next holder
    std::function<bool(const std::string& path, bool semaphore, int holder)> plant;
};

bool plantFile(const std::string& path, bool semaphore, int holder)
{
    return semaphore ? writeSemaphore(path, 0) : writeMark(path, holder);
}

const Planted kPlanted[] = {
    {"another user's, open to all", true, false,
     [](const std::string& p, bool s, int h) { return plantFile(p, s, h) && giveTo(p, kOtherUser, 0666); }},
    {"another user's, closed to others", true, false,
     [](const std::string& p, bool s, int h) { return plantFile(p, s, h) && giveTo(p, kOtherUser, 0600); }},
    {"own, but anyone may write", false, false,
     [](const std::string& p, bool s, int h) { return plantFile(p, s, h) && chmod(p.c_str(), 0666) == 0; }},
    {"own, the group may write", false, false,
     [](const std::string& p, bool s, int h) { return plantFile(p, s, h) && chmod(p.c_str(), 0620) == 0; }},
    {"a link to an own file", false, false,
     [](const std::string& p, bool s, int h) {
         return plantFile(p + ".target", s, h) && symlink((p + ".target").c_str(), p.c_str()) == 0;
     }},
    {"a FIFO", false, false, [](const std::string& p, bool, int) { return mkfifo(p.c_str(), 0600) == 0; }},
    {"a folder", false, false, [](const std::string& p, bool, int) { return mkdir(p.c_str(), 0700) == 0; }},
    {"a file too short", false, true,
     [](const std::string& p, bool s, int h) { return writeMark(p, h, s ? sizeof(sem_t) - 1 : 2); }},
};

// What the path holds, to show it was left as it was.
std::string look(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "gone";
    return std::to_string(st.st_ino) + "/" + std::to_string(st.st_uid) + "/" + std::to_string(st.st_mode) + "/" +
           std::to_string(st.st_size);
}

class ForeignObject : public ipctest::HandoverFixture {
protected:
    static bool mayChown() { return geteuid() == 0; }
    void clear(const std::string& path)
    {
        ipctest::RemoveTree(path);
        ipctest::RemoveTree(path + ".target");
    }
};

TEST_F(ForeignObject, ASemaphoreNotTheUsersOwnIsNeverUsed)
{
    const std::string name = XJNames::HandoverMutex();
    const std::string path = semPath(name);
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        clear(path);
        if (p.needsRoot && !mayChown())
            continue;
        ASSERT_TRUE(p.plant(path, true, 0));
        const std::string before = look(path);
        const std::optional<int> value = SemValue(name);

        testing::internal::CaptureStderr();
        CXJMutex mutex, opened;
        EXPECT_EQ(mutex.Create(name.c_str()), 0);
        EXPECT_EQ(mutex.GetMutexImp()->GetHandle(), nullptr);
        EXPECT_EQ(mutex.WaitForSingleObject(0), kXJWaitFailed) << "never reads as taken";
        mutex.Release();
        EXPECT_EQ(opened.Open(name.c_str()), 0);
        CXJEvent event, openedEvent;
        EXPECT_EQ(event.Create(name.c_str(), 0), 0);
        EXPECT_EQ(event.Set(), 0);
        EXPECT_EQ(openedEvent.Open(name.c_str()), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(name), std::string::npos) << said;
        EXPECT_NE(said.find("sem_open() was failed. (err="), std::string::npos) << said;

        EXPECT_EQ(look(path), before) << "left as it was";
        EXPECT_EQ(SemValue(name), value) << "nothing taken or posted";
        clear(path);
    }
}

TEST_F(ForeignObject, OwnSemaphoresAreShared)
{
    const std::string name = XJNames::HandoverMutex();
    CXJMutex a, b;
    ASSERT_EQ(a.Create(name.c_str()), 1);
    EXPECT_EQ(b.Create(name.c_str()), 0);
    EXPECT_NE(b.GetMutexImp()->GetHandle(), nullptr);
    EXPECT_EQ(a.Ownership(0), 1);
    EXPECT_EQ(b.Ownership(0), 0);
    a.Release();
    EXPECT_EQ(b.Ownership(0), 1);
    struct stat st {};
    ASSERT_EQ(lstat(semPath(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ForeignObject, ACrashMarkThatCannotBeTrustedFreesNoLiveHoldersMutex)
{
    const std::string segment = XJNames::CrashMarkSegment();
    const std::string path = segmentPath(segment);
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        ipctest::ResetHandoverNames();
        clear(path);
        if (p.needsRoot && !mayChown())
            continue;
        // Believed, a dead holder in it would free the mutex.
        ASSERT_TRUE(p.plant(path, false, ipctest::DeadPid()));
        const std::string before = look(path);

        testing::internal::CaptureStderr();
        int32_t id = 0;
        EXPECT_EQ(XJCrashMark::Read(segment, &id), XJCrashMark::Recorded::kUnknown) << "cannot tell";
        // This process holds the mutex, as a live holder that lost its mark.
        CXJMutex mutex;
        ASSERT_EQ(mutex.Create(XJNames::HandoverMutex().c_str()), 1);
        ASSERT_EQ(mutex.Ownership(0), 1);
        CCrashProblemSolver solver, waiting;
        solver.Check(&mutex);
        for (int i = 0; i < CCrashProblemSolver::kUnmarkedChecks + 2; ++i)
            waiting.CheckWhileWaiting(&mutex);
        EXPECT_EQ(SemValue(XJNames::HandoverMutex()), 0) << "still held";
        solver.WriteMark();
        if (p.ownMark) {
            EXPECT_EQ(ipctest::RecordedHolder(), getpid()) << "the user's own mark is written over";
            solver.DeleteMark();
            EXPECT_EQ(look(path), "gone");
            testing::internal::GetCapturedStderr();
            continue;
        }
        solver.DeleteMark();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot record the device's holder"), std::string::npos) << said;
        EXPECT_EQ(look(path), before) << "neither written nor removed";
        clear(path);
    }
}

// A socket bound at `path`, left in place when the descriptor closes.
bool plantSocket(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

// What the tool says about an object it cannot use names that object's file
// as it lies in the hand-over's folder, and every path a message of the
// hand-over quotes is there to be looked at.
TEST_F(ForeignObject, TheToolsMessagesNameTheFilesTheyMean)
{
    struct Case {
        const char* what;
        std::string path;
        std::function<bool(const std::string&)> plant;
        std::string said;  // the line, up to the path
    };
    const Case cases[] = {
        {"a socket in the mutex's place", semPath(XJNames::HandoverMutex()), plantSocket,
         "zq640 hand-over: cannot use the semaphore \"" + semPath(XJNames::HandoverMutex()) + "\": "},
        {"a folder in the crash mark's place", segmentPath(XJNames::CrashMarkSegment()),
         [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; },
         "zq640 hand-over: cannot record the device's holder in \"" + segmentPath(XJNames::CrashMarkSegment()) +
             "\": "},
    };
    const std::regex quotedPath("\"(/[^\"]*)\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear(c.path);
        ASSERT_TRUE(c.plant(c.path)) << c.path;
        // The tool's error output as its lines.
        Peer tool("/bin/sh", {"-c", "exec \"$0\" low 2>&1", HANDOVER_TOOL});
        ASSERT_TRUE(tool.started());
        tool.expect(c.said, 30);
        tool.closeInput();
        tool.wait(30);
        bool named = false;
        for (const std::string& line : tool.lines()) {
            named = named || line.compare(0, c.said.size(), c.said) == 0;
            if (line.compare(0, 17, "zq640 hand-over: ") != 0)
                continue;
            for (std::sregex_iterator m(line.begin(), line.end(), quotedPath), end; m != end; ++m) {
                struct stat st {};
                EXPECT_EQ(lstat((*m)[1].str().c_str(), &st), 0) << "no such file: " << line;
            }
        }
        std::string all;
        for (const std::string& line : tool.lines())
            all += line + "\n";
        EXPECT_TRUE(named) << all;
        clear(c.path);
        ipctest::ResetHandoverNames();
    }
}

}  // namespace
