// Relation rules and the channel link.
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Drives the relation rules and the channel link through real parameter writes and checks the
// resulting values, consumer marks and block bits. Tests build their own TestStore, so nothing
// carries over between them. The usual sequence is to prepare a state, call clearMarks so that the
// preparation does not count, make one write, and compare takeMarks with a set built by hand.
// takeMarks also empties the marks, so a second call reports just what came after the first. The
// availability test needs no store and checks chkChEnable against its own model.
const uint16_t C = SMD_FLAG_CLIP;

// Builds the expected marks of one channel. Comparing sets makes the order in which a rule marks
// its fields irrelevant.
MarkSet channelMarks(uint16_t ch, std::initializer_list<uint16_t> items)
{
    MarkSet m;
    for (uint16_t i : items)
        m.insert({i, ch});
    return m;
}

// Marks left by a pair write, where e must be the even channel: 3 + 14 items on two channels, 34
// in total. The fader link is not among them; a test adds it when its value changes.
MarkSet pairRuleMarks(uint16_t e)
{
    MarkSet m;
    // The cast is needed because e + 1 is an int, and the braced list must hold a single type.
    for (uint16_t ch : {e, static_cast<uint16_t>(e + 1)}) {
        for (uint16_t item : {0, 3, 4})
            m.insert({item, ch});
        for (uint16_t item = 7; item <= 20; ++item)
            m.insert({item, ch});
    }
    return m;
}

// The parameter is the state of the odd channel's fader link before pairing.
class PairRule : public testing::TestWithParam<bool> {};

// Pairing 2/3 copies channel 2 onto 3 but 3 keeps its phase, pans and, while
// its fader link is off, its send levels.
TEST_P(PairRule, CopiesTheEvenChannelAndKeepsTheOddOnesOwnFields)
{
    const bool oddLinkOn = GetParam();
    TestStore s;
    T_MIXER& mx = s.mx();
    // Channel 2 with its own settings and fader link off; channel 3 set up
    // directly, since the fader-link rule keeps both links equal.
    mx.ch[2].faderLink = 0;
    // The values written here are meant to turn up on channel 3. Levels 40..43 here and 80..83
    // there differ by bus and channel, so a level copied to the wrong place is noticed.
    mx.ch[2].hpfOn = 1;
    mx.ch[2].hpfFreq = 4;
    mx.ch[2].solo[1] = 1;
    mx.ch[2].sendOn[3] = 0;
    mx.ch[2].fxBusLevel = 20;
    for (int b = 0; b < 4; ++b)
        mx.ch[2].sendLevel[b] = static_cast<uint8_t>(40 + b);
    mx.ch[3].faderLink = oddLinkOn ? 1 : 0;
    mx.ch[3].phase = 1;
    mx.ch[3].sendPan[0] = -5;
    for (int b = 0; b < 4; ++b)
        mx.ch[3].sendLevel[b] = static_cast<uint8_t>(80 + b);
    // Assigning through mx goes around the store, so no rule has run yet: bus 2 of channel 2 is
    // soloed without SysSoloOnf having been updated.
    s.clearMarks();

    ASSERT_EQ(s.set(ChPairOnf, 2, 1), SMD_OK);

    const T_MIXER_CH& o = mx.ch[3];
    EXPECT_EQ(mx.ch[2].pair, 1);
    EXPECT_EQ(o.pair, 1);
    EXPECT_EQ(o.phase, 1);
    EXPECT_EQ(o.sendPan[0], -5);
    EXPECT_EQ(o.faderLink, 0);  // taken from channel 2
    EXPECT_EQ(o.hpfOn, 1);
    EXPECT_EQ(o.hpfFreq, 4);
    EXPECT_EQ(o.solo[1], 1);
    EXPECT_EQ(o.sendOn[3], 0);
    EXPECT_EQ(o.fxBusLevel, 20);
    // The link on channel 3 ends at 0 in both runs, yet the levels follow the state it had before
    // the write. The rule must therefore use the old link state when it decides on the levels.
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(o.sendLevel[b], oddLinkOn ? 40 + b : 80 + b);
    // Comes on through the pair write, as the solo was planted directly in the image.
    EXPECT_EQ(mx.sys.soloOnf, 1);

    // The rule marks its whole field list, not just changes: send levels 16..19 of channel 3 are
    // expected even in the run where they keep their values.
    MarkSet expected = pairRuleMarks(2);
    expected.insert({SysSoloOnf, 0});
    if (oddLinkOn)
        expected.insert({ChFaderLinkOnf, 3});  // a changed value is always marked
    EXPECT_EQ(s.takeMarks(), expected);
    // The mask leaves other block bits unchecked; the low eight, the strip bit and the system bit
    // must be set.
    EXPECT_EQ(s.takeBlocks() & (0xFF | SMD_BLOCK_STRIP | SMD_BLOCK_SYSTEM), 0xFFu | SMD_BLOCK_STRIP | SMD_BLOCK_SYSTEM);
}

