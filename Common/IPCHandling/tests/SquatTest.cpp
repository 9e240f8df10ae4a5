// Another local user plants hand-over names wherever any user may write
// (here root makes them and gives them to another uid): in /dev/shm the
// names the hand-over's objects once had there, plain and with a key, and
// folders in /tmp. The user's two sides, the application's and
// the DAW-host extension's, started with different runtime and home
// folders in their environment, still meet: only one holds the device at a
// time, they take turns, and the device comes back at once from a holder
// killed with it. The planted objects stay as they were.
#include "IpcTestSupport.h"
#include "Peer.h"
#include "XJNames.h"
#include "ZQ640Device.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

using ipctest::kOtherUser;
using ipctest::Peer;
using ipctest::Stopwatch;

namespace {

const char kGranted[] = "low: device granted";
const char kGivenUp[] = "low: device given up";

struct PlantedFile {
    std::string path;
    std::string look;  // inode, owner, mode and size when planted
};

std::string look(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "gone";
    return std::to_string(st.st_ino) + "/" + std::to_string(st.st_uid) + "/" + std::to_string(st.st_mode) + "/" +
           std::to_string(st.st_size);
}

class Squatted : public ipctest::HandoverFixture {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to give an object to another user";
        // Every object as the user's programs once named it in /dev/shm,
        // plain and with a key, with the test's suffix so runs stay apart.
        const std::string user = ".u" + std::to_string(geteuid());
        const std::string prefix = ZQ640Device::kMakerPrefix;
        for (const std::string tail : {".zq640.async", ".zq640.event", ".zq640.asyncevt", ".zq640.shmutx"}) {
            for (const std::string key : {"", ".0123456789abcdef0123456789abcdef"}) {
                const std::string name = prefix + tail + user + ipctest::Suffix() + key;
                sem_t* s = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0);  // never free
                ASSERT_NE(s, SEM_FAILED) << name;
                sem_close(s);
                plant("/dev/shm/sem." + name, 0666);
            }
        }
        // A crash mark naming a dead holder: believed, it would free the mutex.
        const int32_t dead = ipctest::DeadPid();
        for (const std::string key : {"", ".0123456789abcdef0123456789abcdef"}) {
            const std::string path = "/dev/shm/" + prefix + ".zq640.pid_sh" + user + ipctest::Suffix() + key;
            const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0) << path;
            ASSERT_EQ(ftruncate(fd, 1024), 0);
            ASSERT_EQ(pwrite(fd, &dead, sizeof dead, 0), static_cast<ssize_t>(sizeof dead));
            close(fd);
            plant(path, 0666);
        }
        // Each side's environment names other folders: one of the user's
        // own, and one in /tmp that the other user made, open to all, with
        // the hand-over's folder names in it.
        for (std::string* folder : {&envA, &envB}) {
            char made[] = "/tmp/zqtest-env-XXXXXX";
            ASSERT_NE(mkdtemp(made), nullptr);
            *folder = made;
        }
        for (const char* leaf : {"/zq640-handover", "/.zq640-handover"}) {
            const std::string path = envB + leaf;
            ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
            plant(path, 0777);
        }
        plant(envB, 0777);
    }
    void TearDown() override
    {
        for (const PlantedFile& p : planted)
            ipctest::RemoveTree(p.path);
        for (const std::string& folder : {envA, envB})
            if (!folder.empty())
                ipctest::RemoveTree(folder);
    }

    void plant(const std::string& path, mode_t mode)
    {
        ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
        planted.push_back({path, look(path)});
    }

    static std::vector<std::string> env(const std::string& folder)
    {
        return {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder};
    }

    void expectThePlantedObjectsUntouched()
    {
        for (const PlantedFile& p : planted)
            EXPECT_EQ(look(p.path), p.look) << p.path;
    }

    std::vector<PlantedFile> planted;
    std::string envA, envB;
};

TEST_F(Squatted, BothSidesMeetWhateverTheirEnvironmentAndGetTheDeviceBackFromAKilledHolder)
{
    Peer low(HANDOVER_TOOL, {"low"}, env(envA));
    ASSERT_EQ(low.expect(kGranted), kGranted);
    {
        Peer high(HANDOVER_TOOL, {"high", "--hold", "500"}, env(envB));
        const std::string answer = high.expect("high: Begin answered");
        EXPECT_EQ(answer.substr(0, 22), "high: Begin answered 0") << answer;
        EXPECT_EQ(low.expect(kGivenUp), kGivenUp) << "both sides held the device";
        EXPECT_EQ(high.expect("high: device given back"), "high: device given back");
        EXPECT_EQ(high.wait(), 0);
    }
    EXPECT_EQ(low.expect(kGranted), kGranted);

    // While one program holds the device no other gets it, whatever its
    // environment.
    Peer killed(HANDOVER_TOOL, {"high", "--hold", "60000"}, env(envB));
    ASSERT_EQ(killed.expect("high: device taken over"), "high: device taken over");
    ASSERT_EQ(low.expect(kGivenUp), kGivenUp);
    {
        Peer second(HANDOVER_TOOL, {"high", "--hold", "0"}, env(envA));
        const std::string answer = second.expect("high: Begin answered", 10);
        EXPECT_EQ(answer.substr(0, 22), "high: Begin answered 1") << answer;
        EXPECT_EQ(second.wait(), 1);
    }

    // The holder killed: the device is back with the low side at once.
    killed.kill(SIGKILL);
    const Stopwatch w;
    EXPECT_EQ(low.expect(kGranted, 10), kGranted);
    EXPECT_LT(w.seconds(), 3.0);

    low.closeInput();
    EXPECT_EQ(low.expect("low: stopped"), "low: stopped");
    EXPECT_EQ(low.wait(), 0);
    EXPECT_EQ(ipctest::SemValue(XJNames::HandoverMutex()), 1) << "free again";
    expectThePlantedObjectsUntouched();
}

}  // namespace
