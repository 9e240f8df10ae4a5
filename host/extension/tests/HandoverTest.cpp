// The hand-over against a real low side (the application's side, run as
// `zq640-handover low`): the extension takes the interface from it, and it
// gets the interface back when the extension terminates or its host
// process dies.
#include "ExtensionFixture.h"
#include "UsbBulk.h"
#include "XJNames.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace exttest {

namespace {

// A program with its output collected; killed at the end if still running.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv)
    {
        int out[2];
        int in[2];
        if (pipe(out) != 0 || pipe(in) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(in[1]);
            execProgram(argv);
        }
        close(out[1]);
        close(in[0]);
        input = in[1];
        reader = std::thread([this, fd = out[0]] {
            char buf[512];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0) {
                std::lock_guard<std::mutex> g(m);
                text.append(buf, size_t(n));
            }
            close(fd);
        });
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (input >= 0)
            close(input);
        if (reader.joinable())
            reader.join();
    }
    std::string output()
    {
        std::lock_guard<std::mutex> g(m);
        return text;
    }
    size_t count(const std::string& line)
    {
        const std::string t = output();
        size_t n = 0;
        for (size_t at = t.find(line); at != std::string::npos; at = t.find(line, at + 1))
            ++n;
        return n;
    }
    bool waitFor(const std::string& line, size_t times = 1, int timeoutMs = 15000)
    {
        return devsim::waitUntil([&] { return count(line) >= times; }, timeoutMs);
    }
    void kill()
    {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // SIGTERM, then its exit status once it ended within timeoutMs; -1 when
    // it did not end (it is killed then) or was ended by a signal.
    int terminate(int timeoutMs)
    {
        ::kill(pid, SIGTERM);
        int status = 0;
        const bool ended = devsim::waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
        if (!ended) {
            kill();
            return -1;
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    int input = -1;
    std::thread reader;
    std::mutex m;
    std::string text;
};

std::string bin(const char* name)
{
    return stageDir() + "/bin/" + name;
}

} // namespace

TEST_F(ExtensionTest, TakesTheInterfaceFromTheLowSideAndGivesItBackAtTerminate)
{
    startDevice();
    Child low({bin("zq640-handover"), "low"});
    ASSERT_TRUE(low.waitFor("low: device granted")) << low.output();

    start();
    EXPECT_TRUE(service->isClaimed());
    ASSERT_NE(device(), nullptr);
    EXPECT_TRUE(device()->IsOpenPort());
    EXPECT_TRUE(low.waitFor("low: device given up")) << low.output();  // the port is in use

    // At terminate already, before the host lets the module go.
    ASSERT_EQ(service->terminate(), resultOk);
    EXPECT_TRUE(low.waitFor("low: device granted", 2)) << low.output();
}

TEST_F(ExtensionTest, TheLowSideGetsTheInterfaceBackWhenTheHostProcessDies)
{
    startDevice();
    Child low({bin("zq640-handover"), "low"});
    ASSERT_TRUE(low.waitFor("low: device granted")) << low.output();

    // The staged host with only the extension, its driver selected.
    const std::string modules = dir.file("modules");
    ASSERT_EQ(::mkdir(modules.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(stagedExtensionPath().c_str(), (modules + "/zq640_extension.bundle").c_str()), 0);
    {
        std::ofstream script(dir.file("claim.txt"));
        script << "select-audio-device \"Ostrel ZQ640\"\nidle 5\n";
    }
    Child hostProcess({bin("stavio-host"), "--modules", modules, "--headless", "--stay", "--version", "Stavio 6.0.2", "--pool",
                       dir.file("host-pool.txt"), "--script", dir.file("claim.txt")});
    ASSERT_TRUE(low.waitFor("low: device given up")) << low.output() << hostProcess.output();

    hostProcess.kill();
    EXPECT_TRUE(low.waitFor("low: device granted", 2)) << low.output();
}

// Another local user planted every name the hand-over's objects once had in
// /dev/shm, plain and with a key (here: root made them and gave them away),
// and the application's side runs with other runtime and home folders in
// its environment than the extension's host. They still meet in the user's
// own folder, the extension reaches the device, and the planted objects
// stay as they were.
TEST_F(ExtensionTest, TakesTheInterfaceWhateverAnotherUserPlantedAndWhateverTheEnvironment)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give an object to another user";
    const uid_t other = 65534;
    const std::string user = ".u" + std::to_string(geteuid());
    std::vector<std::string> planted;
    const std::string key = ".0123456789abcdef0123456789abcdef";
    for (const std::string& name : {XJNames::HandoverMutex(), XJNames::HandoverEvent()}) {
        for (const std::string& form : {name + user, name + user + key}) {
            sem_unlink(form.c_str());
            sem_t* s = sem_open(form.c_str(), O_CREAT | O_EXCL, 0600, 0);
            ASSERT_NE(s, SEM_FAILED) << form;
            sem_close(s);
            const std::string path = "/dev/shm/sem." + form;
            ASSERT_EQ(::chown(path.c_str(), other, other), 0) << path;
            ASSERT_EQ(::chmod(path.c_str(), 0666), 0) << path;
            planted.push_back(path);
        }
    }
    for (const std::string& form : {XJNames::CrashMarkSegment() + user, XJNames::CrashMarkSegment() + user + key}) {
        shm_unlink(form.c_str());
        const int fd = shm_open(form.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 1024), 0);
        ASSERT_EQ(::fchown(fd, other, other), 0);
        ASSERT_EQ(::fchmod(fd, 0666), 0);
        ::close(fd);
        planted.push_back("/dev/shm" + form);
    }
    std::vector<struct stat> before(planted.size());
    for (size_t i = 0; i < planted.size(); ++i)
        ASSERT_EQ(::lstat(planted[i].c_str(), &before[i]), 0);

    // The low side's environment names folders of the user's own but not
    // the ones this process has.
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", elsewhere.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", elsewhere.c_str(), 1);
    startDevice();
    Child low({bin("zq640-handover"), "low"});
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(low.waitFor("low: device granted")) << low.output();
    start();
    EXPECT_TRUE(service->isClaimed());
    ASSERT_NE(device(), nullptr);
    EXPECT_TRUE(device()->IsOpenPort());
    EXPECT_TRUE(low.waitFor("low: device given up")) << low.output();
    ASSERT_EQ(service->terminate(), resultOk);
    EXPECT_TRUE(low.waitFor("low: device granted", 2)) << low.output();

    for (size_t i = 0; i < planted.size(); ++i) {
        struct stat st {};
        EXPECT_EQ(::lstat(planted[i].c_str(), &st), 0) << planted[i] << " is left alone";
        EXPECT_EQ(st.st_ino, before[i].st_ino) << planted[i];
        EXPECT_EQ(st.st_uid, other) << planted[i];
        EXPECT_EQ(st.st_ctim.tv_nsec, before[i].st_ctim.tv_nsec) << planted[i] << " unchanged";
        ::unlink(planted[i].c_str());
    }
}

} // namespace exttest

