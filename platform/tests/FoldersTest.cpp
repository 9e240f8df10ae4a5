#include "Folders.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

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

}  // namespace