// Names the two runs in the test report. GoogleTest takes letters, digits and underscores here, so
// the names contain no spaces.
INSTANTIATE_TEST_SUITE_P(Relations, PairRule, testing::Bool(), [](const testing::TestParamInfo<bool>& i) {
    return i.param ? std::string("OddFaderLinkOn") : std::string("OddFaderLinkOff");
});

TEST(PairRuleChannel, TheOddChannelActsOnItsPair)
{
    TestStore viaEven;
    TestStore viaOdd;
    // Both stores get the same preparation and differ only in the channel through which the pair
    // is switched on, so their images and marks must match completely.
    for (TestStore* s : {&viaEven, &viaOdd}) {
        s->set(ChHpfOnf, 4, 1);
        s->set(ChSendMixBus2Pan, 5, 3);
        s->clearMarks();
    }
    ASSERT_EQ(viaEven.set(ChPairOnf, 4, 1), SMD_OK);
    ASSERT_EQ(viaOdd.set(ChPairOnf, 5, 1), SMD_OK);
    EXPECT_EQ(std::memcmp(&viaEven.mx(), &viaOdd.mx(), sizeof(T_MIXER)), 0);
    EXPECT_EQ(viaEven.takeMarks(), viaOdd.takeMarks());
    // Channel 5 was the one written, but the filter setting came from channel 4: the even channel
    // is the source either way.
    EXPECT_EQ(viaOdd.get(ChHpfOnf, 5), 1u);
}

TEST(PairRuleChannel, UnpairingClearsOnlyThePairFields)
{
    TestStore s;
    ASSERT_EQ(s.set(ChSendMixBus1Level, 16, 7), SMD_OK);
    // Taken after the level write, then edited in just the two pair fields. Comparing the whole
    // image with it exposes any other byte that unpairing touches.
    T_MIXER before = s.mx();
    s.clearMarks();
    // Channels 16 and 17 start out paired, so no pairing write is needed first. Unpairing goes
    // through the odd channel here.
    ASSERT_EQ(s.set(ChPairOnf, 17, 0), SMD_OK);
    before.ch[16].pair = 0;
    before.ch[17].pair = 0;
    EXPECT_EQ(std::memcmp(&before, &s.mx(), sizeof(T_MIXER)), 0);
    // Only the pair fields change, yet the full list of the rule is marked.
    EXPECT_EQ(s.takeMarks(), pairRuleMarks(16));
}

// One write on the pair 0/1 or beside it, with the fader link state to set first and whether the
// other channel is expected to follow.
struct LinkCase {
    const char* name;
    uint16_t item;
    uint16_t channel;
    bool faderLinkOn;
    int partner;  // -1 none
};

const LinkCase kLinks[] = {
    {"level with fader link", ChSendMixBus1Level, 1, true, 0},
    {"level without fader link", ChSendMixBus3Level, 1, false, -1},
    {"fx level ignores fader link", ChSendFxBusLevel, 0, false, 1},
    {"pan never", ChSendMixBus1Pan, 0, true, -1},
    {"phase never", ChPhaseOnf, 1, true, -1},
    {"hpf", ChHpfOnf, 0, false, 1},
    {"solo", ChSendMixBus2SoloOnf, 1, false, 0},
    {"unpaired channel", ChHpfOnf, 2, true, -1},
};

