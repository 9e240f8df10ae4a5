// The program on the stage starts, registers the bundles of its own
// contents/plugins and binds the parameter memory by its factory id.
#include "TestApp.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

namespace {

const char kProgram[] = "mixDeck ZQ640";

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        // A copy of the application folder, so that only our bundles are in it.
        const std::string staged = envOr("ZQ640_APP_DIR", "") + "/" + kProgram;
        ASSERT_EQ(std::system(("mkdir -p '" + dir / "Test.app/contents/plugins" + "' && cp '" + staged + "' '" +
                               dir / "Test.app" + "'")
                                  .c_str()),
                  0);
    }

    int run(std::string& err)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZQ640_FAKE_MEMAPI_LOG", QString::fromStdString(dir / "memapi.log"));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(dir / "Test.app/" + kProgram), QStringList());
        EXPECT_TRUE(p.waitForFinished(60000));
        err = p.readAllStandardError().toStdString();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    TempDir dir;
};

TEST_F(ProgramTest, BindsTheParameterMemoryFoundInItsPluginsFolder)
{
    const std::string bundle = envOr("ZQ640_TEST_STAGE_DIR", "") + "/app-plugins/FakeMemAPI.bundle";
    ASSERT_EQ(std::system(("cp -r '" + bundle + "' '" + dir / "Test.app/contents/plugins/" + "'").c_str()), 0);
    std::string err;
    EXPECT_EQ(run(err), 0) << err;
    EXPECT_EQ(readTextFile(dir / "memapi.log"), "Made\nCreate\nReleased\n");
}

TEST_F(ProgramTest, WithoutTheLibraryItSaysSoAndFails)
{
    std::string err;
    EXPECT_EQ(run(err), 1);
    EXPECT_NE(err.find("the parameter memory library is not installed"), std::string::npos) << err;
}

}  // namespace
