// Every program of the stage with a command line follows one convention:
// --help and -h print the usage and a line per option on standard output
// and exit 0; a wrong argument prints a short usage on standard error and
// exits 2 (every `zq640-devsim ctl` command too, against a simulator of the
// test's own).
#include "DevSimProcess.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

namespace {

struct Outcome {
    int status = -1;
    QString out, err;
};

QString stage() { return QString::fromStdString(envOr("ZQ640_STAGE_DIR", "stage")); }

QString programPath(const QString& program)
{
    return program == "mixDeck ZQ640" ? stage() + "/mixDeck ZQ640.app/mixDeck ZQ640" : stage() + "/bin/" + program;
}

// What a program wrote, without the leak checker's list of the suppressions
// it used.
QString withoutSanitizerReport(const QString& text)
{
    const int at = text.indexOf("-----------------------------------------------------\nSuppressions used:");
    return at < 0 ? text : text.left(at);
}

Outcome run(const QString& program, const QStringList& args, const QString& socket = QString(),
            const QString& folder = QString())
{
    static TempDir runtime;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    // No display: a program reads its arguments before it needs one.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    if (!socket.isEmpty())
        env.insert("ZQ640_DEVSIM_SOCKET", socket);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(programPath(program), args);
    Outcome r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = "did not start or did not end: " + p.errorString();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = withoutSanitizerReport(QString::fromUtf8(p.readAllStandardError()));
    return r;
}

std::string show(const QString& program, const QStringList& args)
{
    return (program + " " + args.join(' ')).toStdString();
}

struct Tool {
    const char* program;
    QStringList helpArgs;        // before --help / -h
    QStringList options;         // every option and command the help must name
    std::vector<QStringList> wrong;
};

const std::vector<Tool>& tools()
{
    static const std::vector<Tool> kTools = {
        {"zq640-stage", {}, {"STAGE"}, {{"--bogus"}, {"one", "two"}}},
        {"zq640-handover", {}, {"low", "high", "--hold"},
         {{}, {"middle"}, {"high", "--hold"}, {"high", "--hold", "soon"}, {"low", "--hold", "5"}, {"low", "x"}}},
        {"qpx3host", {}, {"list", "run", "--class", "--with", "--rate", "--block", "--seconds", "--in", "--out",
                          "--set", "--load-preset", "--save-preset", "--params", "--editor", "--window", "--screenshot"},
         {{}, {"play"}, {"list"}, {"run", "m.bundle", "--block", "0"}, {"run", "m.bundle", "--window"},
          {"run", "m.bundle", "--bogus", "1"}}},
        {"stavio-host", {}, {"--modules", "--plugins", "--project", "--script", "--pool", "--name", "--version",
                             "--headless", "--stay"},
         {{}, {"--modules"}, {"--modules", "m", "--bogus"}, {"stray"}, {"--modules", "/no/such/folder", "--headless"}}},
        {"zq640-devsim", {}, {"--socket", "--rate", "--unplugged", "--seed", "--writes-kept", "ctl"},
         {{"--bogus"}, {"--rate", "12345"}, {"--seed"}, {"--seed", "x"}, {"--writes-kept", "0"}, {"stray"}}},
        {"zq640-devsim", {"ctl"}, {"--socket", "status", "plug", "unplug", "rate", "set", "get", "meter", "image", "log",
                                   "writes", "fault", "stop", "help"},
         {{"ctl"}, {"ctl", "--socket"}}},
        {"dodevaz-wav", {}, {"IN.wav", "OUT.wav", "NAME=VALUE", "list", "ratio", "knee"},
         {{}, {"in.wav"}, {"--bogus"}, {"--bogus", "a.wav", "b.wav"}, {"a.wav", "b.wav", "ratio"},
          {"a.wav", "b.wav", "drive=11"}, {"list", "extra"}}},
        {"aurel_ir_wav", {}, {"--type", "--program", "--rate", "--seconds", "FOLDER", "time", "mix"},
         {{}, {"--bogus", "dir"}, {"--rate", "5", "dir"}, {"--type"}, {"dir", "mix=x"}, {"a", "b"}}},
        {"aurel_calibrate", {}, {"OUTPUT.cpp"}, {{}, {"--bogus"}, {"a.cpp", "b.cpp"}}},
        {"mixDeck ZQ640", {}, {"FILE.ZQ640"}, {{"--bogus"}, {"-platform", "offscreen", "-bogus"}}},
    };
    return kTools;
}

TEST(CommandLine, HelpGoesToStandardOutputWithEveryOption)
{
    for (const Tool& t : tools()) {
        for (const char* flag : {"--help", "-h"}) {
            const QStringList args = t.helpArgs + QStringList{flag};
            const Outcome r = run(t.program, args);
            EXPECT_EQ(0, r.status) << show(t.program, args) << "\n" << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith("usage: ")) << show(t.program, args) << " printed:\n" << r.out.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << show(t.program, args) << ":\n" << r.err.toStdString();
            EXPECT_TRUE(r.out.contains("-h, --help")) << show(t.program, args);
            // A line per option: the option in its left column, what it does
            // beside it.
            for (const QString& option : t.options) {
                bool explained = false;
                for (const QString& line : r.out.split('\n')) {
                    const QString trimmed = line.trimmed();
                    const int gap = trimmed.indexOf("  ");
                    if (trimmed.startsWith("usage:") || gap < 0 || trimmed.mid(gap).trimmed().isEmpty())
                        continue;
                    explained = explained ||
                                trimmed.left(gap).split(QRegularExpression("[\\s|,]+")).contains(option);
                }
                EXPECT_TRUE(explained) << show(t.program, args) << " does not explain " << option.toStdString()
                                       << ":\n" << r.out.toStdString();
            }
        }
    }
}