TEST(ChannelLink, InputChannelsFollowThePairAndFaderLink)
{
    for (const LinkCase& c : kLinks) {
        SCOPED_TRACE(c.name);
        TestStore s;
        ASSERT_EQ(s.set(ChPairOnf, 0, 1), SMD_OK);
        // Must follow the pairing, which copies the link from the even channel. The marks of both
        // writes are dropped below.
        ASSERT_EQ(s.set(ChFaderLinkOnf, 0, c.faderLinkOn ? 1 : 0), SMD_OK);
        s.clearMarks();
        // The maximum serves as the test value because it has to differ from what the partner
        // holds; otherwise an unlinked partner would look as if it had followed.
        const uint32_t value = smdItemTbl[c.item].max.ULNG;
        ASSERT_EQ(s.set(c.item, c.channel, value), SMD_OK);
        // Flipping the lowest bit swaps the two channels of a pair: 0 gives 1, 1 gives 0, 2 gives
        // 3.
        const uint16_t other = c.channel ^ 1;
        EXPECT_EQ(s.get(c.item, other) == value, c.partner >= 0);
        MarkSet expected = {{c.item, c.channel}};
        if (c.partner >= 0)
            expected.insert({c.item, other});
        // This is the first solo in a fresh store, so the indicator switches on and is marked as
        // well.
        if (c.item == ChSendMixBus2SoloOnf)
            expected.insert({SysSoloOnf, 0});
        EXPECT_EQ(s.takeMarks(), expected);
    }
}

TEST(ChannelLink, StripsMorphPointsAndSystemsFollowTheStereoLink)
{
    TestStore s;
    // Only strip 3 gets the link. The strip being written decides whether its partner follows,
    // which is why 3 reaches 2 below but 2 does not reach 3.
    ASSERT_EQ(s.set(FxStereoLinkOnf, 3, 1), SMD_OK);
    EXPECT_EQ(s.get(FxStereoLinkOnf, 2), 0u);  // the link itself never propagates
    ASSERT_EQ(s.set(FxCompDrive, 3, 7), SMD_OK);
    EXPECT_EQ(s.get(FxCompDrive, 2), 7u);
    // Points are numbered strip * 9 + point, so this write to 31 must also arrive at 22.
    ASSERT_EQ(s.set(MorphCompKnee, 3 * 9 + 4, 2), SMD_OK);  // point 4 of strip 3
    EXPECT_EQ(s.get(MorphCompKnee, 2 * 9 + 4), 2u);
    // Element 9 of the name array must reach the same element of the partner, not its first one.
    ASSERT_EQ(s.set(MorphSystemName, 3, 'Q', C, 9), SMD_OK);
    EXPECT_EQ(s.get(MorphSystemName, 2, 9), static_cast<uint32_t>('Q'));
    // Strip 2's link is off: nothing flows back from 2 to 3.
    ASSERT_EQ(s.set(FxCompDrive, 2, 9), SMD_OK);
    EXPECT_EQ(s.get(FxCompDrive, 3), 7u);
    // Even strip: point p goes to p + 9.
    ASSERT_EQ(s.set(FxStereoLinkOnf, 4, 1), SMD_OK);
    ASSERT_EQ(s.set(MorphCompKnee, 4 * 9 + 8, 0), SMD_OK);
    EXPECT_EQ(s.get(MorphCompKnee, 5 * 9 + 8), 0u);
    // Head amps have no partner.
    ASSERT_EQ(s.set(HaP48VOnf, 0, 1), SMD_OK);
    EXPECT_EQ(s.get(HaP48VOnf, 1), 0u);
}

