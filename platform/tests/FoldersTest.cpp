#include "ErrorOutputToFile.h"
#include "Folders.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include <csignal>
#include <fstream>
#include <sstream>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(Folders, KernelExtensionsFolderFollowsTheSettingAndIsNeverCreated)
{
    TempDir dir;
    std::string path;
    {
        ScopedEnv e("ZQ640_EXTENSIONS_DIR", dir.path());
        EXPECT_EQ(FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, true, path), noErr);
        EXPECT_EQ(path, dir.path());
    }
    {
        ScopedEnv e("ZQ640_EXTENSIONS_DIR", dir / "missing");
        path = "unchanged";
        EXPECT_EQ(FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, true, path), fnfErr);
        EXPECT_EQ(path, "unchanged");
        EXPECT_NE(access((dir / "missing").c_str(), F_OK), 0);
    }
    {
        // Unset: the stage's Extensions folder.
        ScopedEnv e("ZQ640_EXTENSIONS_DIR", "");
        ScopedEnv s("ZQ640_STAGE_DIR", dir.path());
        dir.write("Extensions/.keep", "");
        EXPECT_EQ(FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, false, path), noErr);
        EXPECT_EQ(path, dir / "Extensions");
    }
}

TEST(Folders, UserFoldersAreCreatedOnlyWhenAsked)
{
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data/share");
    std::string path;
    EXPECT_EQ(FSFindFolder(kUserDomain, kApplicationSupportFolderType, false, path), fnfErr);
    EXPECT_EQ(FSFindFolder(kUserDomain, kApplicationSupportFolderType, true, path), noErr);
    EXPECT_EQ(path, dir / "data/share");
    EXPECT_EQ(access(path.c_str(), F_OK), 0);

    ScopedEnv home("HOME", dir.path());
    ScopedEnv docs("XDG_DOCUMENTS_DIR", "");
    EXPECT_EQ(FSFindFolder(kUserDomain, kDocumentsFolderType, false, path), noErr);
    EXPECT_EQ(path, dir.path());
    EXPECT_EQ(FSFindFolder(kUserDomain, 0x12345678, true, path), fnfErr);
}

TEST(Launching, OpenerReceivesTheTextAsOneArgument)
{
    TempDir dir;
    dir.write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> \"$(dirname \"$0\")/calls\"\n", true);
    ScopedEnv e("ZQ640_OPENER", dir / "opener.sh");
    const std::string hostile = "https://example.invalid/a b;touch " + (dir / "pwned") + "|$(id)";
    EXPECT_EQ(LSOpenURL(hostile), noErr);
    EXPECT_EQ(readTextFile(dir / "calls"), "1:" + hostile + "\n");
    EXPECT_NE(access((dir / "pwned").c_str(), F_OK), 0);
}

TEST(Launching, FailuresAreReported)
{
    TempDir dir;
    dir.write("fails.sh", "#!/bin/sh\nexit 3\n", true);
    {
        ScopedEnv e("ZQ640_OPENER", dir / "fails.sh");
        EXPECT_EQ(LSOpenURL("file:///nothing"), kLSApplicationNotFoundErr);
    }
    {
        // An opener that is not installed is told apart from one that failed.
        ScopedEnv e("ZQ640_OPENER", dir / "no-such-opener");
        EXPECT_EQ(LSOpenerProgram(), dir / "no-such-opener");
        EXPECT_EQ(LSOpenURL("file:///nothing"), kLSLaunchFailedErr);
    }
    {
        ScopedEnv e("ZQ640_OPENER", "");
        EXPECT_EQ(LSOpenerProgram(), "xdg-open");
    }
    EXPECT_EQ(LSOpenDocument(dir / "missing.pdf"), fnfErr);
    EXPECT_EQ(ZQLaunchProgram(dir / "no-such-program", {}, true), kLSLaunchFailedErr);
    EXPECT_EQ(ZQLaunchProgram(dir / "fails.sh", {}, true), kLSApplicationNotFoundErr);
    EXPECT_EQ(ZQLaunchProgram("true", {}, false), noErr);
}