TEST(CommandLine, AWrongArgumentGetsAShortUsageOnStandardErrorAndStatus2)
{
    for (const Tool& t : tools()) {
        for (const QStringList& args : t.wrong) {
            const Outcome r = run(t.program, args);
            EXPECT_EQ(2, r.status) << show(t.program, args) << "\n" << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty()) << show(t.program, args) << ":\n" << r.out.toStdString();
            EXPECT_TRUE(r.err.startsWith(QString(t.program) + ": ")) << show(t.program, args) << ":\n"
                                                                     << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("\nusage: ")) << show(t.program, args) << ":\n" << r.err.toStdString();
            // Short: the usage, not the help.
            EXPECT_LE(r.err.count('\n'), 6) << show(t.program, args) << ":\n" << r.err.toStdString();
        }
    }
}

// A WAVE file of 64 frames of silence, 16-bit stereo at 48 kHz.
std::string silentWav()
{
    const auto le = [](uint32_t v, int bytes) {
        std::string b;
        for (int i = 0; i < bytes; ++i)
            b += char((v >> (8 * i)) & 0xFF);
        return b;
    };
    const uint32_t data = 64 * 4;
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(48000, 4) +
           le(48000 * 4, 4) + le(4, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

// A refusal names what is wrong, once: the option, the folder or file that
// cannot be read and why, the file that is no WAVE file, the output that
// cannot be written.
TEST(CommandLine, ARefusalSaysWhatIsWrong)
{
    TempDir dir;
    dir.write("modules/readme", "no bundles");
    dir.write("words.wav", "these are words, not sound\n");
    dir.write("in.wav", silentWav());
    const QString words = QString::fromStdString(dir / "words.wav");
    const QString in = QString::fromStdString(dir / "in.wav");
    const QString modules = QString::fromStdString(dir / "modules");
    const QString missing = QString::fromStdString(dir / "missing.script");
    const QString fifo = QString::fromStdString(dir / "fifo.script");
    ASSERT_EQ(0, ::mkfifo(fifo.toLocal8Bit().constData(), 0600));
    const QString noFolder = QString::fromStdString(dir / "nodir/out.wav");
    const QString pool = QString::fromStdString(dir / "pool.txt");
    const QString module = stage() + "/QPX3/ZQ640-DoDevaz_s.bundle";
    const struct {
        const char* program;
        QStringList args;
        int status;
        QString says;  // a line of the error output starts with it
    } cases[] = {
        {"mixDeck ZQ640", {"--bogus"}, 2, "mixDeck ZQ640: unknown option --bogus"},
        {"mixDeck ZQ640", {"-style", "fusion", "--bogus", "a.ZQ640"}, 2, "mixDeck ZQ640: unknown option --bogus"},
        {"stavio-host", {"--modules", "/no/such/folder", "--headless"}, 2,
         "stavio-host: cannot read module folder /no/such/folder: No such file or directory"},
        {"stavio-host", {"--modules", QString::fromStdString(dir / "modules"), "--plugins", "/no/such/folder", "--headless"},
         2, "stavio-host: cannot read plug-in folder /no/such/folder: No such file or directory"},
        {"dodevaz-wav", {"--bogus"}, 2, "dodevaz-wav: unknown option --bogus"},
        {"dodevaz-wav", {words, QString::fromStdString(dir / "out.wav")}, 1,
         "dodevaz-wav: cannot read " + words + ": not a WAVE file"},
        {"qpx3host", {"run", module, "--in", words, "--out", QString::fromStdString(dir / "out.wav")}, 1,
         "qpx3host: cannot read " + words + ": not a WAVE file"},
        {"aurel_calibrate", {"--bogus"}, 2, "aurel_calibrate: unknown option --bogus"},
        {"dodevaz-wav", {"list", "extra"}, 2, "dodevaz-wav: list takes no arguments, not extra"},
        {"stavio-host", {"--modules", modules, "--pool", pool, "--headless", "--script", missing}, 2,
         "stavio-host: cannot read " + missing + ": No such file or directory"},
        {"stavio-host", {"--modules", modules, "--pool", pool, "--headless", "--script", fifo}, 2,
         "stavio-host: cannot read " + fifo + ": not a regular file"},
        {"dodevaz-wav", {in, noFolder}, 1, "dodevaz-wav: cannot write " + noFolder + ": No such file or directory"},
        {"aurel_ir_wav", {"--seconds", "0.1", QString::fromStdString(dir / "nodir")}, 1,
         "aurel_ir_wav: cannot write " + QString::fromStdString(dir / "nodir/aurel_hall.wav") +
             ": No such file or directory"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.program, c.args);
        EXPECT_EQ(c.status, r.status) << show(c.program, c.args) << "\n" << r.err.toStdString();
        bool said = false;
        for (const QString& line : r.err.split('\n'))
            said = said || line.startsWith(c.says);
        EXPECT_TRUE(said) << show(c.program, c.args) << " said:\n" << r.err.toStdString();
        for (const QString& line : r.err.split('\n'))
            EXPECT_LE(line.count("nodir/"), 1) << show(c.program, c.args) << " names the file twice:\n"
                                               << line.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir / "out.wav"))) << show(c.program, c.args);
    }
}

