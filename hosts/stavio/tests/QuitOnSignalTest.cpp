// A quit asked by SIGTERM or SIGINT: the host's event loop hears of it
// without anything unsafe in the handler, a changed project is kept in a copy
// beside its file (never over it, never over another file), and the staged
// program quits cleanly, leak-checked, with or without its window.
#include "QtTestApp.h"
#include "TestHost.h"

#include "FileUtil.h"
#include "Projects.h"
#include "QuitOnSignal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace stavio_test {

namespace {

std::string fileText(const std::string& path)
{
    std::string text;
    readFile(path, text);
    return text;
}

// Runs the event loop until done() or a generous timeout.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

std::string saved(const std::string& path, const std::string& title = "Song")
{
    IPtr<Project> p(new Project(title), false);
    p->setTracks({{"Vocal", true, {"ZQ640 Analog In 3"}}});
    std::string error;
    EXPECT_TRUE(p->write(path, error)) << error;
    return fileText(path);
}

// The staged host program.
std::string hostProgram()
{
    return std::string(std::getenv("ZQ640_STAGE_DIR")) + "/bin/stavio-host";
}

// The environment of the test with a private home in dir, the host's log on
// its error output as it goes, and its windows offscreen.
QProcessEnvironment hostEnvironment(const TempDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(dir.path));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.file("config")));
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir.file("data")));
    env.insert("STAVIO_VERBOSE", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// The staged host started with its output and error output in log, the
// environment of the test with a private home and extra (NAME=value
// entries, each in the stead of the test's own) on top; -1 when it did
// not start.
pid_t spawnHost(const TempDir& dir, const std::vector<std::string>& hostArgs,
                const std::vector<std::string>& extra, const std::string& log)
{
    std::vector<std::string> args = {hostProgram()};
    args.insert(args.end(), hostArgs.begin(), hostArgs.end());
    std::vector<std::string> replaced = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "QT_QPA_PLATFORM="};
    for (const std::string& e : extra)
        replaced.push_back(e.substr(0, e.find('=') + 1));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (std::none_of(replaced.begin(), replaced.end(), [&](const std::string& r) { return s.rfind(r, 0) == 0; }))
            env.push_back(s);
    }
    for (const std::string& s : {"HOME=" + dir.path, "XDG_CONFIG_HOME=" + dir.file("config"),
                                 "XDG_DATA_HOME=" + dir.file("data"), std::string("QT_QPA_PLATFORM=offscreen")})
        env.push_back(s);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Whether pid ended within timeoutMs (not reaped).
bool endsWithin(pid_t pid, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    do {
        siginfo_t info = {};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return true;
        ::usleep(20000);
    } while (t.elapsed() < timeoutMs);
    return false;
}

}  // namespace

