// The staged mixer with settings files that are not regular files (a FIFO
// for each of them, or a link to a device node) or too large to be
// settings. It starts with the defaults and says so, ends on SIGTERM at any
// point of its start, and leaves every one of them as it was. A FIFO in its
// plug-in folder is refused the same way.
#include "AppFixture.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <iterator>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace e2e {
namespace {

class SettingsFileEndToEnd : public AppFixture {
protected:
    // The three files the mixer reads at start.
    QStringList settingsFiles() const
    {
        return {home() + "/.config/Korvane/mixDeck ZQ640.conf", home() + "/.config/Korvane/ZQ Editor.conf",
                home() + "/.local/share/Korvane/ZQ Editor/zq640_setting.xml"};
    }
    void makeFolders() const
    {
        QDir().mkpath(home() + "/.config/Korvane");
        QDir().mkpath(home() + "/.local/share/Korvane/ZQ Editor");
    }
    static struct stat lstatOf(const QString& path)
    {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st;
    }
    QString output() { return QString::fromLocal8Bit(app.readAll()); }
};

TEST_F(SettingsFileEndToEnd, FifoSettingsFilesAreLeftAloneAndTheMixerStartsWithDefaults)
{
    makeFolders();
    for (const QString& file : settingsFiles())
        ASSERT_EQ(0, ::mkfifo(QFile::encodeName(file).constData(), 0600)) << file.toStdString();
    captureOutput = true;
    startApplication();
    ASSERT_TRUE(waitForWindow()) << output().toStdString();
    EXPECT_EQ(0, quitApplication());
    const QString said = output();
    for (const QString& file : settingsFiles()) {
        EXPECT_TRUE(S_ISFIFO(lstatOf(file).st_mode)) << file.toStdString();
        if (!file.endsWith("ZQ Editor.conf")) {  // read only when the tool bar asks
            EXPECT_TRUE(said.contains(file + ": not a regular file; the settings' defaults are used for this run and "
                                             "the file is left as it is"))
                << file.toStdString() << "\n"
                << said.toStdString();
        }
    }
    EXPECT_EQ(QDir(home() + "/.config/Korvane").entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << "nothing written beside them";

    // SIGTERM at once, while it starts: it ends.
    startApplication();
    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(60000)) << "the mixer did not end on SIGTERM during its start";
    // It quits with status 0, or ends by the signal itself when it came
    // before the mixer handles it; never a crash or a leak's status.
    EXPECT_TRUE(app.exitStatus() == QProcess::NormalExit ? app.exitCode() == 0 : app.exitCode() == SIGTERM)
        << (app.exitStatus() == QProcess::NormalExit ? "exit code " : "signal ") << app.exitCode();
    for (const QString& file : settingsFiles())
        EXPECT_TRUE(S_ISFIFO(lstatOf(file).st_mode)) << file.toStdString();
}

// Settings files linked to a character device of the test's own (the
// numbers of /dev/null): the mixer reads neither, and writes over neither
// when it ends; the node and the links stay as they were.
TEST_F(SettingsFileEndToEnd, SettingsLinkedToADeviceLeaveTheDeviceIntact)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root makes a device node";
    makeFolders();
    const QString node = home() + "/null";
    ASSERT_EQ(0, ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)));
    for (const QString& file : settingsFiles())
        ASSERT_TRUE(QFile::link(node, file)) << file.toStdString();
    captureOutput = true;
    startApplication();
    ASSERT_TRUE(waitForWindow()) << output().toStdString();
    EXPECT_EQ(0, quitApplication());
    const QString said = output();
    EXPECT_TRUE(said.contains(settingsFiles()[0] + ": its link leads to " + node + ", which is not a regular file"))
        << said.toStdString();
    const struct stat st = lstatOf(node);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(makedev(1, 3), st.st_rdev);
    for (const QString& file : settingsFiles())
        EXPECT_TRUE(S_ISLNK(lstatOf(file).st_mode)) << file.toStdString();
}

// Settings files past their size caps (sparse, so no disk is used): read as
// none, said so, and not written over when the mixer ends and keeps its
// window's place and pages.
TEST_F(SettingsFileEndToEnd, SettingsFilesTooLargeToReadAreNotWrittenOver)
{
    makeFolders();
    const struct {
        QString file;
        QByteArray start;
        off_t size;
        QString why;
    } cases[] = {
        {settingsFiles()[0], "[General]\nx=100\n", (off_t(1) << 20) + 1, "larger than 1 MiB"},
        {settingsFiles()[2], "<ZQ640SettingFile>\n", (off_t(16) << 20) + 1, "larger than 16 MiB"},
    };
    std::vector<struct stat> before;
    for (const auto& c : cases) {
        QFile f(c.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.start);
        f.close();
        ASSERT_EQ(0, ::truncate(QFile::encodeName(c.file).constData(), c.size));
        before.push_back(lstatOf(c.file));
    }
    captureOutput = true;
    startApplication();
    ASSERT_TRUE(waitForWindow()) << output().toStdString();
    EXPECT_EQ(0, quitApplication());
    const QString said = output();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_TRUE(said.contains(c.file + ": " + c.why +
                                  "; the settings' defaults are used for this run and the file is left as it is"))
            << c.file.toStdString() << "\n"
            << said.toStdString();
        const struct stat after = lstatOf(c.file);
        EXPECT_EQ(before[i].st_ino, after.st_ino) << c.file.toStdString();
        EXPECT_EQ(before[i].st_size, after.st_size) << c.file.toStdString();
        EXPECT_EQ(before[i].st_mtim.tv_nsec, after.st_mtim.tv_nsec) << c.file.toStdString();
    }
}

// A copy of the staged application whose plug-in folder holds a bundle with
// a FIFO as its manifest, beside the real bundles: nobody writes to it, so
// opening it would wait for ever. The mixer says what it refused, shows its
// window, and ends on SIGTERM.
TEST_F(SettingsFileEndToEnd, AFifoInThePlugInFolderIsRefusedAndTheMixerStillEnds)
{
    const QString real = qEnvironmentVariable("ZQ640_APP_DIR");
    const QString copy = applicationCopy(home() + "/app");
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_TRUE(QDir().mkpath(copy + "/contents/plugins/Fifo.bundle/Contents"));
    const QString info = copy + "/contents/plugins/Fifo.bundle/Contents/Info";
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(info).constData(), 0600));

    captureOutput = true;
    qputenv("ZQ640_APP_DIR", copy.toLocal8Bit());
    startApplication();
    qputenv("ZQ640_APP_DIR", real.toLocal8Bit());
    EXPECT_TRUE(waitForWindow()) << output().toStdString();
    EXPECT_EQ(0, quitApplication()) << "the mixer did not end on SIGTERM";
    const QString said = output();
    EXPECT_TRUE(said.contains("Fifo.bundle: Contents/Info: not a regular file")) << said.toStdString();
    EXPECT_TRUE(S_ISFIFO(lstatOf(info).st_mode));
}

}  // namespace
}  // namespace e2e