// A copy of a staged library cut to 64 KiB (a copy broken off, a full
// disk): every host that is given it refuses it before the loader maps its
// segments past the file's end (the process ended with SIGBUS), names the
// file and why, and goes on as without that library.
TEST(CommandLine, ALibraryCutShortIsRefusedByEveryHostWithItsName)
{
    TempDir dir;
    dir.write("nomodules/readme", "no bundles");
    const auto cutCopy = [&](const QString& bundle, const std::string& folder) {
        const std::string to = dir / folder;
        EXPECT_EQ(0, std::system(("mkdir -p '" + to + "' && cp -r '" + bundle.toStdString() + "' '" + to + "'").c_str()));
        const QString linux = QString::fromStdString(to) + "/" + QFileInfo(bundle).fileName() + "/Contents/Linux";
        const QStringList so = QDir(linux).entryList({"*.so"}, QDir::Files);
        EXPECT_EQ(so.size(), 1) << linux.toStdString();
        const QString path = linux + "/" + so.value(0);
        EXPECT_EQ(0, ::truncate(path.toLocal8Bit().constData(), 64 << 10)) << path.toStdString();
        return QFileInfo(path).canonicalFilePath();
    };
    const QString hall = cutCopy(stage() + "/QPX3/ZQ640-Aurel_HALL.bundle", "plugins");
    const QString hallBundle = QString::fromStdString(dir / "plugins/ZQ640-Aurel_HALL.bundle");
    const QString extension = cutCopy(stage() + "/HostExtensions/zq640_extension.bundle", "modules");
    const QString pool = QString::fromStdString(dir / "pool.txt");
    dir.write("quit.script", "quit\n");
    const QString script = QString::fromStdString(dir / "quit.script");
    const QString nomodules = QString::fromStdString(dir / "nomodules");
    const struct {
        const char* what;
        QStringList args;
        int status;
        QString file;
    } cases[] = {
        {"qpx3host", {"list", hallBundle}, 1, hall},
        {"qpx3host", {"list", hall}, 1, hall},
        {"stavio-host",
         {"--modules", nomodules, "--plugins", QString::fromStdString(dir / "plugins"), "--pool", pool, "--script",
          script, "--headless"},
         0, hall},
        {"stavio-host",
         {"--modules", QString::fromStdString(dir / "modules"), "--plugins", QString::fromStdString(dir / "nomodules"),
          "--pool", pool, "--script", script, "--headless"},
         0, extension},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.what, c.args);
        EXPECT_EQ(c.status, r.status) << show(c.what, c.args) << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.file + ": cut short: ")) << show(c.what, c.args) << " said:\n"
                                                               << r.err.toStdString();
    }
}

