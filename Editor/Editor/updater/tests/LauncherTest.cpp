// Starting what an archive brought: the firmware updater's exit code, the
// installer stand-in and the application's close, and what is refused.
#include "Launcher.h"

#include "TestApp.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Counts the close requests posted to the application and keeps them from
// closing the test's windows.
class CloseCatcher : public QObject {
public:
    // The filter hangs on the application object itself, so events for objects of the main thread
    // pass through it from here until the destructor takes it off.
    CloseCatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~CloseCatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    int closes = 0;

protected:
    // Returning true ends the delivery, so a close sent to the application object is counted and
    // goes no further. Anything else, close events of single windows included, returns false and
    // is delivered as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Close) {
            ++closes;
            return true;
        }
        return false;
    }
};

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(unpack()));
        // mkpath() leaves the mode to the umask; the chmod makes the folder the owner's alone
        // whatever the umask is.
        ASSERT_EQ(::chmod(QFile::encodeName(unpack()).constData(), 0700), 0);
    }
    void TearDown() override { unsetenv("ZQ640_INSTALLER"); }
    QString unpack() const { return dir.filePath("Firm"); }
    // A script that records its arguments and exits with `code`.
    QString script(const QString& path, int code)
    {
        // The log lies outside the unpack folder and is appended to, so it holds each start since
        // it was last removed.
        const QString log = dir.filePath("args.log");
        EXPECT_TRUE(updtest::writeFile(
            path, QString("#!/bin/sh\necho \"$@\" >> '%1'\nexit %2\n").arg(log).arg(code).toUtf8()));
        ::chmod(QFile::encodeName(path).constData(), 0600);  // the launcher makes it executable
        return path;
    }
    QString args() const { return QString::fromUtf8(updtest::readFile(dir.filePath("args.log"))).trimmed(); }
    // Runs a step to its report.
    std::pair<bool, bool> run(Launcher& step)
    {
        // The spy must exist before exec(), because the step may report before exec() returns.
        // wait() sees only later signals, hence the check for a report that is already there.
        QSignalSpy spy(&step, &UpdateAction::finished);
        step.exec();
        if (spy.isEmpty() && !spy.wait(30000))
            return {false, false};
        // The first value says that a report came, the second what it said; a timeout gives
        // {false, false} and so stays apart from a reported failure.
        return {true, spy.first().first().toBool()};
    }

    // Members are constructed in this order and before SetUp() runs. A QWidget needs an
    // application object, so this one has to stand ahead of parent.
    updtest::AppFirst app_;
    QTemporaryDir dir;
    QWidget parent;
};

TEST_F(LauncherTest, TheFirmwareUpdatersExitCodeDecidesWhetherTheRunGoesOn)
{
    for (int code : {1, 0}) {
        // The script appends, so without this the second round would read two lines of "-r".
        QFile::remove(dir.filePath("args.log"));
        const QString bundle = unpack() + "/Updater.app";
        QDir().mkpath(bundle + "/Contents/MacOS");
        // The step is given only the bundle; the script that has to run is the file inside it.
        script(bundle + "/Contents/MacOS/Updater", code);
        FirmUpdater step(&parent, bundle, {});
        step.setUnpackFolder(unpack() + "/");
        updtest::DialogDriver driver;
        const auto [reported, ok] = run(step);
        ASSERT_TRUE(reported);
        // Contrary to shell habit, exit code 1 lets the run go on and 0 stops it.
        EXPECT_EQ(ok, code == 1) << "exit code " << code;
        EXPECT_EQ(args(), "-r");
        ASSERT_EQ(driver.texts.size(), 1);
        EXPECT_TRUE(driver.texts[0].startsWith("The system starts the ZQ640 firmware update.")) << code;
    }
}

TEST_F(LauncherTest, RefusingTheConfirmationStartsNothing)
{
    // Had this script run, its code 1 would have counted as success, so a false report can come
    // only from the refused dialog.
    const QString program = script(unpack() + "/Updater.exe", 1);
    FirmUpdater step(&parent, program, {});
    step.setUnpackFolder(unpack());
    updtest::DialogDriver driver;
    driver.answer = [](const QString&) { return QMessageBox::Cancel; };
    const auto [reported, ok] = run(step);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(ok);
    EXPECT_EQ(args(), "");
}

