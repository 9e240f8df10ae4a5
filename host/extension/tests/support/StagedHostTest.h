// The staged stavio-host program with the staged extension on a display and
// a simulated ZQ640 of the test's own: a private home with the folders the
// host writes, the extension in its module folder, the stage's plug-ins and
// a script the host runs from its start.
#pragma once

#include "EditorHand.h"
#include "ExtensionTestSupport.h"

#include <QString>
#include <QStringList>

#include <string>

namespace exttest {

class StagedHostTest : public e2e::EditorHostTest {
protected:
    explicit StagedHostTest(const char* prefix) : dir(prefix) {}
    void SetUp() override;

    QString program() const;
    // The script written to the home; the host's arguments to run it and
    // then stay with its windows, or end without any.
    QStringList scriptArguments(const std::string& script, bool stay);
    // The host with its windows on the test's display, staying after its
    // script.
    bool launchWithScript(const std::string& script);

    TempDir dir;
};

} // namespace exttest