// Without a display a program with windows says so in one line and ends
// with status 1, before it loads or holds anything.
TEST(CommandLine, WithoutADisplayAWindowedProgramSaysSoInOneLine)
{
    TempDir dir;
    dir.write("modules/readme", "no bundles");
    const QString module = stage() + "/QPX3/ZQ640-DoDevaz_s.bundle";
    const struct {
        const char* program;
        QStringList args;
    } cases[] = {
        {"mixDeck ZQ640", {}},
        {"stavio-host", {"--modules", QString::fromStdString(dir / "modules"), "--pool", QString::fromStdString(dir / "pool.txt")}},
        {"qpx3host", {"run", module, "--editor", "1", "--window"}},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.program, c.args);
        EXPECT_EQ(1, r.status) << show(c.program, c.args) << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QString(c.program) + ": no display could be opened (DISPLAY=\"\", "
                                                         "QT_QPA_PLATFORM=\"\")"))
            << show(c.program, c.args) << " said:\n" << r.err.toStdString();
        EXPECT_EQ(1, r.err.count('\n')) << show(c.program, c.args) << " said:\n" << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("editor:")) << show(c.program, c.args) << ": " << r.out.toStdString();
    }
}

// A module named without a slash is the file of that name in the current
// folder, not a library on the search path.
TEST(CommandLine, AModuleNamedWithoutASlashIsTheFileInTheCurrentFolder)
{
    const QString folder = stage() + "/QPX3/ZQ640-DoDevaz_s.bundle/Contents/Linux";
    const Outcome bare = run("qpx3host", {"list", "ZQ640-DoDevaz_s.so"}, QString(), folder);
    EXPECT_EQ(0, bare.status) << bare.err.toStdString();
    const Outcome dotted = run("qpx3host", {"list", "./ZQ640-DoDevaz_s.so"}, QString(), folder);
    EXPECT_EQ(0, dotted.status) << dotted.err.toStdString();
    EXPECT_EQ(dotted.out, bare.out);
    EXPECT_FALSE(bare.out.isEmpty());
}