TEST(FaderLinkRule, SwitchingOnCopiesTheLevelsToThePartner)
{
    TestStore s;
    ASSERT_EQ(s.set(ChPairOnf, 6, 1), SMD_OK);
    ASSERT_EQ(s.set(ChFaderLinkOnf, 6, 0), SMD_OK);
    EXPECT_EQ(s.get(ChFaderLinkOnf, 7), 0u);
    ASSERT_EQ(s.set(ChSendMixBus1Level, 7, 10), SMD_OK);
    ASSERT_EQ(s.set(ChSendMixBus4Level, 7, 20), SMD_OK);
    // With the link off, the write to channel 7 left channel 6 at its starting level, so the copy
    // below has a visible effect.
    EXPECT_EQ(s.get(ChSendMixBus1Level, 6), 103u);
    s.clearMarks();

    // The channel written is the source here, even when it is the odd one, unlike pairing, where
    // the even channel supplies the values.
    ASSERT_EQ(s.set(ChFaderLinkOnf, 7, 1), SMD_OK);
    EXPECT_EQ(s.get(ChFaderLinkOnf, 6), 1u);
    EXPECT_EQ(s.get(ChSendMixBus1Level, 6), 10u);
    EXPECT_EQ(s.get(ChSendMixBus4Level, 6), 20u);
    // Levels of buses 2 and 3 were not touched by this test but are marked too, because the rule
    // marks the four levels on both channels.
    MarkSet expected = channelMarks(6, {1, 16, 17, 18, 19});
    const MarkSet odd = channelMarks(7, {1, 16, 17, 18, 19});
    expected.insert(odd.begin(), odd.end());
    EXPECT_EQ(s.takeMarks(), expected);

    // On an unpaired channel both links follow, no level moves.
    ASSERT_EQ(s.set(ChFaderLinkOnf, 8, 0), SMD_OK);
    EXPECT_EQ(s.get(ChFaderLinkOnf, 9), 0u);
    EXPECT_EQ(s.takeMarks(), (MarkSet{{ChFaderLinkOnf, 8}, {ChFaderLinkOnf, 9}}));
}

TEST(SoloRule, SoloActiveFollowsEverySolo)
{
    TestStore s;
    s.clearMarks();
    ASSERT_EQ(s.set(DawSendMixBus1SoloOnf, 0, 1), SMD_OK);
    EXPECT_EQ(s.get(SysSoloOnf, 0), 1u);
    EXPECT_EQ(s.takeMarks(), (MarkSet{{DawSendMixBus1SoloOnf, 0}, {SysSoloOnf, 0}}));

    ASSERT_EQ(s.set(ChSendMixBus4SoloOnf, 27, 1), SMD_OK);
    // Another solo is still on when this one goes off, so the indicator must come from a scan of
    // the solos rather than from the value just written.
    ASSERT_EQ(s.set(DawSendMixBus1SoloOnf, 0, 0), SMD_OK);
    EXPECT_EQ(s.get(SysSoloOnf, 0), 1u);  // channel 27 still solos
    s.clearMarks();
    ASSERT_EQ(s.set(ChSendMixBus4SoloOnf, 27, 0), SMD_OK);
    EXPECT_EQ(s.get(SysSoloOnf, 0), 0u);
    // Channel 26 appears because 26 and 27 start paired and solos follow the pair. Both have to be
    // cleared before the indicator can go off.
    EXPECT_EQ(s.takeMarks(), (MarkSet{{ChSendMixBus4SoloOnf, 27}, {ChSendMixBus4SoloOnf, 26}, {SysSoloOnf, 0}}));

    // The indicator cannot be switched on by hand.
    ASSERT_EQ(s.set(SysSoloOnf, 0, 1), SMD_OK);
    // The write succeeds, but the solo rule then recomputes the indicator from the solos and puts
    // it back to 0.
    EXPECT_EQ(s.get(SysSoloOnf, 0), 0u);
    // A send-on write runs the rule too, without changing the indicator.
    ASSERT_EQ(s.set(ChSendMixBus1Onf, 3, 0), SMD_OK);
    EXPECT_EQ(s.get(SysSoloOnf, 0), 0u);
}

