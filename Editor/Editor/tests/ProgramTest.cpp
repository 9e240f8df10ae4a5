// The program on the stage starts, registers the bundles of its own
// contents/plugins, binds the parameter memory by its factory id, shows its
// window and, asked to quit, closes it as the desktop's Quit does: the
// settings are saved and the library released.
#include "ChildProcess.h"
#include "TestApp.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kProgram[] = "mixDeck ZQ640";

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        // A copy of the application folder, so that only our bundles are in it;
        // the executable finds the stage's libraries beside its folder.
        const std::string staged = envOr("ZQ640_APP_DIR", "") + "/" + kProgram;
        ASSERT_EQ(std::system(("mkdir -p '" + dir / "Test.app/contents/plugins" + "' && cp '" + staged + "' '" +
                               dir / "Test.app" + "' && ln -s '" + envOr("ZQ640_STAGE_DIR", "") + "/lib' '" +
                               dir / "lib" + "'")
                                  .c_str()),
                  0);
        // Its own user: preferences, settings file and debug mode (no port).
        dir.write("home/.config/Korvane/ZQ Editor.conf", "[General]\nuseDriver=0\n");
    }

    void addFakeLibrary()
    {
        const std::string bundle = envOr("ZQ640_TEST_STAGE_DIR", "") + "/app-plugins/FakeMemAPI.bundle";
        ASSERT_EQ(std::system(("cp -r '" + bundle + "' '" + dir / "Test.app/contents/plugins/" + "'").c_str()), 0);
    }

    // Starts the program, waits until `ready` holds (or 60 s), asks it to
    // quit with `quit` (one SIGTERM when none is given) and returns its exit
    // code, -1 when a signal ended it; its error output in `err`.
    int runUntil(const std::function<bool(const std::string& err)>& ready, std::string& err,
                 const std::function<void(zqtest::ChildProcess&)>& quit = {})
    {
        zqtest::ChildProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = QString::fromStdString(dir / "home");
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZQ640_IPC_SUFFIX", QString("programtest%1").arg(::getpid()));
        env.insert("ZQ640_FAKE_MEMAPI_LOG", QString::fromStdString(dir / "memapi.log"));
        env.insert(extraEnv);
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(dir / "Test.app/" + kProgram), QStringList());
        EXPECT_TRUE(p.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        while (p.state() == QProcess::Running && clock.elapsed() < 60000) {
            p.waitForReadyRead(100);
            err += p.readAllStandardError().toStdString();
            if (ready(err))
                break;
        }
        EXPECT_EQ(p.state(), QProcess::Running) << "it keeps running until asked to quit:\n" << err;
        // A program that ended already has no pid: kill(0) would end the
        // test's whole process group.
        if (quit)
            quit(p);
        else if (p.processId() > 0)
            ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        EXPECT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(60000));
        err += p.readAllStandardError().toStdString();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Until it was bound and its window has had a moment to come up.
    std::function<bool(const std::string&)> boundAndShown() const
    {
        const std::string log = dir / "memapi.log";
        return [log](const std::string&) {
            if (readTextFile(log) != "Made\nCreate\n")
                return false;
            QThread::msleep(500);
            return true;
        };
    }

    std::string settingsFile() const
    {
        return readTextFile(dir / "home/.local/share/Korvane/ZQ Editor/zq640_setting.xml");
    }

    TempDir dir;
    QProcessEnvironment extraEnv;
};

TEST_F(ProgramTest, BindsTheParameterMemoryFoundInItsPluginsFolderAndQuitsCleanly)
{
    addFakeLibrary();
    std::string err;
    const std::string log = dir / "memapi.log";
    const int code = runUntil(
        [&](const std::string&) {
            // Bound; a moment more for the window to come up.
            if (readTextFile(log) != "Made\nCreate\n")
                return false;
            QThread::msleep(500);
            return true;
        },
        err);
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(readTextFile(log), "Made\nCreate\nReleased\n");
    EXPECT_NE(settingsFile().find("<Dev ID=\"0\""), std::string::npos) << "the settings were saved on the way out";
    EXPECT_NE(readTextFile(dir / "home/.config/Korvane/mixDeck ZQ640.conf").find("x="), std::string::npos)
        << "and the window position";
}