TEST(CommandLine, TheStageToolRefusesAFolderThatIsNotThere)
{
    TempDir dir;
    dir.write("file", "x");
    for (const std::string& path : {dir / "missing", dir / "file"}) {
        const Outcome r = run("zq640-stage", {QString::fromStdString(path)});
        EXPECT_EQ(1, r.status) << path << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromStdString("zq640-stage: " + path + ": "))) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("bundle(s)")) << r.out.toStdString();
    }
    dir.write("stage/readme", "no bundles");
    const Outcome ok = run("zq640-stage", {QString::fromStdString(dir / "stage")});
    EXPECT_EQ(0, ok.status) << ok.out.toStdString() << ok.err.toStdString();
    EXPECT_TRUE(ok.out.contains("0 bundle(s)")) << ok.out.toStdString();
}

TEST(CommandLine, EveryControlCommandRefusesAWrongArgumentWithStatus2)
{
    devsim::DevSimProcess sim;
    ASSERT_TRUE(sim.running());
    const QString socket = QString::fromStdString(sim.socket());
    const std::vector<QString> kWrong = {
        "status now", "plug in", "unplug now", "rate", "rate 12345", "rate fast", "set 16 3", "set 9999 0 1",
        "set 16 0 1 x", "set 16 0 999999", "set 16 0 -1", "set 21 0 17", "get 16", "get 9999 0", "meter 99 100", "meter all 100 moving", "image", "image x",
        "log x", "writes -1", "writes 1 2", "fault bogus", "fault split", "fault split x", "stop now", "help me",
        "frobnicate",
    };
    for (const QString& command : kWrong) {
        const QStringList args = QStringList{"ctl"} + command.split(' ');
        const Outcome r = run("zq640-devsim", args, socket);
        EXPECT_EQ(2, r.status) << show("zq640-devsim", args) << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << show("zq640-devsim", args) << ":\n" << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith("zq640-devsim: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("usage: ")) << show("zq640-devsim", args) << ":\n" << r.err.toStdString();
    }
    // A known fault given no value is told the value it needs.
    const Outcome split = run("zq640-devsim", {"ctl", "fault", "split"}, socket);
    EXPECT_TRUE(split.err.startsWith("zq640-devsim: fault split needs N")) << split.err.toStdString();
    // A value outside the item's range names the range, and nothing is stored.
    const Outcome over = run("zq640-devsim", {"ctl", "set", "16", "3", "999999"}, socket);
    EXPECT_TRUE(over.err.startsWith("zq640-devsim: parameter 16 takes 0..127, not 999999\n")) << over.err.toStdString();
    const Outcome under = run("zq640-devsim", {"ctl", "set", "21", "3", "-17"}, socket);
    EXPECT_TRUE(under.err.startsWith("zq640-devsim: parameter 21 takes -16..16, not -17\n")) << under.err.toStdString();
    // What is right still works, and the device kept what was right.
    const Outcome set = run("zq640-devsim", {"ctl", "set", "16", "3", "90"}, socket);
    EXPECT_EQ(0, set.status) << set.err.toStdString();
    EXPECT_EQ("90\n", set.out.toStdString());
    EXPECT_EQ(90u, sim.get(16, 3));
    EXPECT_EQ(0, run("zq640-devsim", {"ctl", "rate", "96000"}, socket).status);
    EXPECT_EQ("96000", sim.status()["rate"]);
    // A simulator that is not there is a failure, not a wrong command.
    EXPECT_EQ(0, sim.stop());
    const Outcome gone = run("zq640-devsim", {"ctl", "status"}, socket);
    EXPECT_EQ(1, gone.status) << gone.err.toStdString();
}

// The programs with the hand-over, run with the home folder (where the
// hand-over's folder lies) on a full disk: a tiny tmpfs mounted over it in
// a mount namespace of the run's own, filled up to its last block (inodes
// left) or to its last inode. One that needs the hand-over says it cannot
// use it and ends with status 1; none crashes (the sanitizer's report of a
// crash ends with status 1 too, so the message and the folder tell them
// apart) or leaves a file behind; --help needs no hand-over at all.
// The script: the way to fill the disk, then the program and its arguments.
const char kFullDiskScript[] = R"sh(
home=$(getent passwd "$(id -u)" | cut -d: -f6)
mount -t tmpfs -o size=256k,nr_inodes=64,mode=0755 tmpfs "$home" || exit 97
mkdir -m 0700 "$home/.zq640-handover" || exit 97
fill=$1
shift
if [ "$fill" = blocks ]; then
  dd if=/dev/zero of="$home/fill" bs=4k 2>/dev/null
  [ "$(df -P "$home" | awk 'NR==2 {print $4}')" = 0 ] || exit 97
else
  i=0
  while touch "$home/f$i" 2>/dev/null; do i=$((i+1)); done
fi
"$@"
status=$?
echo "left in the folder: [$(ls -A "$home/.zq640-handover" | tr '\n' ' ')]"
exit $status
)sh";

