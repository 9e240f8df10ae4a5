// Channel strips through the interface: the store's assignment, the device
// commands 14 and 15, what observers hear and ChkFxPatch's answers.
#include "MemAPIFixture.h"

#include "ItemTable.h"

namespace {

using Cmd = IModelService;
constexpr SMD_FX_TYPE_CATEGORY kStrip = SMD_FX_TYPE_CHANNEL_STRIP;

class FxPatchTest : public MemAPIFixture {};

TEST_F(FxPatchTest, AssignAndRemoveSendTheirCommandsAndNotifyThePatchFields)
{
    // Watched before the assignment, so the recorder sees the change that SetFxPatch itself
    // causes.
    MemObserverRecorder& patch3 = watch(ChFxInsPrePatch, 3);
    ASSERT_EQ(S_OK, memory->SetFxPatch(kStrip, 3, SMD_FX_INSERT_PRE));
    auto sent = log->commands();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Cmd::XJ_FX_ASSIGN, sent[0].cmd);
    EXPECT_EQ(3, sent[0].record.channel);
    // The command carries the strip counted from 0, while the patch field that observers hear
    // counts from 1. The first strip is thus 0 here and 1 in the call checked below, because 0 in
    // the field means no strip.
    EXPECT_EQ(0u, sent[0].record.value);
    EXPECT_EQ(0, sent[0].record.flags);
    ASSERT_EQ(1u, patch3.count());
    EXPECT_EQ(1u, patch3.calls()[0].value);
    EXPECT_EQ(u"DODEVAZ 1", patch3.calls()[0].text);
    // IsDirty answers 0 once something has changed; the refusal test below still gets 1.
    EXPECT_EQ(0, memory->IsDirty());

    // A pair goes first and moves channel 3 up with its settings. Any point
    // but 0 is post-fader, sent as 1.
    ASSERT_EQ(S_OK, set(FxCompDrive, 0, 150));
    // Channels 4 and 5 become a pair, so one assignment on 4 takes two strips.
    ASSERT_EQ(S_OK, set(ChPairOnf, 4, 1));
    log->clear();
    ASSERT_EQ(S_OK, memory->SetFxPatch(kStrip, 4, static_cast<SMD_FX_INSERT_POINT_CATEGORY>(256)));
    sent = log->commands();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1, sent[0].record.flags);
    // The pair now holds strips 1 and 2, so channel 3 goes from 1 to 3. Its drive of 150, written
    // at strip index 0, is read back at index 2. The single command covers the move too.
    EXPECT_EQ(3u, get(ChFxInsPrePatch, 3));
    EXPECT_EQ(150u, get(FxCompDrive, 2));
    EXPECT_EQ(u"DODEVAZ 3", patch3.calls().back().text);
    EXPECT_EQ(1u, get(ChFxInsPostPatch, 4));
    EXPECT_EQ(2u, get(ChFxInsPostPatch, 5));

    log->clear();
    ASSERT_EQ(S_OK, memory->ResetFxPatch(kStrip, 3));
    sent = log->commands();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Cmd::XJ_FX_RESET, sent[0].cmd);
    EXPECT_EQ(3, sent[0].record.channel);
    EXPECT_EQ(0u, patch3.calls().back().value);
    EXPECT_EQ(u"no fix", patch3.calls().back().text);
}

TEST_F(FxPatchTest, RefusalsSendNothingAndChangeNothing)
{
    // The recorder stays registered through all the refusals, so its count of 0 covers each of
    // them.
    MemObserverRecorder& patch = watch(ChFxInsPrePatch, 3);
    EXPECT_EQ(E_FAIL, memory->ResetFxPatch(kStrip, 3));  // holds no strip
    EXPECT_EQ(E_FAIL, memory->SetFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(1), 3, SMD_FX_INSERT_PRE));
    EXPECT_EQ(E_FAIL, memory->ResetFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(1), 3));
    EXPECT_EQ(E_FAIL, memory->SetFxPatch(kStrip, 28, SMD_FX_INSERT_PRE));
    EXPECT_TRUE(log->commands().empty());
    EXPECT_EQ(0u, patch.count());
    EXPECT_EQ(1, memory->IsDirty());
}

TEST_F(FxPatchTest, ChkFxPatchAnswers)
{
    EXPECT_EQ(0, memory->ChkFxPatch(kStrip, 3));
    // A category other than the channel strip answers 1, whatever the channel holds.
    EXPECT_EQ(1, memory->ChkFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(1), 3));
    ASSERT_EQ(S_OK, memory->SetFxPatch(kStrip, 3, SMD_FX_INSERT_PRE));
    EXPECT_EQ(16, memory->ChkFxPatch(kStrip, 3));  // holds one already

    // "A:S/PDIF B:S/PDIF": ADAT channels are gone.
    ASSERT_EQ(S_OK, set(SysDigitalMode, 0, 3, true));
    EXPECT_EQ(16, memory->ChkFxPatch(kStrip, 8));

    // Channel 3 was assigned above and is skipped, so the loop ends with eight strips in use, one
    // for each of channels 0 to 7.
    for (uint16_t ch = 0; ch < 8; ++ch) {
        if (ch != 3) {
            ASSERT_EQ(S_OK, memory->SetFxPatch(kStrip, ch, SMD_FX_INSERT_PRE)) << ch;
        }
    }
    EXPECT_EQ(256, memory->ChkFxPatch(kStrip, 16));  // the S/PDIF pair needs two
}

}  // namespace