// The handler only passes the signal on: the loop hears of each one, the
// process lives on, and once the object goes (the quit is under way) the
// signals are ignored. A signal ignored at start (nohup) stays ignored.
TEST(QuitOnSignal, EachSignalReachesTheEventLoopOnce)
{
    app();
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before;
    ASSERT_EQ(::sigaction(SIGINT, &ignore, &before), 0);
    {
        QuitOnSignal quit;
        ASSERT_TRUE(quit.installed());
        std::vector<int> heard;
        QObject::connect(&quit, &QuitOnSignal::requested, [&](int s) { heard.push_back(s); });
        ASSERT_EQ(::raise(SIGINT), 0);  // ignored: nothing
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(spinUntil([&] { return heard.size() >= 2; }));
        QApplication::processEvents();
        EXPECT_EQ(heard, (std::vector<int>{SIGTERM, SIGTERM}));

        struct sigaction now;
        ASSERT_EQ(::sigaction(SIGINT, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << "an ignored SIGINT stays ignored";
    }
    struct sigaction after;
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGINT, &before, nullptr);

    // Without an ignored one, SIGINT is heard too.
    QuitOnSignal quit;
    std::vector<int> heard;
    QObject::connect(&quit, &QuitOnSignal::requested, [&](int s) { heard.push_back(s); });
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_TRUE(spinUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, (std::vector<int>{SIGINT}));
}

// Where a quit that cannot ask keeps a changed project: a new file beside
// its own (numbered past names taken), in the documents folder when it has
// no file or its folder is gone; its own file and every other stay as they
// were, and an unchanged project writes nothing.
TEST_F(HostTest, AChangedProjectIsKeptInACopyAndNothingIsWrittenOver)
{
    struct Case {
        const char* what;
        const char* file;       // the project's file in the test's folder, "" none
        const char* title;      // a new project's title
        const char* taken;      // files there already
        bool change;
        bool removeFolder;      // the project's folder gone before the quit
        const char* kept;       // where the copy goes, "" nowhere
    };
    const Case cases[] = {
        {"saved, then changed", "songs/Song.stavio", "", "", true, false, "songs/Song (unsaved changes).stavio"},
        {"a copy's name taken", "songs/Song.stavio", "", "songs/Song (unsaved changes).stavio", true, false,
         "songs/Song (unsaved changes 2).stavio"},
        {"another suffix", "songs/take.stv", "", "", true, false, "songs/take (unsaved changes).stv"},
        {"never saved", "", "New Song", "", true, false, "docs/New Song (unsaved changes).stavio"},
        {"a title naming folders", "", "../a/b", "", true, false, "docs/_._a_b (unsaved changes).stavio"},
        {"its folder gone", "songs/Song.stavio", "", "", true, true, "docs/Song (unsaved changes).stavio"},
        {"unchanged", "songs/Song.stavio", "", "", false, false, ""},
    };
    ::setenv("XDG_DOCUMENTS_DIR", dir.file("docs").c_str(), 1);
    start(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + dir.file("songs") + "' '" + dir.file("docs") + "'").c_str());
        ASSERT_EQ(::mkdir(dir.file("songs").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.file("docs").c_str(), 0700), 0);
        const std::string other = *c.taken ? dir.file(c.taken) : std::string();
        if (!other.empty())
            std::ofstream(other) << "someone's file";
        std::string original, error;
        if (*c.file) {
            original = saved(dir.file(c.file));
            ASSERT_TRUE(host->getProjectService().openProject(dir.file(c.file), error)) << error;
        } else {
            host->getProjectService().newProject(c.title);
        }
        if (c.change) {
            ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 5"}}));
        }
        if (c.removeFolder)
            std::system(("rm -rf '" + dir.file("songs") + "'").c_str());

        const KeptChanges k = keepUnsavedChanges(*host);
        EXPECT_EQ(k.needed, c.change);
        EXPECT_EQ(k.kept, *c.kept != 0) << k.error;
        EXPECT_EQ(k.path, *c.kept ? dir.file(c.kept) : std::string());
        if (*c.file && !c.removeFolder) {
            EXPECT_EQ(fileText(dir.file(c.file)), original) << "the project's own file was written";
        }
        if (!other.empty()) {
            EXPECT_EQ(fileText(other), "someone's file");
        }
        if (*c.kept) {
            IPtr<Project> copy = Project::load(dir.file(c.kept), error);
            ASSERT_TRUE(copy) << error;
            const auto tracks = copy->getTracks();
            EXPECT_TRUE(std::any_of(tracks.begin(), tracks.end(), [](const TrackConfig& t) { return t.name == "Mic"; }))
                << "the change is in the copy";
        }
        if (!c.change) {
            EXPECT_EQ(fileText(dir.file("songs/Song (unsaved changes).stavio")), "");
        }
        host->getProjectService().closeProject(host->getProjectService().currentProject(), true);
    }
    ::unsetenv("XDG_DOCUMENTS_DIR");
}

