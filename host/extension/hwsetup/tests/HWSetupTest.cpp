// Reverb and send settings: writes only what differs, one rebuild request at
// a time, and the device record kept in step.
#include "HWSetupFixture.h"

#include "DeviceInfo.h"
#include "ItemTable.h"
#include "PaneClassIds.h"

namespace hwtest {
namespace {

TEST_F(HWSetupTest, ReverbTypeSendsOnlyAChangeAndQueuesOneRebuild)
{
    startReady();
    CHWSetup* hw = parts->getHWSetup();
    const int32 type = int32(device()->reverbType);
    PendingAurelX drop;
    // Requests left over from startup are drained first, so the counts below cover only this
    // test's own calls.
    while (hw->takePendingAurelX(drop)) {
    }
    dev->ctl("log clear");
    hw->SetReverbType(type, static_cast<IHWSetupPage*>(page()));
    EXPECT_EQ(hw->pendingAurelXCount(), 0u);

    // Types wrap within 0 to 2, so both new values differ from their predecessor: from type 2 the
    // calls set 0, then 1.
    const int32 other = (type + 1) % 3;
    reverbRequests().clear();
    hw->SetReverbType(other, static_cast<IHWSetupPage*>(page()));
    hw->SetReverbType((other + 1) % 3, static_cast<IHWSetupPage*>(page()));
    // The second change came while the first request was still pending, and the two share one
    // entry.
    EXPECT_EQ(hw->pendingAurelXCount(), 1u);
    EXPECT_TRUE(deviceHas(FxRevType, 0, uint32((other + 1) % 3)));
    EXPECT_EQ(device()->reverbType, uint32((other + 1) % 3));

    // One idle call rebuilds the reverb plug-in, for the current type.
    ASSERT_TRUE(idleUntil([&] { return hw->pendingAurelXCount() == 0; }));
    ASSERT_EQ(reverbRequests().size(), 1u);
    // Indexed by reverb type: 0 is hall, 1 room, 2 plate.
    const TUID* ids[] = {&kCustomPaneRevHallComponentId, &kCustomPaneRevRoomComponentId,
                         &kCustomPaneRevPlateComponentId};
    EXPECT_EQ(reverbRequests().back(), FUID(*ids[(other + 1) % 3]));
}

TEST_F(HWSetupTest, EqualReturnLevelUpdatesOnlyTheRecord)
{
    startReady();
    CHWSetup* hw = parts->getHWSetup();
    const uint32 level = dev->get(FxRevBus3Level, 0);
    // Only the record is skewed, so the call below finds the device already at the requested level
    // and has just the record to correct.
    device()->mixSetup[2].level = level + 1;
    dev->ctl("log clear");
    hw->SetRevReturnLevel(2, int32(level), static_cast<IHWSetupPage*>(page()));
    EXPECT_EQ(device()->mixSetup[2].level, level);
    // Idle calls give a queued write the chance to show up in the log before it is checked.
    for (int i = 0; i < 10; ++i)
        service->idle();
    EXPECT_EQ(dev->text("log").find("param"), std::string::npos) << dev->text("log");
    hw->SetRevReturnLevel(4, 1, static_cast<IHWSetupPage*>(page()));  // no such mix
    hw->SetRevReturnLevel(2, int32(level) + 3, static_cast<IHWSetupPage*>(page()));
    EXPECT_TRUE(deviceHas(FxRevBus3Level, 0, level + 3));
}

TEST_F(HWSetupTest, SendOnOffMovesOrClearsTheFlags)
{
    startReady();
    CHWSetup* hw = parts->getHWSetup();
    hw->SetRevSendOnOff(1, true);
    EXPECT_TRUE(deviceHas(PatchFxSend, 0, 1));
    for (int32 m = 0; m < 4; ++m)
        EXPECT_EQ(device()->mixSetup[m].isDest, m == 1 ? 1 : 0);
    // Mix 2 is not the current destination, yet switching it off clears mix 1's flag as well.
    hw->SetRevSendOnOff(2, false);
    for (int32 m = 0; m < 4; ++m)
        EXPECT_EQ(device()->mixSetup[m].isDest, 0);
    for (int i = 0; i < 10; ++i)
        service->idle();
    // Switching off changes the record alone; the device keeps its last destination.
    EXPECT_EQ(dev->get(PatchFxSend, 0), 1u);
}

TEST_F(HWSetupTest, ReverbTimeIsSentOnlyWhenItDiffers)
{
    startReady();
    CHWSetup* hw = parts->getHWSetup();
    const uint32 time = dev->get(FxRevTime, 0);
    // The record is set off by 5 to show that the comparison is with the device's value: an equal
    // time leaves even a differing record alone.
    device()->reverbParams[0] = time + 5;
    hw->SetReverbTime(int32(time), 0);
    EXPECT_EQ(device()->reverbParams[0], time + 5);  // equal: nothing changes
    // Picks 10, or 11 if the device already has 10, so the value is sure to differ.
    hw->SetReverbTime(int32(time == 10 ? 11 : 10), 0);
    EXPECT_TRUE(deviceHas(FxRevTime, 0, time == 10 ? 11 : 10));
    EXPECT_EQ(device()->reverbParams[0], time == 10 ? 11u : 10u);
}

} // namespace
} // namespace hwtest
