// The hand-over with the real mixer application: the staged mixDeck ZQ640
// runs on an Xvfb display of the test's own with a simulated ZQ640; the
// extension, loaded by the stand-in host from the stage, takes the device
// from it, works with it and gives it back. The application shows that the
// port is in use while the extension has it and takes the device again
// when the extension terminates or its host process dies.
#include "DevSimProcess.h"
#include "TrafficBudget.h"
#include "ExtensionTestSupport.h"
#include "ItemIds.h"
#include "StavioHost.h"
#include "TestDirs.h"
#include "ZQ640Device.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using exttest::stageDir;

const int kIpcSuffixSet = exttest::useOwnHandoverNames("exte2e");

const char* const kAppTitle = "mixDeck ZQ640";

// The staged application; ZQ640_APP_DIR names another staged copy.
std::string appProgram()
{
    const char* s = std::getenv("ZQ640_APP_DIR");
    return (s && *s ? std::string(s) : stageDir() + "/mixDeck ZQ640.app") + "/mixDeck ZQ640";
}

// The sanitizer options this test runs with, for the programs it starts.
std::string asanOptions()
{
    const char* s = std::getenv("ASAN_OPTIONS");
    return s ? s : "";
}

std::string sourceFile(const std::string& relative)
{
    const char* s = std::getenv("ZQ640_SOURCE_DIR");
    return std::string(s ? s : ".") + "/" + relative;
}