TEST(Availability, DigitalModeAndSampleRate)
{
    // ch -> available for (mode, fs) as a 16-bit mask, bit mode * 4 + fs.
    auto expectedMask = [](int ch) -> unsigned {
        unsigned mask = 0;
        for (int mode = 0; mode < 4; ++mode) {
            for (int fs = 0; fs < 4; ++fs) {
                // Modes 0 and 1 give 8..15, modes 2 and 3 give 16..17, modes 0 and 2 give 18..25,
                // modes 1 and 3 give 26..27. The two high sample rates halve the ADAT groups to
                // 8..11 and 18..21.
                bool ok = false;
                const bool high = fs >= 2;
                if (ch < 8)
                    ok = true;
                else if (ch < 16)
                    ok = mode <= 1 && (!high || ch <= 11);
                else if (ch < 18)
                    ok = mode >= 2;
                else if (ch < 26)
                    ok = (mode == 0 || mode == 2) && (!high || ch <= 21);
                else if (ch < 28)
                    ok = mode == 1 || mode == 3;
                // Channel 12, for example, exists in modes 0 and 1 at the two lower rates, which
                // sets bits 0, 1, 4 and 5: 0x33.
                mask |= (ok ? 1u : 0u) << (mode * 4 + fs);
            }
        }
        return mask;
    };
    // Runs past the last input channel, 27, so that 28 and 29 are seen to be refused in all 16
    // combinations.
    for (int ch = 0; ch < 30; ++ch) {
        unsigned got = 0;
        for (int mode = 0; mode < 4; ++mode)
            for (int fs = 0; fs < 4; ++fs)
                got |= (chkChEnable(static_cast<uint16_t>(ch), mode, fs) ? 1u : 0u) << (mode * 4 + fs);
        EXPECT_EQ(got, expectedMask(ch)) << "channel " << ch;
    }
    // Spot checks written out.
    EXPECT_TRUE(chkChEnable(11, 1, 3));
    EXPECT_FALSE(chkChEnable(12, 1, 3));
    EXPECT_TRUE(chkChEnable(16, 2, 0));
    EXPECT_FALSE(chkChEnable(16, 1, 0));
    EXPECT_FALSE(chkChEnable(22, 0, 2));
    EXPECT_TRUE(chkChEnable(26, 3, 3));
    EXPECT_FALSE(chkChEnable(28, 0, 0));
}

TEST(DigitalIoRule, ModeChangeClearsSolosAndStripsOfVanishedChannels)
{
    TestStore s;
    ASSERT_EQ(s.set(ChSendMixBus1SoloOnf, 9, 1), SMD_OK);
    ASSERT_EQ(s.set(ChSendMixBus3SoloOnf, 20, 1), SMD_OK);
    ASSERT_EQ(s.api().SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 2, SMD_FX_INSERT_POST), SMD_OK);
    ASSERT_EQ(s.api().SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 10, SMD_FX_INSERT_PRE), SMD_OK);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 10), 1u);
    // A patch holds the strip number plus one, with 0 for none. Channel 2 was assigned first but
    // holds 2 here, since the pre-insert strip of channel 10 took the first place.
    EXPECT_EQ(s.get(ChFxInsPostPatch, 2), 2u);
    s.clearMarks();

    // Both ports become S/PDIF, so channels 8..15 and 18..25 vanish while 16, 17, 26 and 27 exist.
    ASSERT_EQ(s.set(SysDigitalMode, 0, 3), SMD_OK);

    for (uint16_t ch = 0; ch < SMD_INPUT_CH_NUM; ++ch) {
        for (uint16_t bus = 0; bus < 4; ++bus)
            EXPECT_EQ(s.get(ChSendMixBus1SoloOnf + bus, ch), 0u);
    }
    EXPECT_EQ(s.get(SysSoloOnf, 0), 0u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 10), 0u);
    EXPECT_EQ(s.get(ChFxInsPostPatch, 2), 1u);  // moved down into strip 0
    // Kept in a variable because taking the marks empties them, and several separate checks
    // follow.
    const MarkSet marks = s.takeMarks();
    // First and last channel of the two vanished ranges. They are marked although this test put
    // its solos on 9 and 20; channel 16 exists in the new mode and stays unmarked.
    for (uint16_t ch : {8, 15, 18, 25})
        EXPECT_EQ(marks.count({ChSendMixBus1SoloOnf, ch}), 1u) << ch;
    EXPECT_EQ(marks.count({ChSendMixBus1SoloOnf, 16}), 0u);
    EXPECT_EQ(marks.count({SysSoloOnf, 0}), 1u);
    EXPECT_EQ(marks.count({ChFxInsPrePatch, 10}), 1u);
    EXPECT_EQ(marks.count({ChFxInsPostPatch, 2}), 1u);
    // Strip 0 now holds what was in strip 1, so its parameters must be announced to the consumers
    // again.
    EXPECT_EQ(marks.count({FxCompDrive, 0}), 1u);

    // A higher sample rate drops ADAT channels 12-15 in mode 1.
    TestStore r;
    // The mode must be set before the solos, so that the sample rate is the only thing that
    // changes afterwards.
    ASSERT_EQ(r.set(SysDigitalMode, 0, 1), SMD_OK);
    ASSERT_EQ(r.set(ChSendMixBus2SoloOnf, 11, 1), SMD_OK);
    ASSERT_EQ(r.set(ChSendMixBus2SoloOnf, 12, 1), SMD_OK);
    ASSERT_EQ(r.set(SysFsCode, 0, 3), SMD_OK);
    EXPECT_EQ(r.get(ChSendMixBus2SoloOnf, 11), 1u);
    EXPECT_EQ(r.get(ChSendMixBus2SoloOnf, 12), 0u);
    EXPECT_EQ(r.get(SysSoloOnf, 0), 1u);
}

