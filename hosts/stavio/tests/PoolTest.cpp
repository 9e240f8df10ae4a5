// The default pool keeps its entries across a restart and never loses them
// to a failed write.
#include "TestHost.h"

#include "DefaultPool.h"
#include "FileSizeLimit.h"
#include "FileUtil.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace stavio_test {

TEST(DefaultPool, EntriesSurviveARestart)
{
    TempDir dir;
    std::string path = dir.file("pool.txt");
    {
        IPtr<DefaultPool> pool(new DefaultPool(path), false);
        pool->setInt("KorvaneService", "SETUP-USB-TAVR", 1);
        pool->setFloat("g", "f", -0.125);
        pool->setString("g", "text", "tab\there\nand line");
        Text16 wide = toText16("Mix 1 \xE2\x80\x93 L");
        pool->setString16("g", "wide", wide.c_str());
        pool->setInt("gone", "x", 5);
        pool->removeGroup("gone");
    }
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    int32 i = 0;
    double f = 0;
    EXPECT_TRUE(pool->getInt("KorvaneService", "SETUP-USB-TAVR", &i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(pool->getFloat("g", "f", &f));
    EXPECT_EQ(f, -0.125);
    ASSERT_NE(pool->getString("g", "text"), nullptr);
    EXPECT_STREQ(pool->getString("g", "text"), "tab\there\nand line");
    EXPECT_EQ(toUtf8(pool->getString16("g", "wide")), "Mix 1 \xE2\x80\x93 L");
    EXPECT_FALSE(pool->hasEntry("gone", "x"));
    // Kinds are kept apart: an integer is no text.
    EXPECT_EQ(pool->getString("KorvaneService", "SETUP-USB-TAVR"), nullptr);
}

TEST(DefaultPool, DamagedLinesCostOnlyThemselves)
{
    TempDir dir;
    std::string path = dir.file("pool.txt");
    // A value that does not read whole as its type is damaged too: never a
    // part of it, never 0.
    std::ofstream(path) << "# pool\ng\ta\ti\t7\ngarbage line\ng\tb\tq\t1\ng\tc\ts\tok\n"
                           "g\tpart\ti\t12abc\ng\tword\ti\tx\ng\twide\ti\t4294967296\ng\treal\tf\t0.5x\n"
                           "g\tescape\ts\tab\\q\n";
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    int32 a = 0;
    EXPECT_TRUE(pool->getInt("g", "a", &a));
    EXPECT_EQ(a, 7);
    EXPECT_FALSE(pool->hasEntry("g", "b"));
    EXPECT_STREQ(pool->getString("g", "c"), "ok");
    for (const char* damaged : {"part", "word", "wide", "real", "escape"})
        EXPECT_FALSE(pool->hasEntry("g", damaged)) << damaged;
}

// A write keeps the lines it did not take where they stood: a changed entry
// is written in its place, a removed one leaves its line out, a new one goes
// last; an empty file gets the pool's heading.
TEST(DefaultPool, AWriteKeepsTheFilesOtherLinesInTheirPlace)
{
    TempDir dir;
    const std::string path = dir.file("pool.txt");
    std::ofstream(path) << "# kept\ng\ta\ti\t7\nfuture line\ng\tb\ts\tx\ng\tc\tf\t0.50\n";
    ::testing::internal::CaptureStderr();
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(path + " holds entries this version does not read (1, the first on line 3)"),
              std::string::npos)
        << told;
    ASSERT_EQ(pool->setInt("g", "a", 8), resultOk);
    ASSERT_EQ(pool->removeEntry("g", "b"), resultOk);
    ASSERT_EQ(pool->setInt("h", "n", 1), resultOk);
    std::string text;
    ASSERT_TRUE(readFile(path, text));
    EXPECT_EQ(text, "# kept\ng\ta\ti\t8\nfuture line\ng\tc\tf\t0.50\nh\tn\ti\t1\n");

    const std::string fresh = dir.file("fresh.txt");
    std::ofstream(fresh) << "";
    IPtr<DefaultPool> empty(new DefaultPool(fresh), false);
    ASSERT_EQ(empty->setInt("g", "a", 1), resultOk);
    ASSERT_TRUE(readFile(fresh, text));
    EXPECT_EQ(text, "# Stavio default pool\ng\ta\ti\t1\n");
}

// A pool written on another system, its lines ended by CR LF: each entry
// reads as written (nothing said as unread), and a write keeps every line
// as the file had it; a changed and a new line end as the file's do.
TEST(DefaultPool, ACrLfPoolReadsAsWrittenAndKeepsItsLineEnds)
{
    TempDir dir;
    const std::string path = dir.file("pool.txt");
    const std::string text = "# written elsewhere\r\n\r\nStavio\tAudioDevice\ts\tOstrel ZQ640\r\ng\ta\ti\t7\r\n"
                             "g\tb\tf\t0.50\r\nfuture line\r\n";
    std::ofstream(path) << text;
    ::testing::internal::CaptureStderr();
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("(1, the first on line 6)"), std::string::npos) << told;
    ASSERT_NE(pool->getString("Stavio", "AudioDevice"), nullptr);
    EXPECT_STREQ(pool->getString("Stavio", "AudioDevice"), "Ostrel ZQ640");
    int32 a = 0;
    EXPECT_TRUE(pool->getInt("g", "a", &a));
    EXPECT_EQ(a, 7);
    double b = 0;
    EXPECT_TRUE(pool->getFloat("g", "b", &b));
    EXPECT_EQ(b, 0.5);

    ASSERT_EQ(pool->flush(), resultOk);
    std::string written;
    ASSERT_TRUE(readFile(path, written));
    EXPECT_EQ(written, text) << "an unchanged pool is written as it was";
    ASSERT_EQ(pool->setInt("g", "a", 8), resultOk);
    ASSERT_EQ(pool->setInt("h", "n", 1), resultOk);
    ASSERT_TRUE(readFile(path, written));
    EXPECT_EQ(written, "# written elsewhere\r\n\r\nStavio\tAudioDevice\ts\tOstrel ZQ640\r\ng\ta\ti\t8\r\n"
                       "g\tb\tf\t0.50\r\nfuture line\r\nh\tn\ti\t1\r\n");
}

