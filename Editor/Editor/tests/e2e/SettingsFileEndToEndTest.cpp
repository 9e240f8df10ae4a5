// The staged mixer with settings files that are not regular files: a FIFO
// for each of them, or a link to a device node. It starts with the
// defaults and says so, ends on SIGTERM at any point of its start, and
// leaves every one of them as it was.
#include "AppFixture.h"

#include <QDir>
#include <QFile>

#include <csignal>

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
        if (!file.endsWith("ZQ Editor.conf"))  // read only when the tool bar asks
            EXPECT_TRUE(said.contains(file + ": not a regular file; the settings' defaults are used for this run and "
                                             "the file is left as it is"))
                << file.toStdString() << "\n"
                << said.toStdString();
    }
    EXPECT_EQ(QDir(home() + "/.config/Korvane").entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << "nothing written beside them";

    // SIGTERM at once, while it starts: it ends.
    startApplication();
    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(60000)) << "the mixer did not end on SIGTERM during its start";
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

}  // namespace
}  // namespace e2e
