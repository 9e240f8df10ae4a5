// A track moved to other inputs of the interface: its settings and its
// channel strip go with it, and the inputs it leaves are reset.
#include "HostSession.h"

#include "ItemIds.h"

namespace exttest {
namespace {

class TrackMove : public HostSession {};

TEST_F(TrackMove, TheNewInputGetsTheTracksSettingsAndTheOldOneIsReset)
{
    startHost();
    ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 3"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Mic") != nullptr; })) << log();
    ASSERT_TRUE(settles());
    ASSERT_TRUE(paneSet("Mic", "phaseInvert", 1));
    ASSERT_TRUE(paneSet("Mic", "highPassFilter", 1));
    ASSERT_TRUE(paneSet("Mic", "reverbSend", 77));
    ASSERT_TRUE(paneSet("Mic", "insertMode", 1));
    ASSERT_TRUE(idleUntil([&] { return device(ChFxInsPostPatch, 2) != 0; }));
    ASSERT_TRUE(paneSet("Mic", "driveAmount", 150));
    ASSERT_TRUE(settles());
    ASSERT_EQ(device(FxCompDrive, uint16(device(ChFxInsPostPatch, 2) - 1)), 150u);
    const uint32 neutralSend = device(ChSendFxBusLevel, 7);  // an input nobody touched
    ASSERT_NE(neutralSend, 77u);

    // From Analog In 3 (channel 2) to Analog In 6 (channel 5).
    ASSERT_TRUE(host->getMixer().assignTrackPorts("Mic", true, {"ZQ640 Analog In 6"}));
    EXPECT_TRUE(settles());

    // The old input is neutral again.
    EXPECT_EQ(device(ChPhaseOnf, 2), 0u);
    EXPECT_EQ(device(ChHpfOnf, 2), 0u);
    EXPECT_EQ(device(ChSendFxBusLevel, 2), neutralSend);
    EXPECT_EQ(device(ChFxInsPostPatch, 2), 0u);
    // The new one has the track's settings and its strip.
    EXPECT_EQ(device(ChPhaseOnf, 5), 1u);
    EXPECT_EQ(device(ChHpfOnf, 5), 1u);
    EXPECT_EQ(device(ChSendFxBusLevel, 5), 77u);
    const uint32 block = device(ChFxInsPostPatch, 5);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(device(FxCompDrive, uint16(block - 1)), 150u);
    // And the track's pane shows them.
    ASSERT_NE(pane("Mic"), nullptr);
    EXPECT_EQ(paneGet("Mic", "phaseInvert"), 1);
    EXPECT_EQ(paneGet("Mic", "highPassFilter"), 1);
    EXPECT_EQ(paneGet("Mic", "reverbSend"), 77);
    EXPECT_EQ(paneGet("Mic", "insertMode"), 1);
    EXPECT_EQ(paneGet("Mic", "driveAmount"), 150);

    // Removing the track resets its inputs too.
    ASSERT_TRUE(host->getMixer().removeTrack("Mic", true));
    EXPECT_TRUE(settles());
    EXPECT_EQ(device(ChPhaseOnf, 5), 0u);
    EXPECT_EQ(device(ChSendFxBusLevel, 5), neutralSend);
    EXPECT_EQ(device(ChFxInsPostPatch, 5), 0u);
}

} // namespace
} // namespace exttest