// A program of the stage with extra environment; its output goes to a file.
// Killed at the end when still running.
class Program {
public:
    Program(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log)
        : log_(log)
    {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, STDOUT_FILENO);
                dup2(fd, STDERR_FILENO);
            }
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            exttest::execProgram(argv);
        }
    }
    ~Program() { kill(SIGKILL); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    // Ends it with sig and reaps it (a polite signal gets 15 s, then
    // SIGKILL): its wait status, -1 when it had to be killed or was not
    // running.
    int kill(int sig)
    {
        if (pid_ <= 0)
            return -1;
        ::kill(pid_, sig);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        int status = -1;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return status;
    }
    std::string output() const
    {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    pid_t pid_ = -1;
    std::string log_;
};

// An Xvfb of the test's own and the top-level windows on it.
class Display {
public:
    Display()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
                   "-ac", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it takes clients.
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            text.append(buf, size_t(n));
        }
        close(fds[0]);
        if (text.find('\n') == std::string::npos)
            return;
        name_ = ":" + std::to_string(std::atoi(text.c_str()));
        display_ = XOpenDisplay(name_.c_str());
        // A window may close between listing and asking about it; Xlib's
        // default handler would end the test process, leaving its children.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~Display()
    {
        if (display_)
            XCloseDisplay(display_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }

    // Viewable top-level windows named title.
    int countWindows(const char* title) const
    {
        ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned int n = 0;
        int found = 0;
        XSync(display_, False);
        if (!XQueryTree(display_, root, &root, &parent, &children, &n))
            return 0;
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                found += std::strcmp(name, title) == 0 ? 1 : 0;
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

private:
    pid_t pid_ = -1;
    ::Display* display_ = nullptr;
    std::string name_;
};

class HandoverEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        sim.reset(new devsim::DevSimProcess);
        ASSERT_TRUE(sim->running()) << sim->output();
        setenv("XDG_CONFIG_HOME", (dir / "host-config").c_str(), 1);
        ::mkdir((dir / "host-config").c_str(), 0755);
        // The staged extension alone in the host's module folder.
        ::mkdir((dir / "modules").c_str(), 0755);
        ASSERT_EQ(::symlink(exttest::stagedExtensionPath().c_str(),
                            (dir / "modules/zq640_extension.bundle").c_str()),
                  0);
    }

    // The staged application on the display, as a user starts it; true
    // once its window shows and it holds the device.
    bool startApplication()
    {
        if (::access(appProgram().c_str(), X_OK) != 0) {
            ADD_FAILURE() << "no staged application at " << appProgram();
            return false;
        }
        const std::string home = dir / "home";
        ::mkdir(home.c_str(), 0700);
        app.reset(new Program({appProgram()},
                              {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                               "XDG_DATA_HOME=" + home + "/.local/share", "XDG_RUNTIME_DIR=" + home,
                               "DISPLAY=" + x.name(), "QT_QPA_PLATFORM=xcb",
                               // Leaks checked, but not those of Qt and fontconfig.
                               "ASAN_OPTIONS=" + asanOptions(),
                               "LSAN_OPTIONS=suppressions=" + sourceFile("Editor/Editor/tests/lsan.supp"),
                               // No session bus: none is needed, and libdbus would launch
                               // one on the display (Qt's bus thread holds its buffers at exit).
                               "DBUS_SESSION_BUS_ADDRESS=disabled:"},
                              dir / "app.log"));
        if (!app->started())
            return false;
        if (!devsim::waitUntil([&] { return x.countWindows(kAppTitle) >= 1; }, 60000))
            return false;
        appHolder = holder();
        return devsim::waitUntil(
            [&] {
                appHolder = holder();
                return appHolder != "none";
            },
            30000);
    }

    std::string holder() const
    {
        const auto s = sim->status();
        const auto it = s.find("holder");
        return it == s.end() ? std::string() : it->second;
    }

    // The application's "Cannot use USB port" box is a second window of
    // its title; it goes when the device comes back.
    int appWindows() const { return x.countWindows(kAppTitle); }

    // The device goes to a client other than the extension (the
    // application), and the application drops its message.
    void expectTheApplicationTakesTheDeviceBack(const std::string& extensionHolder)
    {
        EXPECT_TRUE(devsim::waitUntil(
            [&] {
                const std::string h = holder();
                return h != "none" && h != extensionHolder;
            },
            30000))
            << sim->text("log");
        EXPECT_TRUE(devsim::waitUntil([&] { return appWindows() == 1; }, 30000)) << app->output();
    }

    // Host idle calls (the host's 20 ms tick) until cond() holds.
    bool idleUntil(const std::function<bool()>& cond, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            host->pumpIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The device's traffic settles after an action, the host idling
    // meanwhile when there is one.
    ::testing::AssertionResult trafficSettles()
    {
        return devsim::trafficSettles(*sim, 6000, [this](int ms) {
            if (host)
                host->pumpIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
    }

    // stavio-host without windows, its extension claiming the device: it
    // holds it (extensionHolder) and the application says so in a second
    // window.
    void startClaimingHost(std::unique_ptr<Program>& stavio, std::string& extensionHolder)
    {
        {
            std::ofstream script(dir / "claim.txt");
            script << "select-audio-device \"Ostrel ZQ640\"\nidle 5\n";
        }
        stavio = std::make_unique<Program>(
            std::vector<std::string>{stageDir() + "/bin/stavio-host", "--modules", dir / "modules", "--headless",
                                     "--stay", "--version", "Stavio 6.0.2", "--pool", dir / "host-pool.txt",
                                     "--script", dir / "claim.txt"},
            std::vector<std::string>{}, dir / "stavio.log");
        ASSERT_TRUE(devsim::waitUntil(
            [&] {
                extensionHolder = holder();
                return extensionHolder != "none" && extensionHolder != appHolder;
            },
            30000))
            << stavio->output() << sim->text("log");
        EXPECT_TRUE(devsim::waitUntil([&] { return appWindows() == 2; }, 30000)) << app->output();
    }

    void TearDown() override
    {
        if (host) {
            host->shutdown();
            host->release();
        }
        if (app) {
            // It quits on SIGTERM with status 0: a crash, or a leak found at
            // its exit, fails the test.
            const int status = app->kill(SIGTERM);
            EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the application did not quit cleanly on SIGTERM (wait status " << status << ")\n"
                << app->output();
            EXPECT_EQ(app->output().find("LeakSanitizer"), std::string::npos) << app->output();
        }
        app.reset();
        sim.reset();
    }

    TempDir dir;
    Display x;
    std::unique_ptr<devsim::DevSimProcess> sim;
    std::unique_ptr<Program> app;
    std::string appHolder;
    stavio::StavioHost* host = nullptr;
};

TEST_F(HandoverEndToEnd, TheExtensionTakesTheDeviceFromTheApplicationAndGivesItBackAtTerminate)
{
    ASSERT_TRUE(startApplication()) << (app ? app->output() : std::string());
    EXPECT_TRUE(trafficSettles()) << "after the application's start";
    ASSERT_EQ(appWindows(), 1);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(ChHpfFreq) + " 5 4").ok);

    stavio::HostOptions options;
    options.poolPath = dir / "pool.txt";
    options.version = "Stavio 6.0.2";
    host = new stavio::StavioHost(options);
    host->getAudioDevices()->select("Ostrel ZQ640");
    ASSERT_TRUE(host->getModuleLoader().loadModules(dir / "modules"));
    ASSERT_EQ(host->getModuleLoader().countServices(), 1u);

    // The extension holds the port now: another client of the device.
    std::string extensionHolder;
    ASSERT_TRUE(idleUntil(
        [&] {
            extensionHolder = holder();
            return extensionHolder != "none" && extensionHolder != appHolder;
        },
        20000))
        << sim->text("log");
    // It works with the device: once the device's data is in, the new
    // project's defaults reach it (80 Hz high-pass on every input).
    EXPECT_TRUE(idleUntil([&] { return sim->get(ChHpfFreq, 5) == 2; }, 30000)) << sim->text("log");
    EXPECT_TRUE(trafficSettles()) << "after the hand-over to the extension";
    // The application tells the user that the port is in use (after 4 s).
    EXPECT_TRUE(idleUntil([&] { return appWindows() == 2; }, 30000)) << app->output();
    EXPECT_EQ(holder(), extensionHolder);

    // At terminate the device goes back; the application takes it and
    // drops its message.
    host->shutdown();
    host->release();
    host = nullptr;
    expectTheApplicationTakesTheDeviceBack(extensionHolder);
    EXPECT_TRUE(trafficSettles()) << "after the hand-over back";
}

TEST_F(HandoverEndToEnd, TheApplicationGetsTheDeviceBackWhenTheHostProcessDies)
{
    ASSERT_TRUE(startApplication()) << (app ? app->output() : std::string());
    EXPECT_TRUE(trafficSettles()) << "after the application's start";
    std::unique_ptr<Program> stavio;
    std::string extensionHolder;
    ASSERT_NO_FATAL_FAILURE(startClaimingHost(stavio, extensionHolder));
    EXPECT_TRUE(trafficSettles()) << "after the hand-over to the extension";

    stavio->kill(SIGKILL);
    expectTheApplicationTakesTheDeviceBack(extensionHolder);
    EXPECT_TRUE(trafficSettles()) << "after the hand-over back";
}

// Another local user planted every name the hand-over's objects once had in
// /dev/shm, plain and with a key, open to all (here root makes them and
// gives them away). The application (its own runtime and home folders in
// its environment) and the host's extension still meet; when the host
// process dies holding the device, the application has it back at once,
// and the planted objects stay as they were.
TEST_F(HandoverEndToEnd, TheApplicationGetsTheDeviceBackAtOnceWhateverAnotherUserPlanted)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give an object to another user";
    const std::string suffix = std::getenv("ZQ640_IPC_SUFFIX") ? std::getenv("ZQ640_IPC_SUFFIX") : "";
    const std::string user = ".u" + std::to_string(geteuid());
    const std::string key = ".0123456789abcdef0123456789abcdef";
    std::vector<std::string> planted;
    const std::string prefix = ZQ640Device::kMakerPrefix;
    for (const std::string& name : {"sem." + prefix + ".zq640.async", "sem." + prefix + ".zq640.event",
                                    "sem." + prefix + ".zq640.asyncevt", "sem." + prefix + ".zq640.shmutx",
                                    prefix + ".zq640.pid_sh"}) {
        for (const std::string& form : {std::string(), key}) {
            const std::string path = "/dev/shm/" + name + user + suffix + form;
            ::unlink(path.c_str());
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
            ASSERT_GE(fd, 0) << path;
            ASSERT_EQ(::ftruncate(fd, 1024), 0);
            ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
            ASSERT_EQ(::fchmod(fd, 0666), 0);
            ::close(fd);
            planted.push_back(path);
        }
    }
    ASSERT_TRUE(startApplication()) << (app ? app->output() : std::string());
    std::unique_ptr<Program> stavio;
    std::string extensionHolder;
    ASSERT_NO_FATAL_FAILURE(startClaimingHost(stavio, extensionHolder));

    stavio->kill(SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    EXPECT_TRUE(devsim::waitUntil(
        [&] {
            const std::string h = holder();
            return h != "none" && h != extensionHolder;
        },
        30000))
        << sim->text("log");
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(5)) << "the device came back late";
    expectTheApplicationTakesTheDeviceBack(extensionHolder);
    EXPECT_TRUE(trafficSettles()) << "after the hand-over back";
    EXPECT_EQ(app->output().find("cannot record the device's holder"), std::string::npos) << app->output();

    for (const std::string& path : planted) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path << " is left alone";
        EXPECT_EQ(st.st_uid, 65534u) << path;
        ::unlink(path.c_str());
    }
}

} // namespace