TEST(DefaultPool, AFailedWriteIsReportedAndKeepsTheFile)
{
    TempDir dir;
    std::string path = dir.file("pool.txt");
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    ASSERT_EQ(pool->setInt("g", "a", 1), Ostrel::resultOk);
    std::string before;
    ASSERT_TRUE(readFile(path, before));
    {
        FileSizeLimit full;
        EXPECT_NE(pool->setInt("g", "a", 2), Ostrel::resultOk);
    }
    std::string after;
    ASSERT_TRUE(readFile(path, after));
    EXPECT_EQ(before, after);
}

} // namespace stavio_test

namespace stavio_test {

// A fresh home has neither ~/.local nor ~/.local/share: the pool makes the
// folders at its first write, and the entry is there at the next start.
TEST(DefaultPool, AFreshHomeGetsItsPoolFile)
{
    TempDir dir;
    const std::string home = dir.file("home");
    ::mkdir(home.c_str(), 0755);
    const char* oldHome = std::getenv("HOME");
    const std::string keepHome = oldHome ? oldHome : "";
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string keepData = oldData ? oldData : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    const std::string path = defaultPoolPath();
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    const std::string dataPath = defaultPoolPath();
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    const std::string relativePath = defaultPoolPath();
    if (oldHome)
        setenv("HOME", keepHome.c_str(), 1);
    if (oldData)
        setenv("XDG_DATA_HOME", keepData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(path, home + "/.local/share/Stavio/DefaultPool.txt");
    EXPECT_EQ(dataPath, dir.file("data") + "/Stavio/DefaultPool.txt");
    EXPECT_EQ(relativePath, path);

    {
        IPtr<DefaultPool> pool(new DefaultPool(path), false);
        EXPECT_EQ(pool->setInt("KorvaneService", "Unaskable", 1), resultOk);
    }
    IPtr<DefaultPool> pool(new DefaultPool(path), false);
    int32 v = 0;
    EXPECT_TRUE(pool->getInt("KorvaneService", "Unaskable", &v));
    EXPECT_EQ(v, 1);

    // A file where a folder must be: refused, not written elsewhere, and
    // said once however many writes fail the same way.
    const std::string blocked = dir.file("file");
    std::ofstream(blocked) << "x";
    ::testing::internal::CaptureStderr();
    IPtr<DefaultPool> refused(new DefaultPool(blocked + "/Stavio/DefaultPool.txt"), false);
    EXPECT_EQ(refused->setInt("g", "k", 1), resultFalse);
    EXPECT_EQ(refused->setInt("g", "k", 2), resultFalse);
    EXPECT_EQ(refused->setString("g", "s", "x"), resultFalse);
    EXPECT_EQ(refused->flush(), resultFalse);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "stavio-host: default pool: " + blocked + " is not a folder\n");
}

} // namespace stavio_test

