// The audio device as a person chooses it in the staged stavio-host, with
// both staged extensions, a simulated ZQ640 and an Xvfb display of the
// test's own, keyboard and pointer through XTest only:
// - chosen in Devices > Audio Device, the project's tracks go to the
//   interface's ports (the first track's pane opens and reaches the device);
//   a track that shares a port is refused a pane with the way out, and
//   Tracks > Move Track to Other Ports gives it one;
// - chosen in the driver-setup dialog with "Don't ask again" ticked, it is
//   the device of the next start, which asks nothing.
// After each action the device's memory is read and its traffic must settle.
#include "StavioHand.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kOwnNames = exttest::useOwnHandoverNames("stavdev");

const QStringList kMainWindow = {"Untitled - Stavio", "Untitled* - Stavio"};

class AudioDeviceHand : public stavhand::StavioKeysTest {
protected:
    AudioDeviceHand() : StavioKeysTest("stavdev") {}
    void SetUp() override
    {
        (void)kOwnNames;
        ASSERT_NO_FATAL_FAILURE(StavioKeysTest::SetUp());
    }

    // How the driver-setup dialog (which driver should the host use?) is answered.
    enum class Answer { Cancel, InterfaceDontAskAgain, NotAsked };
    // Starts the host on the test's pool and answers the driver-setup
    // dialog so; with NotAsked, a dialog that shows fails the test.
    void startHost(Answer answer)
    {
        ASSERT_TRUE(launchHost());
        QRect main;
        bool asked = false;
        devsim::waitUntil(
            [&] {
                if (focus("TAVR Driver Setup", false)) {
                    asked = true;
                    if (answer == Answer::InterfaceDontAskAgain) {
                        // The keyboard starts on "USB driver" (the FireWire
                        // one is off); the device list, then the check box.
                        keys->press(XK_space);
                        keys->press(XK_Tab);
                        keys->press(XK_Tab);
                        keys->press(XK_space);  // "Don't ask again"
                        keys->press(XK_Return);  // OK
                    } else {
                        keys->press(XK_Escape);
                    }
                } else if (focus("Stavio", false)) {
                    // The extension's own offer of the interface's driver: "No".
                    keys->press(XK_Tab);
                    keys->press(XK_space);
                }
                main = x->findWindow("Untitled - Stavio");
                return !main.isEmpty() || host.state() == QProcess::NotRunning;
            },
            120000);
        ASSERT_FALSE(main.isEmpty()) << "no main window";
        if (answer == Answer::NotAsked) {
            // The extensions ask as they start: give them time.
            e2e::pause(3000);
            EXPECT_FALSE(asked || !x->findWindow("TAVR Driver Setup").isEmpty()) << "asked again";
        } else {
            EXPECT_TRUE(asked) << "the driver-setup dialog did not show";
        }
    }
    // Selects a row of the track list (a key: Home the first, End the
    // last) and asks for its pane (Tracks > Track Pane) until it opens;
    // each refusal's alert is closed. False when it never opens.
    bool openPane(KeySym row, const QString& track, int timeoutMs)
    {
        return devsim::waitUntil(
            [&] {
                if (!focus(kMainWindow))
                    return false;
                keys->press(row);
                keys->press(XK_t, {XK_Alt_L});
                keys->press(XK_p);
                if (shown(track, 3000))
                    return true;
                if (focus("Stavio", false))
                    keys->press(XK_Return);  // "has no pane" (yet)
                e2e::pause(1000);
                return false;
            },
            timeoutMs);
    }
    // Insert -> Post on the open pane of the track: the strip goes to the
    // device's channel, and the traffic settles.
    ::testing::AssertionResult insertsAStrip(const QString& track, uint16_t channel)
    {
        if (!focus(track))
            return ::testing::AssertionFailure() << "no pane " << track.toStdString();
        keys->press(XK_Down);  // insert: Post
        if (!devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, channel) != 0; }, 10000))
            return ::testing::AssertionFailure() << "no strip inserted on channel " << channel;
        return devsim::trafficSettles(*sim);
    }
    std::string pool() const
    {
        std::ifstream in(dir.file("pool.txt"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

};

} // namespace

TEST_F(AudioDeviceHand, ChoosingTheInterfaceMovesTheTracksToItsPorts)
{
    startHost(Answer::Cancel);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(devsim::trafficSettles(*sim, 20000)) << "after the start";
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), 0u);

    // Devices > Audio Device > Ostrel ZQ640, nothing else: the project's
    // tracks follow, and the first one's pane opens once the extension has
    // claimed the device.
    ASSERT_TRUE(focus(kMainWindow));
    keys->press(XK_d, {XK_Alt_L});
    keys->press(XK_Up);  // the last entry: "Sample Rate"
    keys->press(XK_Up);  // "Audio Device"
    keys->press(XK_Right);
    keys->press(XK_Down);  // "Ostrel ZQ640"
    keys->press(XK_Return);
    EXPECT_TRUE(devsim::trafficSettles(*sim, 20000)) << "after the device was chosen";
    ASSERT_TRUE(openPane(XK_Home, "Audio 1", 60000)) << "no pane for Audio 1";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the pane opened";
    EXPECT_TRUE(insertsAStrip("Audio 1", 0));

    // Tracks > Add Track, a mono track put by hand on the first input, one
    // Audio 1 has: the dialog refuses it with a word and stays. On the third
    // input, free, the track is added and has a pane of its own, on the
    // device's channel 2.
    ASSERT_TRUE(focus(kMainWindow));
    keys->press(XK_t, {XK_Alt_L});
    keys->press(XK_a);
    ASSERT_TRUE(focus("Add Track"));
    keys->press(XK_Tab);  // direction
    keys->press(XK_Tab);  // port
    keys->press(XK_Home);  // ZQ640 Analog In 1
    keys->press(XK_Return);
    EXPECT_TRUE(focus("Add Track")) << "a port another track uses was taken";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the refusal";
    keys->press(XK_Down);
    keys->press(XK_Down);  // ZQ640 Analog In 3
    keys->press(XK_Return);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the track was added";
    ASSERT_TRUE(focus(kMainWindow));
    ASSERT_TRUE(openPane(XK_End, "Audio 2", 60000)) << "no pane for the added track";
    EXPECT_TRUE(insertsAStrip("Audio 2", 2));
    EXPECT_NE(sim->get(ChFxInsPostPatch, 0), 0u) << "Audio 1 keeps its strip";
}

TEST_F(AudioDeviceHand, TheDriverChosenInTheSetupDialogIsTheNextStartsDevice)
{
    startHost(Answer::InterfaceDontAskAgain);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(devsim::trafficSettles(*sim, 20000)) << "after the start";
    ASSERT_TRUE(devsim::waitUntil([&] { return pool().find("KorvaneService\tUnaskable\ti\t1\n") != std::string::npos; },
                                  10000))
        << "not ticked:\n" << pool();
    host.end();
    ASSERT_EQ(host.state(), QProcess::NotRunning);

    // The next start asks nothing and is on the interface: the first
    // track's pane opens and reaches the device.
    startHost(Answer::NotAsked);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(devsim::trafficSettles(*sim, 20000)) << "after the second start";
    ASSERT_TRUE(openPane(XK_Home, "Audio 1", 60000)) << "not on the interface: no pane for Audio 1";
    EXPECT_TRUE(insertsAStrip("Audio 1", 0));
}
