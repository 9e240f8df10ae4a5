// The test application's private folder: made in the system's temporary
// folder for each test process, and gone when the process ends.
#include "ChildProcess.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const char kChildFlag[] = "ZQTEST_TESTAPP_CHILD";

// Runs only inside the child started below.
TEST(TestAppFolder, ChildMakesItsFolder)
{
    if (!std::getenv(kChildFlag))
        GTEST_SKIP() << "run by TestAppFolder.IsRemovedWhenTheProcessEnds";
    zqtest::ensureApp();
    const QString folder = zqtest::userFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(folder.startsWith(QDir::tempPath())) << folder.toStdString();
}

TEST(TestAppFolder, IsRemovedWhenTheProcessEnds)
{
    if (std::getenv(kChildFlag))
        GTEST_SKIP();
    QTemporaryDir tmp;
    QTemporaryDir runtime;  // Qt makes one in the temporary folder without it
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert(kChildFlag, "1");
    zqtest::ChildProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromLocal8Bit("/proc/self/exe"), {"--gtest_filter=TestAppFolder.ChildMakesItsFolder"});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
        << "the test application's folder was left behind";
}

}  // namespace
