// Every program of the stage with a command line follows one convention:
// --help and -h print the usage and a line per option on standard output
// and exit 0; a wrong argument prints a short usage on standard error and
// exits 2 (every `zq640-devsim ctl` command too, against a simulator of the
// test's own).
#include "DevSimProcess.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>
#include <unistd.h>
#include <vector>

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

Outcome run(const QString& program, const QStringList& args, const QString& socket = QString())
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
          {"a.wav", "b.wav", "drive=11"}}},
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

// A refusal names what is wrong: the option, the folder that cannot be
// read, the file that is no WAVE file.
TEST(CommandLine, ARefusalSaysWhatIsWrong)
{
    TempDir dir;
    dir.write("modules/readme", "no bundles");
    dir.write("words.wav", "these are words, not sound\n");
    const QString words = QString::fromStdString(dir / "words.wav");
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
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.program, c.args);
        EXPECT_EQ(c.status, r.status) << show(c.program, c.args) << "\n" << r.err.toStdString();
        bool said = false;
        for (const QString& line : r.err.split('\n'))
            said = said || line.startsWith(c.says);
        EXPECT_TRUE(said) << show(c.program, c.args) << " said:\n" << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir / "out.wav"))) << show(c.program, c.args);
    }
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
        "set 16 0 1 x", "get 16", "get 9999 0", "meter 99 100", "meter all 100 moving", "image", "image x",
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