// A viewer that stays in the foreground: the detached forms come back while
// it runs, and tell how it ended once it ends (here only when the test lets
// it go; it gives up by itself after some 20 s).
TEST(Launching, DetachedProgramsAreNotWaitedFor)
{
    TempDir dir;
    dir.write("viewer.sh",
              "#!/bin/sh\nd=\"$(dirname \"$0\")\"\ntouch \"$d/started\"\ni=0\n"
              "while [ ! -e \"$d/release\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
              "touch \"$d/done\"\nexit 3\n",
              true);
    dir.write("manual.pdf", "%PDF");
    const auto exists = [&](const char* name) { return access((dir / name).c_str(), F_OK) == 0; };
    const auto waitFor = [&](const char* name) {
        for (int i = 0; i < 400 && !exists(name); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return exists(name);
    };
    struct Case {
        const char* what;
        std::function<int(std::function<void(int)>)> start;
    };
    ScopedEnv e("ZQ640_OPENER", dir / "viewer.sh");
    const Case cases[] = {
        {"program", [&](std::function<void(int)> f) { return ZQLaunchProgramDetached(dir / "viewer.sh", {}, f); }},
        {"url", [&](std::function<void(int)> f) { return LSOpenURLDetached("file:///manual.pdf", f); }},
        {"document", [&](std::function<void(int)> f) { return LSOpenDocumentDetached(dir / "manual.pdf", f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"started", "release", "done"})
            unlink((dir / name).c_str());
        auto ended = std::make_shared<std::promise<int>>();
        std::future<int> result = ended->get_future();
        ASSERT_EQ(c.start([ended](int r) { ended->set_value(r); }), noErr);
        ASSERT_TRUE(waitFor("started"));
        EXPECT_FALSE(exists("done")) << "the start waited for the program";
        EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        dir.write("release", "");
        ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(result.get(), kLSApplicationNotFoundErr) << "it ended with 3";
    }
    // What cannot start is told at once; the callback never comes.
    EXPECT_EQ(ZQLaunchProgramDetached(dir / "no-such-program", {}, [](int) { ADD_FAILURE(); }), kLSLaunchFailedErr);
    EXPECT_EQ(LSOpenDocumentDetached(dir / "missing.pdf", [](int) { ADD_FAILURE(); }), fnfErr);
    {
        ScopedEnv none("ZQ640_OPENER", dir / "no-such-viewer");
        EXPECT_EQ(LSOpenDocumentDetached(dir / "manual.pdf", [](int) { ADD_FAILURE(); }), kLSLaunchFailedErr);
    }
}

volatile sig_atomic_t gHangUps = 0;

// The test as the launcher, in a process group of its own for its time, so
// that a hang-up sent to its group reaches only it and what it started there.
class OwnGroupCatchingHangUps {
public:
    OwnGroupCatchingHangUps() : group_(getpgrp())
    {
        gHangUps = 0;
        struct sigaction sa {};
        sa.sa_handler = [](int) { gHangUps = gHangUps + 1; };
        sigemptyset(&sa.sa_mask);
        sigaction(SIGHUP, &sa, &old_);
        ready_ = getpgrp() == getpid() || setpgid(0, 0) == 0;
    }
    ~OwnGroupCatchingHangUps()
    {
        if (group_ != getpgrp())
            setpgid(0, group_);
        sigaction(SIGHUP, &old_, nullptr);
    }
    bool ready() const { return ready_; }

private:
    pid_t group_;
    struct sigaction old_ {};
    bool ready_ = false;
};

// A viewer started for the user is in a session and a process group of its
// own: the hang-up of the launcher's terminal (SIGHUP to the launcher's
// process group) does not end it.
TEST(Launching, ADetachedProgramOutlivesAHangUpOfTheLaunchersGroup)
{
    TempDir dir;
    dir.write("viewer.sh",
              "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho $$ > \"$d/pid.new\"\nmv \"$d/pid.new\" \"$d/pid\"\ni=0\n"
              "while [ ! -e \"$d/release\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\nexit 0\n",
              true);
    const auto within = [](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    OwnGroupCatchingHangUps launcher;
    ASSERT_TRUE(launcher.ready());
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> result = ended->get_future();
    ASSERT_EQ(ZQLaunchProgramDetached(dir / "viewer.sh", {}, [ended](int r) { ended->set_value(r); }), noErr);
    ASSERT_TRUE(within([&] { return !readTextFile(dir / "pid").empty(); }));
    const pid_t viewer = std::stoi(readTextFile(dir / "pid"));

    // The process group and session: fields 5 and 6 of its stat, after the
    // name in parentheses.
    std::ifstream stat("/proc/" + std::to_string(viewer) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0, group = 0, session = 0;
    fields >> state >> parent >> group >> session;
    EXPECT_EQ(group, viewer) << "a process group of its own";
    EXPECT_EQ(session, viewer) << "a session of its own";

    ASSERT_EQ(kill(0, SIGHUP), 0);
    ASSERT_TRUE(within([] { return gHangUps > 0; }));
    dir.write("release", "");
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(result.get(), noErr) << "the viewer ended by itself, not by the hang-up";
}

// A module (a host extension, a plug-in) opens a document and is unloaded
// while the viewer still shows it: when the viewer ends, its failure is
// written out by this library's code, and none of the module's runs.
TEST(Launching, AViewerThatOutlivesItsModuleIsStillReported)
{
    TempDir dir;
    // Ends with the status the test wrote, once the test lets it go.
    dir.write("viewer.sh",
              "#!/bin/sh\nd=\"$(dirname \"$0\")\"\ntouch \"$d/started\"\ni=0\n"
              "while [ ! -e \"$d/release\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
              "rm -f \"$d/started\"\nexit \"$(cat \"$d/status\")\"\n",
              true);
    const auto exists = [&](const char* name) { return access((dir / name).c_str(), F_OK) == 0; };
    const auto within = [](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    ScopedEnv e("ZQ640_OPENER", dir / "viewer.sh");
    struct Case {
        const char* status;
        const char* line;
    };
    const Case cases[] = {
        {"3", "module: no manual (the program ended with a failure)\n"},
        {"127", "module: no manual (the program could not be started)\n"},
        {"0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        unlink((dir / "release").c_str());
        const std::string errors = dir / "errors.txt";
        {
            ErrorOutputToFile redirected(errors);
            void* module = dlopen(ZQ_LAUNCH_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(module, nullptr) << dlerror();
            auto open = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(module, "LaunchModule_open"));
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(open("file:///manual.pdf", "module: no manual"), noErr);
            ASSERT_TRUE(within([&] { return exists("started"); }));
            dlclose(module);
            ASSERT_EQ(dlopen(ZQ_LAUNCH_TEST_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr)
                << "the module must really be gone for this test";
            dir.write("status", c.status);
            dir.write("release", "");
            ASSERT_TRUE(within([&] { return !exists("started"); }));
            // The viewer has ended: its report follows at once, when there is one.
            if (*c.line)
                within([&] { return readTextFile(errors).find('\n') != std::string::npos; });
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_EQ(readTextFile(errors), c.line);
    }
}

}  // namespace