TEST(CommandLine, OnAFullDiskTheHandOverSaysSoAndLeavesNoFile)
{
    // A mount namespace of the run's own: as root directly, otherwise as
    // root of a user namespace of its own.
    const QStringList unshare = ::geteuid() == 0 ? QStringList{"--mount", "--propagation", "private"}
                                                 : QStringList{"--user", "--map-root-user", "--mount"};
    if (QProcess::execute("/usr/bin/unshare", unshare + QStringList{"/bin/true"}) != 0)
        GTEST_SKIP() << "no mount namespace of the test's own (unshare " << unshare.join(' ').toStdString()
                     << " failed)";
    TempDir dir;
    dir.write("script", "select-audio-device \"Ostrel ZQ640\"\nidle 1\nquit\n");
    const QString script = QString::fromStdString(dir / "script");
    const QString extensions = stage() + "/HostExtensions";
    enum Says { kHandOverRefused, kUsage, kAnything };
    const struct {
        const char* program;
        QStringList args;
        int status;
        Says says;
    } cases[] = {
        {"zq640-handover", {"high"}, 1, kHandOverRefused},
        {"zq640-handover", {"low"}, 1, kHandOverRefused},
        // The extension needs the hand-over only once it has a device.
        {"stavio-host", {"--modules", extensions, "--headless", "--script", script}, 0, kAnything},
        {"zq640-handover", {"--help"}, 0, kUsage},
        {"stavio-host", {"--help"}, 0, kUsage},
        {"mixDeck ZQ640", {"--help"}, 0, kUsage},
    };
    for (const char* fill : {"blocks", "inodes"}) {
        for (const auto& c : cases) {
            const std::string what = show(c.program, c.args) + " (no free " + fill + ")";
            SCOPED_TRACE(what);
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(name);
            p.setProcessEnvironment(env);
            p.setStandardInputFile(QProcess::nullDevice());
            p.start("/usr/bin/unshare", unshare + QStringList{"/bin/sh", "-c", kFullDiskScript, "sh", fill,
                                                               programPath(c.program)} + c.args);
            ASSERT_TRUE(p.waitForStarted(10000));
            if (!p.waitForFinished(60000)) {
                p.kill();
                p.waitForFinished(5000);
                ADD_FAILURE() << "did not end";
                continue;
            }
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QString err = withoutSanitizerReport(QString::fromUtf8(p.readAllStandardError()));
            ASSERT_NE(97, p.exitCode()) << "the full disk could not be made: " << err.toStdString();
            // A signal would show as 128 and its number.
            EXPECT_EQ(c.status, p.exitCode()) << err.toStdString();
            EXPECT_TRUE(out.contains("left in the folder: []")) << out.toStdString();
            if (c.says == kUsage) {
                EXPECT_TRUE(out.startsWith("usage: ")) << out.toStdString();
                EXPECT_FALSE(err.contains("hand-over")) << err.toStdString();
            } else if (c.says == kHandOverRefused) {
                EXPECT_TRUE(err.contains("zq640 hand-over: cannot use the semaphore")) << err.toStdString();
                EXPECT_TRUE(err.contains(": No space left on device\n")) << err.toStdString();
            }
        }
    }
}

}  // namespace
