// The staged stavio-host program with the staged extension and a simulated
// ZQ640 of the test's own, driven by the host's script where the action is
// not a window's (starting, saving, reopening) and by the simulator's
// control for the cable: a project saved without a strip reopens without a
// word, and a device unplugged and plugged back gets the project's settings
// and windows again. The device's memory is read from the simulator and its
// traffic checked to settle.
#include "StagedHostTest.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <sstream>

namespace {

const int kOwnNames = exttest::useOwnHandoverNames("devproject");

const QString kStripTitle = "Ostrel ZQ640 Channel Strip 1-2";
const QString kSetupTitle = "Ostrel ZQ640 Hardware Setup";

// The interface's driver and a project whose first track ("Audio 1", on the
// first two analog inputs) has its pane.
const char* const kStart = R"(answer-alert 2 checked
select-audio-device "Ostrel ZQ640"
new-project Session
wait-track-pane "Audio 1" 120
)";

class DeviceProject : public exttest::StagedHostTest {
protected:
    DeviceProject() : StagedHostTest("devproject") {}
    void SetUp() override
    {
        (void)kOwnNames;
        StagedHostTest::SetUp();
    }

    // The host without windows, its script run to the end: what it printed
    // (its log), empty when it did not end well in time.
    std::string runHeadless(const std::string& script)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = QString::fromStdString(dir.path);
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_RUNTIME_DIR", home);
        env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(sim->socket()));
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program(), scriptArguments(script, false));
        if (!p.waitForStarted(10000))
            return std::string();
        std::string out;
        while (!p.waitForFinished(200))
            out += p.readAll().toStdString();
        out += p.readAll().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out;
        EXPECT_EQ(p.exitCode(), 0) << out;
        return out;
    }
    bool windowShown(const QString& title) { return !x->findWindow(title).isEmpty(); }
};

// Lines of text holding what.
int linesWith(const std::string& text, const std::string& what)
{
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        n += line.find(what) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace

// A project saved with the extension and no strip inserted holds the strip
// part of its input bus all zero; opened again, it raises no alert and the
// device keeps no strip on the input.
TEST_F(DeviceProject, AProjectSavedWithoutAStripReopensWithoutAnAlert)
{
    const std::string file = dir.file("session.stv");
    const std::string saved = runHeadless(std::string(kStart) + "save \"" + file + "\"\nquit\n");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const auto set = exttest::readStoredSet(file);
    ASSERT_EQ(set.count("IPOINT0-0"), 1u) << saved;
    ASSERT_EQ(set.at("IPOINT0-0"), "0");
    ASSERT_EQ(set.at("FXATTACK0-0"), "0") << "no strip, nothing captured";

    // Its settings are read as the project becomes active, before its
    // track has a pane.
    const std::string reopened = runHeadless("answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\n"
                                             "open-project \"" +
                                             file + "\"\nwait-track-pane \"Audio 1\" 120\nquit\n");
    ASSERT_FALSE(reopened.empty());
    EXPECT_EQ(linesWith(reopened, "cannot take"), 0) << reopened;
    EXPECT_EQ(linesWith(reopened, "project settings:"), 0) << reopened;
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), 0u);
    EXPECT_EQ(sim->get(ChFxInsPrePatch, 0), 0u);
}

// The cable pulled and plugged back while a strip sits on the track's insert
// with its editor and the hardware-setup window open: the device gets the
// project's strip and its values again, and both windows come back.
TEST_F(DeviceProject, APlugBackGivesTheDeviceTheProjectsStripAndWindows)
{
    ASSERT_TRUE(launchWithScript(std::string(kStart) +
                                 "set-track-pane \"Audio 1\" insertMode 1\n"
                                 "set-track-pane \"Audio 1\" editInsert 1\n"
                                 "open-device-menu \"Audio Hardware Setup \"\n"));
    ASSERT_TRUE(devsim::waitUntil([&] { return windowShown(kStripTitle) && windowShown(kSetupTitle); }, 120000))
        << "strip editor " << windowShown(kStripTitle) << ", hardware setup " << windowShown(kSetupTitle);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const uint32_t insert = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(insert, 0u);
    const uint16_t block = uint16_t(insert - 1);
    // A ratio of the project's own, set on the front panel.
    const uint32_t ratio = sim->get(FxCompRatio, block) == 40 ? 41 : 40;
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompRatio) + " " + std::to_string(block) + " " +
                         std::to_string(ratio))
                    .ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim));

    ASSERT_TRUE(sim->ctl("unplug").ok);
    EXPECT_TRUE(devsim::waitUntil([&] { return !windowShown(kStripTitle) && !windowShown(kSetupTitle); }, 30000))
        << "the windows of a device that is gone stay open";
    ASSERT_TRUE(sim->ctl("plug").ok);

    // Back, the device gets the strip first; a second later the recall takes
    // the inserts off and sends the project's strips and values anew, and a
    // busy host looks quiet in between. The recall ends by opening the
    // project's windows again.
    EXPECT_TRUE(devsim::waitUntil([&] { return windowShown(kStripTitle) && windowShown(kSetupTitle); }, 60000))
        << "strip editor " << windowShown(kStripTitle) << ", hardware setup " << windowShown(kSetupTitle);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const uint32_t back = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(back, 0u) << "the device came back without the project's strip";
    EXPECT_EQ(sim->get(FxCompRatio, uint16_t(back - 1)), ratio) << "the strip's ratio";
}

// A strip on a track's insert when the host quits: the extension gives the
// device's block back before it lets the device go, so the mixer
// application finds the insert free.
TEST_F(DeviceProject, QuittingGivesTheInsertBack)
{
    const std::string out = runHeadless(std::string(kStart) + "set-track-pane \"Audio 1\" insertMode 1\nquit\n");
    ASSERT_FALSE(out.empty());
    const std::string log = sim->text("log");
    ASSERT_NE(log.find("effect assign, type 0, channel 0"), std::string::npos) << "the strip never went on";
    EXPECT_NE(log.find("effect removal, type 0, channel 0"), std::string::npos);
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), 0u);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
}