TEST_F(LauncherTest, OnlyAPrivateFileInsideTheUnpackFolderIsStarted)
{
    const QString inside = script(unpack() + "/Updater.exe", 1);
    // An ordinary script like the one inside, so its place is the only ground for refusing it.
    const QString outside = script(dir.filePath("Other.exe"), 1);
    QDir().mkpath(unpack() + "/sub");
    QFile::link(outside, unpack() + "/Linked.exe");
    // The link leads back to the temporary folder, so sub/up/Other.exe reads like a path inside
    // the unpack folder but names the script outside.
    QFile::link(dir.path(), unpack() + "/sub/up");
    const QString groupWritable = script(unpack() + "/Shared.exe", 1);
    ::chmod(QFile::encodeName(groupWritable).constData(), 0620);

    Launcher& probe = *new FirmUpdater(&parent, inside, {});
    std::unique_ptr<Launcher> owner(&probe);
    probe.setUnpackFolder(unpack());
    EXPECT_TRUE(probe.verifyTrust(inside));
    EXPECT_FALSE(probe.verifyTrust(outside));
    EXPECT_FALSE(probe.verifyTrust(unpack() + "/Linked.exe"));
    EXPECT_FALSE(probe.verifyTrust(unpack() + "/sub/up/Other.exe"));
    // As text this path begins with the unpack folder; only resolving the ".." shows that it
    // leaves it.
    EXPECT_FALSE(probe.verifyTrust(unpack() + "/../Other.exe"));
    EXPECT_FALSE(probe.verifyTrust(groupWritable));
    EXPECT_FALSE(probe.verifyTrust(unpack() + "/sub")) << "a folder is no program";
    // The second argument admits a folder, which the line before shows refused without it.
    EXPECT_TRUE(probe.verifyTrust(unpack() + "/sub", true));

    FirmUpdater step(&parent, unpack() + "/Linked.exe", {});
    step.setUnpackFolder(unpack());
    updtest::DialogDriver driver;
    const auto [reported, ok] = run(step);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(ok);
    EXPECT_EQ(args(), "") << "nothing ran";
    // The first dialog is the confirmation, which comes before the check of the program; the
    // second is the refusal.
    ASSERT_EQ(driver.texts.size(), 2);
    EXPECT_EQ(driver.texts[1], "The program " + unpack() + "/Linked.exe could not be verified and is not started.");
}

TEST_F(LauncherTest, APackageGoesToTheInstallerAndTheApplicationCloses)
{
    const QString installer = script(dir.filePath("installer.sh"), 0);
    ::chmod(QFile::encodeName(installer).constData(), 0700);
    setenv("ZQ640_INSTALLER", installer.toUtf8().constData(), 1);
    const QString package = unpack() + "/ZQ640 Tools.pkg";
    ASSERT_TRUE(updtest::writeFile(package, "package"));
    ::chmod(QFile::encodeName(package).constData(), 0600);

    // Installed before the run, since the close may be posted while the step is still at work.
    CloseCatcher catcher;
    ToolsUpdater step(&parent, package, {}, "Tools");
    step.setUnpackFolder(unpack());
    updtest::DialogDriver driver;
    const auto [reported, ok] = run(step);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(ok);
    ASSERT_EQ(driver.texts.size(), 1);
    EXPECT_TRUE(driver.texts[0].startsWith("This application will terminate after the Tools installer launches."));
    // A posted event counts only once it is delivered, so the queue is emptied before the count is
    // read.
    zqtest::processPosted();
    EXPECT_EQ(catcher.closes, 1);
    // The installer is a process of its own and may write its log after the step has reported.
    ASSERT_TRUE(zqtest::waitOnGui([&] { return !args().isEmpty(); }, 10000));
    EXPECT_EQ(args(), package) << "one argument, spaces and all";
}

TEST_F(LauncherTest, AnInstallerThatCannotStartIsReportedAndTheApplicationStays)
{
    setenv("ZQ640_INSTALLER", dir.filePath("no-such-installer").toUtf8().constData(), 1);
    const QString package = unpack() + "/Tools.pkg";
    ASSERT_TRUE(updtest::writeFile(package, "package"));
    CloseCatcher catcher;
    ToolsUpdater step(&parent, package, {}, "Tools");
    step.setUnpackFolder(unpack());
    updtest::DialogDriver driver;
    const auto [reported, ok] = run(step);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(ok);
    ASSERT_EQ(driver.texts.size(), 2);
    EXPECT_EQ(driver.texts[1], "The installer no-such-installer could not be started.");
    // Emptying the queue first gives the zero its meaning: a close that had been posted would have
    // been counted by now.
    zqtest::processPosted();
    EXPECT_EQ(catcher.closes, 0);
}

}  // namespace