namespace stavio_test {

// A pool file that is no regular file, or one too large to be a pool: the
// start neither waits nor reads it whole; the pool lives in memory for the
// run, says why, and leaves what is there as it was.
TEST(DefaultPool, APoolFileThatIsNoPlainFileIsNeitherWaitedOnNorReplaced)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, "not a regular file"},
        {"a file past the size cap",
         [](const std::string& p) {
             // Sparse: the size of a pool nobody writes by hand, no disk used.
             std::ofstream(p) << "g\tk\ti\t1\n";
             ASSERT_EQ(::truncate(p.c_str(), off_t(DefaultPool::kMaxFileBytes) + 1), 0);
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("pool.txt");
        c.make(path);
        if (::testing::Test::HasFatalFailure())
            return;
        struct stat before;
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        // Whoever waits on a FIFO is let go after a while, so a reader that
        // blocks fails here instead of hanging the test.
        std::atomic<bool> done{false}, hadToUnblock{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 50 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done && S_ISFIFO(before.st_mode)) {
                hadToUnblock = true;
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        ::testing::internal::CaptureStderr();
        IPtr<DefaultPool> pool(new DefaultPool(path), false);
        done = true;
        watchdog.join();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(hadToUnblock) << "the start waited on the FIFO";
        EXPECT_NE(told.find("stavio-host: default pool: cannot read " + path), std::string::npos) << told;
        EXPECT_NE(told.find(c.why), std::string::npos) << told;
        EXPECT_NE(pool->lastError().find(c.why), std::string::npos) << pool->lastError();
        EXPECT_EQ(pool->getPath(), "") << "the pool lives in memory";
        EXPECT_FALSE(pool->hasEntry("g", "k")) << "nothing is taken from it";

        // Entries work for the run, and what is at the path stays.
        EXPECT_EQ(pool->setInt("KorvaneService", "USB-TAVR", 1), resultOk);
        int32 v = 0;
        EXPECT_TRUE(pool->getInt("KorvaneService", "USB-TAVR", &v));
        EXPECT_EQ(v, 1);
        struct stat after;
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

} // namespace stavio_test

namespace stavio_test {

namespace {

// The staged program run headless on script with pool as its --pool and a
// private home, ended after a while if it hangs (exit status 124): its
// exit status and what it wrote on its output and error output.
struct HostRun {
    bool started = false;
    int status = -1;
    std::string out;
};

HostRun runHost(const TempDir& dir, const std::string& pool, const std::string& script)
{
    const std::string cmd = "HOME='" + dir.path + "' XDG_DATA_HOME='" + dir.file("data") + "' timeout -k 5 120 '" +
                            std::string(std::getenv("ZQ640_STAGE_DIR")) + "/bin/stavio-host' --modules '" +
                            testStage() + "/HostExtensions' --pool '" + pool + "' --script '" + script +
                            "' --headless 2>&1";
    HostRun run;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return run;
    run.started = true;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        run.out.append(buf, n);
    run.status = ::pclose(p);
    return run;
}

} // namespace

// The staged program given a pool below a regular file (--pool
// in.wav/pool.txt): every write of its run fails alike, and it is said once.
TEST(StavioHostTool, APoolBelowAFileIsSaidOnce)
{
    TempDir dir;
    const std::string file = dir.file("in.wav");
    std::ofstream(file) << "RIFF";
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "select-audio-device \"Ostrel ZQ640\"\nnew-project Other\nidle\nquit\n";
    const HostRun run = runHost(dir, file + "/pool.txt", script);
    ASSERT_TRUE(run.started);
    const std::string& out = run.out;
    ASSERT_TRUE(WIFEXITED(run.status)) << out;
    const std::string line = "stavio-host: default pool: " + file + " is not a folder\n";
    const size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "said again\n" << out;
}

// The staged program given a FIFO for its pool (--pool): it starts, runs its
// script and quits at once, having said why the pool lives in memory.
TEST(StavioHostTool, AFifoForThePoolDoesNotHoldUpTheStart)
{
    TempDir dir;
    const std::string fifo = dir.file("pool.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "idle\nquit\n";
    // A start that hangs is ended after a while: exit status 124.
    const HostRun run = runHost(dir, fifo, script);
    ASSERT_TRUE(run.started);
    const std::string& out = run.out;
    ASSERT_TRUE(WIFEXITED(run.status)) << out;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << out;
    EXPECT_NE(out.find("default pool: cannot read " + fifo + ": not a regular file"), std::string::npos) << out;
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "replaced";
}

} // namespace stavio_test
