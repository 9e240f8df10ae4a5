// The staged stavio-host as a person uses it: both staged extensions, the
// stage's effect plug-ins found without being named, a simulated ZQ640 of
// the test's own and an Xvfb display of its own, driven through the XTest
// extension by keyboard and pointer only. The first track's pane is opened
// from the Tracks menu and its controls reach the device; the project is
// saved under a name typed into the file panel (which starts in the
// documents folder), and the title names the file, its rate the device's;
// opened again, it shows unmodified; the pane's "Edit Insert" opens the channel strip's editor. After each action the
// device's memory is read and its traffic must settle.
#include "StavioHand.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <initializer_list>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kOwnNames = exttest::useOwnHandoverNames("stavhand");

const QString kEditorTitle = "Ostrel ZQ640 Channel Strip 1-2";

class MainWindowHand : public stavhand::StavioKeysTest {
protected:
    MainWindowHand() : StavioKeysTest("stavhand") {}
    void SetUp() override
    {
        (void)kOwnNames;
        ASSERT_NO_FATAL_FAILURE(StavioKeysTest::SetUp());
    }

    // The host without a plug-in folder named: it finds the stage's.
    void startHost()
    {
        ASSERT_TRUE(launchHost());
        // The extensions may ask first: the driver-setup dialog is
        // cancelled, the offer to select the interface's driver taken.
        QRect main;
        devsim::waitUntil(
            [&] {
                if (focus("TAVR Driver Setup", false))
                    keys->press(XK_Escape);
                else if (focus("Stavio", false))
                    keys->press(XK_Return);
                main = x->findWindow("Untitled - Stavio");
                return !main.isEmpty() || host.state() == QProcess::NotRunning;
            },
            120000);
        ASSERT_FALSE(main.isEmpty()) << "no main window";
    }
    // Waits for a device value after a key; then for the traffic to settle.
    ::testing::AssertionResult reaches(uint16_t id, uint16_t channel, uint32_t wanted)
    {
        if (!devsim::waitUntil([&] { return sim->get(id, channel) == wanted; }, 10000))
            return ::testing::AssertionFailure() << "item " << id << "/" << channel << " is " << sim->get(id, channel)
                                                 << ", not " << wanted;
        return devsim::trafficSettles(*sim);
    }

};

} // namespace

TEST_F(MainWindowHand, TheTracksPaneReachesTheDeviceAndTheProjectKeepsItsFile)
{
    startHost();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(devsim::trafficSettles(*sim, 20000)) << "after the start";

    // The interface's driver (Devices > Audio Device > Ostrel ZQ640), then
    // a new project on its ports.
    ASSERT_TRUE(focus("Untitled - Stavio"));
    keys->press(XK_d, {XK_Alt_L});
    keys->press(XK_Up);  // the last entry: "Sample Rate"
    keys->press(XK_Up);  // "Audio Device"
    keys->press(XK_Right);
    keys->press(XK_Down);
    keys->press(XK_Return);
    keys->press(XK_f, {XK_Alt_L});
    keys->press(XK_n);  // New
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the new project";

    // The first track, then Tracks > Track Pane. Until the extension has
    // claimed the device the track has no pane: the host says so.
    ASSERT_TRUE(focus("Untitled - Stavio"));
    keys->press(XK_Home);
    ASSERT_TRUE(devsim::waitUntil(
        [&] {
            if (!focus("Untitled - Stavio"))
                return false;
            keys->press(XK_t, {XK_Alt_L});
            keys->press(XK_p);
            if (shown("Audio 1", 3000))
                return true;
            if (focus("Stavio", false))
                keys->press(XK_Return);  // "has no pane" yet
            e2e::pause(1000);
            return false;
        },
        120000))
        << "no pane for Audio 1";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the pane opened";

    // The pane's controls in order: insert, edit insert, phase, high-pass
    // filter, reverb send.
    const uint32_t send = sim->get(ChSendFxBusLevel, 0);
    ASSERT_TRUE(focus("Audio 1"));
    keys->press(XK_Down);  // insert: Post
    ASSERT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 10000)) << "no strip inserted";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the insert";
    keys->press(XK_Tab);
    keys->press(XK_Tab);
    keys->press(XK_space);  // phase
    EXPECT_TRUE(reaches(ChPhaseOnf, 0, 1));
    EXPECT_TRUE(reaches(ChPhaseOnf, 1, 1)) << "both ports of the track";
    keys->press(XK_Tab);
    keys->press(XK_space);  // high-pass filter
    EXPECT_TRUE(reaches(ChHpfOnf, 0, 1));
    keys->press(XK_Tab);
    keys->press(XK_Down);  // reverb send one step up
    EXPECT_TRUE(reaches(ChSendFxBusLevel, 0, send + 1));

    // Saved under a typed name: the panel starts in the documents folder,
    // and the title names the file.
    ASSERT_TRUE(focus(QStringList{"Untitled - Stavio", "Untitled* - Stavio"}));
    keys->press(XK_f, {XK_Alt_L});
    keys->press(XK_a);  // Save As...
    ASSERT_TRUE(focus("Save Project"));
    ASSERT_TRUE(e2e::chooseInFileDialog(*x, "Save Project", "mix"));
    EXPECT_TRUE(shown("mix.stavio - Stavio")) << "the title does not name the file";
    std::ifstream saved(dir.file("Documents/mix.stavio"));
    EXPECT_TRUE(saved.good()) << "not saved in the documents folder";
    // The host's rate is the device's (the simulator runs at 44100 Hz).
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nsamplerate\t44100\n"), std::string::npos) << text.substr(0, 200);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after saving";

    // A new project, then the saved one opened again: unmodified.
    ASSERT_TRUE(focus("mix.stavio - Stavio"));
    keys->press(XK_f, {XK_Alt_L});
    keys->press(XK_n);  // New
    ASSERT_TRUE(shown("Untitled - Stavio"));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the new project";
    ASSERT_TRUE(focus("Untitled - Stavio"));
    keys->press(XK_f, {XK_Alt_L});
    keys->press(XK_o);  // Open...
    ASSERT_TRUE(focus("Open Project"));
    ASSERT_TRUE(e2e::chooseInFileDialog(*x, "Open Project", "mix.stavio"));
    ASSERT_TRUE(shown("mix.stavio - Stavio")) << "not opened";
    EXPECT_TRUE(reaches(ChPhaseOnf, 0, 1)) << "the project's pane settings";
    EXPECT_TRUE(reaches(ChHpfOnf, 0, 1));
    // The extensions' idle turns have run by now: still unmodified.
    e2e::pause(3000);
    EXPECT_FALSE(x->findWindow("mix.stavio - Stavio").isEmpty());
    EXPECT_TRUE(x->findWindow("mix.stavio* - Stavio").isEmpty()) << "opening marked the project";

    // The insert's editor, from the stage's plug-ins: the pane again (its
    // controller is new with the project), "Edit Insert" below "Insert".
    ASSERT_TRUE(devsim::waitUntil(
        [&] {
            if (!focus("mix.stavio - Stavio"))
                return false;
            keys->press(XK_Home);
            keys->press(XK_t, {XK_Alt_L});
            keys->press(XK_p);
            return shown("Audio 1", 3000);
        },
        60000));
    ASSERT_TRUE(focus("Audio 1"));
    keys->press(XK_Tab);
    keys->press(XK_space);
    EXPECT_TRUE(shown(kEditorTitle, 30000)) << "the editor did not open";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the editor opened";
}
