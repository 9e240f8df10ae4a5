/*
 * Prepares a private home for the staged host program and launches it with a script. SetUp makes
 * the folders that launchWithScript later names in the arguments and the XDG variables, so it must
 * have run first.
 */
#include "StagedHostTest.h"

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace exttest {

void StagedHostTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(EditorHostTest::SetUp());
    // It asks before it drops a changed project: ended as a session ends it.
    host.ending = e2e::HostProgram::Ending::Terminating;
    for (const char* sub : {"modules", "data", "config"})
        ASSERT_EQ(::mkdir(dir.file(sub).c_str(), 0700), 0) << sub;
    // The link needs the modules folder made above. Removing the home deletes the link, not the
    // staged bundle.
    ASSERT_EQ(::symlink(stagedExtensionPath().c_str(), dir.file("modules/zq640_extension.bundle").c_str()), 0);
}

QString StagedHostTest::program() const
{
    return QString::fromStdString(stageDir()) + "/bin/stavio-host";
}

QStringList StagedHostTest::scriptArguments(const std::string& script, bool stay)
{
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the host starts.
    std::ofstream(dir.file("script.txt")) << script;
    const QString stage = QString::fromStdString(stageDir());
    const QString home = QString::fromStdString(dir.path);
    return {"--modules", home + "/modules", "--plugins", stage + "/QPX3", "--script", home + "/script.txt",
            "--pool",    home + "/pool.txt", stay ? "--stay" : "--headless"};
}

bool StagedHostTest::launchWithScript(const std::string& script)
{
    const QString home = QString::fromStdString(dir.path);
    return host.launch(*x, *sim, home, program(), scriptArguments(script, true),
                       {"XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data"});
}

} // namespace exttest