// The staged program quits on SIGTERM and SIGINT as its File > Quit does:
// exit status 0 under the leak checker, with its window shown (offscreen)
// or headless in a script; the changed project's file stays as it was and
// its changes are in the copy it names.
TEST(StavioHostTool, ASignalQuitsCleanlyAndKeepsTheChanges)
{
    app();
    struct Case {
        const char* what;
        int signal;
        bool window;
        bool inputHeld;  // by the script, as a test holds it
    };
    const Case cases[] = {
        {"SIGTERM, window", SIGTERM, true, false},
        {"SIGINT, window", SIGINT, true, false},
        {"SIGTERM, window, its input held", SIGTERM, true, true},
        {"SIGTERM, headless script", SIGTERM, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string project = dir.file("Song.stavio");
        const std::string original = saved(project);
        const std::string script = dir.file("script.txt");
        std::ofstream(script) << "select-audio-device \"Ostrel ZQ640\"\n"
                              << "add-track in Mic \"ZQ640 Analog In 5\"\n"
                              << (c.inputHeld ? "hold-input\n" : "") << "wait 600\n";
        QProcess host;
        host.setProcessEnvironment(hostEnvironment(dir));
        host.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args = {"--modules", QString::fromStdString(testStage() + "/HostExtensions"), "--plugins",
                            QString::fromStdString(testStage() + "/QPX3"), "--pool",
                            QString::fromStdString(dir.file("pool.txt")), "--project",
                            QString::fromStdString(project), "--script", QString::fromStdString(script)};
        args << (c.window ? "--stay" : "--headless");
        host.start(QString::fromStdString(hostProgram()), args);
        ASSERT_TRUE(host.waitForStarted(10000));
        std::string out;
        const auto read = [&](const std::string& what) {
            QElapsedTimer t;
            t.start();
            while (out.find(what) == std::string::npos && host.state() != QProcess::NotRunning &&
                   t.elapsed() < 60000) {
                host.waitForReadyRead(200);
                out += host.readAll().toStdString();
            }
            return out.find(what) != std::string::npos;
        };
        // The track added: the script waits.
        ASSERT_TRUE(read("script: wait 600")) << out;
        ASSERT_EQ(::kill(pid_t(host.processId()), c.signal), 0);
        const bool ended = host.waitForFinished(60000);
        out += host.readAll().toStdString();
        if (!ended) {
            host.kill();
            host.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "still running\n" << out;
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << out;
        EXPECT_EQ(host.exitCode(), 0) << out;
        EXPECT_EQ(fileText(project), original) << "the project was saved over unasked";
        const std::string copy = dir.file("Song (unsaved changes).stavio");
        EXPECT_NE(out.find(project + " stays as last saved; its unsaved changes are in " + copy), std::string::npos)
            << out;
        std::string error;
        IPtr<Project> kept = Project::load(copy, error);
        ASSERT_TRUE(kept) << error << "\n" << out;
        const auto tracks = kept->getTracks();
        EXPECT_TRUE(std::any_of(tracks.begin(), tracks.end(), [](const TrackConfig& t) { return t.name == "Mic"; }));
    }
}

// A --project the host cannot open is named on the error output, and the
// host goes on with a new project in its place.
TEST(StavioHostTool, AProjectItCannotOpenIsNamedOnTheErrorOutput)
{
    app();
    TempDir dir;
    const std::string notProject = dir.file("NOTAPROJECT");
    std::ofstream(notProject) << "some text\n";
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "quit\n";
    const struct {
        std::string project, line;
    } cases[] = {
        {notProject, "stavio-host: " + notProject + " is not a project file\n"},
        {dir.file("missing.stavio"), "stavio-host: cannot read " + dir.file("missing.stavio") + ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        QProcess host;
        host.setProcessEnvironment(hostEnvironment(dir));
        host.start(QString::fromStdString(hostProgram()),
                   {"--modules", QString::fromStdString(testStage() + "/HostExtensions"), "--pool",
                    QString::fromStdString(dir.file("pool.txt")), "--project", QString::fromStdString(c.project),
                    "--script", QString::fromStdString(script), "--headless"});
        ASSERT_TRUE(host.waitForStarted(10000));
        const bool ended = host.waitForFinished(60000);
        if (!ended) {
            host.kill();
            host.waitForFinished(5000);
        }
        const std::string err = host.readAllStandardError().toStdString();
        const std::string out = host.readAllStandardOutput().toStdString();
        ASSERT_TRUE(ended) << err;
        EXPECT_EQ(host.exitCode(), 0) << err;
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        // The script ran on the new project that took its place.
        EXPECT_NE(out.find("script: quit"), std::string::npos) << out;
        EXPECT_EQ(fileText(notProject), "some text\n");
    }
}

}  // namespace stavio_test

namespace stavio_test {

// A storm of SIGTERMs (a session's end that keeps sending) while the staged
// program quits: every one is taken as the one quit already under way,
// also during teardown and the leak check after main, so it still exits 0.
TEST(StavioHostTool, ASignalStormStillEndsInACleanExit)
{
    for (bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "headless");
        TempDir dir;
        const std::string script = dir.file("script.txt");
        std::ofstream(script) << "wait 600\n";
        const std::string log = dir.file("out.txt");
        const pid_t pid = spawnHost(dir,
                                    {"--modules", testStage() + "/HostExtensions", "--plugins", testStage() + "/QPX3",
                                     "--pool", dir.file("pool.txt"), "--script", script,
                                     window ? "--stay" : "--headless"},
                                    {"STAVIO_VERBOSE=1"}, log);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(spinUntil([&] { return fileText(log).find("script: wait 600") != std::string::npos; }, 60000))
            << fileText(log);
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::thread storm([&] {
            while (!stop && ::kill(pid, SIGTERM) == 0) {
                ++sent;
                ::usleep(100);
            }
        });
        const bool quit = endsWithin(pid, 60000);
        stop = true;
        storm.join();
        if (!quit)
            ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string out = fileText(log);
        ASSERT_TRUE(quit) << "still running\n" << out;
        EXPECT_GT(sent, 1) << "no storm";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " after " << sent
                                       << " signals\n" << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    }
}

}  // namespace stavio_test

namespace stavio_test {

namespace {

std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A quit asked for while the host starts: with a module's question open at
// its load (a modal box), and with a module's load held on a FIFO (no event
// loop runs), SIGTERM and SIGINT end it at once, status 0, its line said;
// the project and the pool it was given stay as they were, and nothing is
// left beside them.
TEST(StavioHostTool, ASignalWhileItStartsEndsIt)
{
    struct Case {
        const char* what;
        const char* hold;  // STAVIO_TEST_HOLD_LOAD; "fifo:" takes the test's FIFO
        int signal;
    };
    const Case cases[] = {
        {"a question open as modules load, SIGTERM", "ask", SIGTERM},
        {"a question open as modules load, SIGINT", "ask", SIGINT},
        {"a module's load held, SIGTERM", "fifo:", SIGTERM},
        {"a module's load held, SIGINT", "fifo:", SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string files = dir.file("files");
        ASSERT_EQ(::mkdir(files.c_str(), 0700), 0);
        const std::string project = files + "/Song.stavio";
        const std::string original = saved(project);
        const std::string pool = files + "/pool.txt";
        const std::string poolText = "# mine\nStavio\tAudioDevice\ts\tOstrel ZQ640\n";
        std::ofstream(pool) << poolText;
        const std::string script = dir.file("script.txt");
        std::ofstream(script) << "wait 600\n";
        const std::string fifo = dir.file("hold.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string hold = std::string(c.hold) + (std::string(c.hold) == "fifo:" ? fifo : "");
        const std::string log = dir.file("err.txt");
        // A window host (its boxes are modal), no main window: the script runs.
        const pid_t pid = spawnHost(dir,
                                    {"--modules", testStage() + "/HostExtensions", "--plugins", testStage() + "/QPX3",
                                     "--pool", pool, "--project", project, "--script", script},
                                    {"STAVIO_TEST_HOLD_LOAD=" + hold}, log);
        ASSERT_GT(pid, 0);
        const bool held = spinUntil(
            [&] { return fileText(log).find("test module: ") != std::string::npos || endsWithin(pid, 0); }, 60000);
        if (held && !endsWithin(pid, 0)) {
            ASSERT_EQ(::kill(pid, c.signal), 0);
        }
        const bool ended = endsWithin(pid, 60000);
        if (!ended) {
            // Let the held load go, then end it for good.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                (void)!::write(fd, "x", 1);
                ::close(fd);
            }
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string out = fileText(log);
        ASSERT_TRUE(held) << "the load was not held\n" << out;
        ASSERT_TRUE(ended) << "still running\n" << out;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        EXPECT_NE(out.find(c.signal == SIGINT ? "stavio-host: quitting on SIGINT\n" : "stavio-host: quitting on SIGTERM\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(fileText(project), original);
        EXPECT_EQ(fileText(pool), poolText);
        EXPECT_EQ(folderNames(files), (std::vector<std::string>{"Song.stavio", "pool.txt"})) << "a file was left";
    }
}

}  // namespace stavio_test