namespace exttest {

// A FIFO as a bundle's manifest in each folder the host loads bundles from
// (its modules, its plug-ins, the system's extensions where the driver's
// plug-in lies): nobody writes to it, so opening it would wait for ever.
// The host says what it refused, runs, and ends on SIGTERM.
TEST_F(ExtensionTest, AFifoInAPlugInFolderIsRefusedAndTheHostStillEndsOnSigterm)
{
    const struct {
        const char* what;
        std::string fifoBundle;  // below the test's folder
        std::vector<std::string> args;
        std::string env;
    } cases[] = {
        {"--modules", "modules/Fifo.bundle", {}, ""},
        {"--plugins", "plugins/Fifo.bundle", {"--plugins", dir.file("plugins")}, ""},
        {"ZQ640_EXTENSIONS_DIR", std::string("extensions/") + kUsbBulkPlugInPath, {},
         "ZQ640_EXTENSIONS_DIR=" + dir.file("extensions")},
    };
    const std::string modules = dir.file("modules");
    ASSERT_EQ(::mkdir(modules.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(stagedExtensionPath().c_str(), (modules + "/zq640_extension.bundle").c_str()), 0);
    {
        std::ofstream script(dir.file("script.txt"));
        script << "select-audio-device \"Ostrel ZQ640\"\nidle 5\n";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bundle = dir.file(c.fifoBundle);
        ASSERT_EQ(std::system(("mkdir -p '" + bundle + "/Contents'").c_str()), 0);
        ASSERT_EQ(::mkfifo((bundle + "/Contents/Info").c_str(), 0600), 0);
        // A project kept on SIGTERM goes to the documents folder of the test's home.
        std::vector<std::string> argv = {"/usr/bin/env", "STAVIO_VERBOSE=1", "HOME=" + dir.path,
                                         "XDG_CONFIG_HOME=" + dir.file("config"), "XDG_DATA_HOME=" + dir.file("data")};
        if (!c.env.empty())
            argv.push_back(c.env);
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            argv.push_back(std::string("ASAN_OPTIONS=") + asan);
        for (const std::string& a : {bin("stavio-host"), std::string("--modules"), modules, std::string("--headless"),
                                     std::string("--stay"), std::string("--pool"), dir.file("host-pool.txt"),
                                     std::string("--script"), dir.file("script.txt")})
            argv.push_back(a);
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Child host(argv);
        const std::string name = bundle.substr(bundle.rfind('/') + 1);
        EXPECT_TRUE(host.waitFor(name + ": Contents/Info: not a regular file")) << host.output();
        ASSERT_TRUE(host.waitFor("stavio-host: script: idle 5")) << host.output();
        // A bound for a sanitized program's exit on a loaded machine (its
        // leak check included); a host held up by the FIFO never ends.
        EXPECT_EQ(host.terminate(60000), 0) << host.output();
        ::unlink((bundle + "/Contents/Info").c_str());
    }
}

} // namespace exttest