TEST(RevTypeRule, LoadsThePresetOfANewType)
{
    const struct {
        uint32_t type;
        uint8_t time, diff, iniDly, hpf, lpf, room, hi, lo, decay;
    } presets[] = {{1, 6, 8, 2, 6, 47, 15, 7, 11, 15}, {2, 21, 8, 2, 12, 52, 18, 9, 10, 5},
                   {0, 23, 10, 2, 4, 50, 29, 8, 12, 27}};
    TestStore s;
    // Balance and bypass are not part of a preset and must survive each type change, while the low
    // frequency of 5 must be replaced by 32.
    ASSERT_EQ(s.set(FxRevBal, 0, 50), SMD_OK);
    ASSERT_EQ(s.set(FxRevBypass, 0, 1), SMD_OK);
    ASSERT_EQ(s.set(FxRevLowFreq, 0, 5), SMD_OK);
    // The order 1, 2, 0 makes each write a real change of type, which the rule needs before it
    // loads a preset.
    for (const auto& p : presets) {
        SCOPED_TRACE(p.type);
        s.clearMarks();
        ASSERT_EQ(s.set(FxRevType, 0, p.type), SMD_OK);
        const T_MIXER_REV& rev = s.mx().rev;
        EXPECT_EQ(rev.time, p.time);
        EXPECT_EQ(rev.diff, p.diff);
        EXPECT_EQ(rev.iniDly, p.iniDly);
        EXPECT_EQ(rev.hpf, p.hpf);
        EXPECT_EQ(rev.lpf, p.lpf);
        EXPECT_EQ(rev.roomSize, p.room);
        EXPECT_EQ(rev.highRatio, p.hi);
        EXPECT_EQ(rev.lowRatio, p.lo);
        EXPECT_EQ(rev.decay, p.decay);
        EXPECT_EQ(rev.lowFreq, 32);
        EXPECT_EQ(rev.bal, 50);
        EXPECT_EQ(rev.bypass, 1);
        MarkSet expected = {{FxRevType, 0}, {FxRevLowFreq, 0}};
        // Relies on the ids from FxRevTime to FxRevDecay being consecutive. Preset fields are
        // marked even when two presets agree, as with the initial delay of 2 in all three.
        for (uint16_t item = FxRevTime; item <= FxRevDecay; ++item)
            expected.insert({item, 0});
        EXPECT_EQ(s.takeMarks(), expected);
        EXPECT_EQ(s.takeBlocks(), SMD_BLOCK_REV);
    }
    // The same type again, even forced, leaves the fields alone.
    ASSERT_EQ(s.set(FxRevTime, 0, 60), SMD_OK);
    s.clearMarks();
    // Force makes the rule run, but the type is the same as before, so the edited time of 60 stays
    // and just the type is marked.
    ASSERT_EQ(s.set(FxRevType, 0, 0, C | SMD_FLAG_FORCE), SMD_OK);
    EXPECT_EQ(s.get(FxRevTime, 0), 60u);
    EXPECT_EQ(s.takeMarks(), (MarkSet{{FxRevType, 0}}));
}

// Reads parameter k at one of the strip's nine points; strip 5, point 1 is member 46.
uint32_t morphPoint(TestStore& s, int k, int strip, int point)
{
    return s.get(smdMorphPointItemTbl[k], static_cast<uint16_t>(strip * 9 + point));
}