// SIGTERM and SIGINT in turn, as fast as they can be sent, from the first
// to the moment the program has ended: through the event loop's quit, the
// windows closing and the library's release. The first asks it to quit;
// none of the others may end it with its own status.
TEST_F(ProgramTest, AStormOfQuitSignalsEndsItCleanlyWithStatusZero)
{
    addFakeLibrary();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::remove((dir / "memapi.log").c_str());
        std::string err;
        long sent = 0;
        const int code = runUntil(boundAndShown(), err, [&](zqtest::ChildProcess& p) {
            const pid_t pid = static_cast<pid_t>(p.processId());
            QElapsedTimer clock;
            clock.start();
            // The child is reaped only inside waitForFinished: until then
            // its pid stays its own, exited or not.
            while (p.state() == QProcess::Running && clock.elapsed() < 60000) {
                for (int i = 0; i < 200; ++i, ++sent)
                    ::kill(pid, sent % 2 ? SIGINT : SIGTERM);
                p.waitForFinished(1);
            }
        });
        EXPECT_EQ(code, 0) << "after " << sent << " signals\n" << err;
        EXPECT_GT(sent, 200);
        EXPECT_EQ(readTextFile(dir / "memapi.log"), "Made\nCreate\nReleased\n") << "the library was let go";
    }
}

// SIGTERM or SIGINT while the library loads, before the window exists (the
// load held on a FIFO: no event loop runs): the program ends at once with
// status 0, and writes no settings, as nothing was changed.
TEST_F(ProgramTest, AQuitSignalWhileTheLibraryLoadsEndsItAtOnce)
{
    addFakeLibrary();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const std::string fifo = dir / "hold.fifo";
        std::remove(fifo.c_str());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::remove((dir / "memapi.log").c_str());
        extraEnv.insert("ZQ640_FAKE_MEMAPI_HOLD", QString::fromStdString(fifo));
        std::string err;
        bool held = false;
        const int code = runUntil(
            [&](const std::string&) { return held = readTextFile(dir / "memapi.log") == "Held\n"; }, err,
            [&](zqtest::ChildProcess& p) {
                ::kill(static_cast<pid_t>(p.processId()), signal);
                if (!p.waitForFinished(60000)) {
                    // Let the load go, then end it for good.
                    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        (void)!::write(fd, "x", 1);
                        ::close(fd);
                    }
                    p.kill();
                    p.waitForFinished(10000);
                    ADD_FAILURE() << "still running";
                }
            });
        extraEnv.remove("ZQ640_FAKE_MEMAPI_HOLD");
        EXPECT_TRUE(held) << err;
        EXPECT_EQ(code, 0) << err;
        EXPECT_EQ(settingsFile(), "") << "settings written";
    }
}

TEST_F(ProgramTest, WithoutTheLibraryItSaysSoAndStillRuns)
{
    std::string err;
    const int code = runUntil(
        [](const std::string& e) { return e.find("could not be loaded") != std::string::npos; }, err);
    EXPECT_EQ(code, 0) << err;
    EXPECT_NE(err.find("The parameter memory library (MemAPI_ZQ640) could not be loaded."), std::string::npos)
        << err;
}

// The staged parameter-memory library cut to 64 KiB: refused before the
// loader maps its segments past the file's end (the mixer ended with
// SIGBUS), named with why on the error output, and said in the window as a
// missing library is.
TEST_F(ProgramTest, ALibraryCutShortIsRefusedWithItsNameAndSaidAsMissing)
{
    const std::string staged = envOr("ZQ640_APP_DIR", "") + "/contents/plugins/MemAPI_ZQ640.bundle";
    const std::string so = dir / "Test.app/contents/plugins/MemAPI_ZQ640.bundle/Contents/Linux/MemAPI_ZQ640.so";
    ASSERT_EQ(std::system(("cp -r '" + staged + "' '" + dir / "Test.app/contents/plugins/" + "' && truncate -s 64K '" +
                           so + "'")
                              .c_str()),
              0);
    char real[PATH_MAX];
    ASSERT_NE(::realpath(so.c_str(), real), nullptr);
    std::string err;
    const int code = runUntil(
        [](const std::string& e) { return e.find("could not be loaded") != std::string::npos; }, err);
    EXPECT_EQ(code, 0) << err;
    EXPECT_NE(err.find("The parameter memory library (MemAPI_ZQ640) could not be loaded."), std::string::npos)
        << err;
    EXPECT_NE(err.find(std::string(real) + ": cut short: "), std::string::npos) << err;
}

// A start that failed (no library, a library of another version, a
// settings file not read whole) writes no stored file: the settings file the
// program made and its preferences stay byte for byte when it is asked to
// quit, and it says why.
TEST_F(ProgramTest, AFailedStartLeavesEveryStoredFileAsItWas)
{
    addFakeLibrary();
    std::string err;
    ASSERT_EQ(runUntil(boundAndShown(), err), 0) << err;
    const std::string made = settingsFile();
    ASSERT_NE(made.find("<Dev ID=\"0\""), std::string::npos) << made;
    const std::string data = dir / "home/.local/share/Korvane/ZQ Editor";
    const std::string settingsPath = data + "/zq640_setting.xml";
    const std::string prefsPath = dir / "home/.config/Korvane/mixDeck ZQ640.conf";
    const std::string prefs = readTextFile(prefsPath);
    ASSERT_NE(prefs.find("x="), std::string::npos) << prefs;
    const std::string bundle = dir / "Test.app/contents/plugins/FakeMemAPI.bundle";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string settings;
        const char* said;
    };
    const Case cases[] = {
        {"no library", [&] { EXPECT_EQ(0, std::system(("rm -rf '" + bundle + "'").c_str())); }, made,
         "The parameter memory library (MemAPI_ZQ640) could not be loaded."},
        {"a library of another version", [&] { extraEnv.insert("ZQ640_FAKE_MEMAPI_OLD", "1"); }, made,
         "The parameter memory library (MemAPI_ZQ640) does not match this version of mixDeck ZQ640."},
        {"a settings file cut short", [] {}, made.substr(0, made.size() / 2), ": it is damaged (line "},
        {"a settings file with trailing garbage", [] {}, made + "<Dev ID=\"1\">", ": it is damaged (line "},
        {"a settings file of something else", [] {}, "<Other><Dev ID=\"0\"/></Other>\n", ": it holds no settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        extraEnv = QProcessEnvironment();
        addFakeLibrary();
        c.arrange();
        {
            std::FILE* f = std::fopen(settingsPath.c_str(), "wb");
            ASSERT_TRUE(f);
            std::fwrite(c.settings.data(), 1, c.settings.size(), f);
            std::fclose(f);
        }
        err.clear();
        const std::string said = c.said;
        const int code = runUntil([&](const std::string& e) { return e.find(said) != std::string::npos; }, err);
        EXPECT_EQ(code, 0) << err;
        EXPECT_NE(err.find(said), std::string::npos) << err;
        EXPECT_EQ(readTextFile(settingsPath), c.settings) << "the settings file was written over";
        EXPECT_EQ(readTextFile(prefsPath), prefs) << "the preferences were written over";
        EXPECT_EQ(std::system(("test \"$(ls -A '" + data + "')\" = zq640_setting.xml").c_str()), 0)
            << "a file was left beside the settings file";
    }
}

}  // namespace