TEST(MorphRule, InterpolatesBetweenTheStripsMorphPoints)
{
    TestStore s;
    const int strip = 5;
    // Make strip 5's points differ from the factory ones so the strip is read.
    ASSERT_EQ(s.set(MorphCompAttack, strip * 9 + 1, 57), SMD_OK);
    // Points lie 15 apart, so lo is value / 15 and f the remaining fraction: 100 lies two thirds
    // of the way from point 6 to 7. Exact hits use the same point twice, which keeps 120 from
    // reaching for a tenth point.
    struct Case {
        uint32_t value;
        int lo, hi;
        double f;
    };
    for (const Case& c : {Case{0, 0, 0, 0.0}, Case{15, 1, 1, 0.0}, Case{120, 8, 8, 0.0}, Case{7, 0, 1, 7.0 / 15},
                          Case{100, 6, 7, 100.0 / 15 - 6}, Case{119, 7, 8, 119.0 / 15 - 7}}) {
        SCOPED_TRACE(c.value);
        s.clearMarks();
        // Forced, so that a case still runs the rule if the strip already holds its value.
        ASSERT_EQ(s.set(FxMorphValue, strip, c.value, C | SMD_FLAG_FORCE), SMD_OK);
        MarkSet expected = {{FxMorphValue, strip}};
        for (int k = 0; k < SMD_MORPH_PRM_NUM; ++k) {
            // Doubles let the difference go negative where the second point is lower, as from 184
            // to 165; unsigned subtraction would wrap around.
            const double a = morphPoint(s, k, strip, c.lo);
            const double b = morphPoint(s, k, strip, c.hi);
            // The fraction is cut off, not rounded: 166.6 gives 166.
            const uint32_t want = static_cast<uint32_t>(std::trunc(a + (b - a) * c.f));
            EXPECT_EQ(s.get(smdMorphStripItemTbl[k], strip), want) << smdItemTbl[smdMorphStripItemTbl[k]].name;
            expected.insert({smdMorphStripItemTbl[k], strip});
        }
        EXPECT_EQ(s.takeMarks(), expected);  // all 17, changed or not
    }
    // Written out: value 7 between points 0 and 1 of the factory table.
    ASSERT_EQ(s.set(FxMorphValue, 0, 7), SMD_OK);
    EXPECT_EQ(s.get(FxCompAttack, 0), 175u);   // 184 - 19 * 7/15 = 175.13
    EXPECT_EQ(s.get(FxCompRatio, 0), 37u);     // 30 + 15 * 7/15
    EXPECT_EQ(s.get(FxEqHsvGain, 0), 166u);    // 180 - 29 * 7/15 = 166.47
    EXPECT_EQ(s.get(FxCompScGain, 0), 166u);   // 133 + 72 * 7/15 = 166.6
}

TEST(MorphRule, UnchangedValueRunsOnlyWhenForcedAndLinkedStripsFollow)
{
    TestStore s;
    ASSERT_EQ(s.set(FxMorphValue, 2, 30), SMD_OK);
    // Value 30 falls exactly on point 2, so this edit alone decides the ratio. Changing a point
    // does not recompute the strip.
    ASSERT_EQ(s.set(MorphCompRatio, 2 * 9 + 2, 100), SMD_OK);
    s.clearMarks();
    ASSERT_EQ(s.set(FxMorphValue, 2, 30), SMD_OK);
    EXPECT_EQ(s.get(FxCompRatio, 2), 60u);  // stale until recomputed
    EXPECT_TRUE(s.takeMarks().empty());
    ASSERT_EQ(s.set(FxMorphValue, 2, 30, C | SMD_FLAG_FORCE), SMD_OK);
    EXPECT_EQ(s.get(FxCompRatio, 2), 100u);

    ASSERT_EQ(s.set(FxStereoLinkOnf, 6, 1), SMD_OK);
    // The link was switched on for strip 6 only, so this write stays on strip 7 and its point 8
    // differs from that of strip 6.
    ASSERT_EQ(s.set(MorphCompRatio, 7 * 9 + 8, 5), SMD_OK);  // strip 7's own point 8
    // The link passes on the morph value, not the computed parameters: strip 7 interpolates from
    // its own points and gets 5, not 96.
    ASSERT_EQ(s.set(FxMorphValue, 6, 120), SMD_OK);
    EXPECT_EQ(s.get(FxMorphValue, 7), 120u);
    EXPECT_EQ(s.get(FxCompRatio, 6), 96u);  // strip 6's point 8
    EXPECT_EQ(s.get(FxCompRatio, 7), 5u);   // strip 7's point 8
}

}  // namespace
