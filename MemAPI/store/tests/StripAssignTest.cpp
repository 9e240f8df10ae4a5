// Channel-strip assignment: packing, data that moves with its strip, marks,
// the pair and digital-I/O rules, and states written from outside.
#include "StripHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace strip_test;

// Builds the marks expected when the whole data of strip k is replaced: its own parameters, its
// morph id and name, and the points k * 9 to k * 9 + 8, which for strip 2 are 18 to 26. The item
// loops run over id ranges, so the strip items and the morph items must each stay contiguous, with
// the named items at their ends.
MarkSet stripMarks(int k)
{
    MarkSet m;
    for (uint16_t item = FxStereoLinkOnf; item <= FxEqPeqGain; ++item)
        m.insert({item, static_cast<uint16_t>(k)});
    m.insert({MorphSystemId, static_cast<uint16_t>(k)});
    m.insert({MorphSystemName, static_cast<uint16_t>(k)});
    for (int p = 0; p < SMD_MORPH_POINT_NUM; ++p)
        for (uint16_t item = MorphCompAttack; item <= MorphEqPeqGain; ++item)
            m.insert({item, static_cast<uint16_t>(k * 9 + p)});
    return m;
}

// Samples a strip rather than comparing all of it: attack and peqGain at each morph point, the
// whole morph system record, and drive and attack of the working parameters. A difference in
// another field, such as a point's ratio, is not noticed.
bool isFactoryStrip(TestStore& s, int k)
{
    const T_MIXER& mx = s.mx();
    for (int p = 0; p < SMD_MORPH_POINT_NUM; ++p) {
        if (mx.morph[k * 9 + p].attack != smd_MdtInitTbl[p].attack ||
            mx.morph[k * 9 + p].peqGain != smd_MdtInitTbl[p].peqGain)
            return false;
    }
    return std::memcmp(&mx.morphSystem[k], &smd_MdtInitName, sizeof smd_MdtInitName) == 0 &&
           mx.compEq[k].drive == 100 && mx.compEq[k].attack == smd_MdtInitTbl[0].attack;
}

TEST(StripAssign, SinglesAfterPairsAndDataMovesWithItsStrip)
{
    TestStore s;
    // A patch field holds the strip number plus one, with 0 for no strip. Channel 3 gets strip 0
    // here and therefore reads back 1.
    ASSERT_EQ(assign(s, 3), SMD_OK);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 3), 1u);
    EXPECT_EQ(s.get(FxStereoLinkOnf, 0), 0u);
    // The signature is written into the strip, not the channel, so finding 33 elsewhere later
    // proves that the data itself was moved.
    sign(s, 0, 33);
    ASSERT_EQ(s.set(ChPairOnf, 4, 1), SMD_OK);
    s.clearMarks();

    // The pair 4/5 takes strips 0 and 1, which pushes the single channel 3 from strip 0 to strip
    // 2, so its patch becomes 3.
    ASSERT_EQ(assign(s, 4), SMD_OK);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 4), 1u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 5), 2u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 3), 3u);
    EXPECT_EQ(signatureOf(s, 2), 33);
    // The new pair must not inherit what channel 3 left behind in strip 0, so the strip is set
    // back to factory data before the pair uses it.
    EXPECT_TRUE(isFactoryStrip(s, 0));
    EXPECT_EQ(s.get(FxStereoLinkOnf, 0), 1u);
    EXPECT_EQ(s.get(FxStereoLinkOnf, 1), 1u);
    EXPECT_TRUE(packed(s));

    // Every value that moved is marked, morph points and systems included.
    MarkSet expected = {{ChFxInsPrePatch, 3}, {ChFxInsPrePatch, 4}, {ChFxInsPrePatch, 5}};
    // Strip 2 is included although no new channel got it: it received channel 3's data, and a
    // consumer that was not told would keep the old values.
    for (int k : {0, 1, 2}) {
        const MarkSet m = stripMarks(k);
        expected.insert(m.begin(), m.end());
    }
    EXPECT_EQ(s.takeMarks(), expected);
    EXPECT_EQ(s.takeBlocks(), 0x201u | SMD_BLOCK_MORPH | SMD_BLOCK_MORPHSYS);
}

TEST(StripAssign, RemovalMovesLaterStripsDownAndInitialisesTheTop)
{
    TestStore s;
    ASSERT_EQ(s.set(ChPairOnf, 4, 1), SMD_OK);
    ASSERT_EQ(assign(s, 7), SMD_OK);
    ASSERT_EQ(assign(s, 3), SMD_OK);  // singles: 3 goes before 7
    // The pair goes in front of both singles, so the order is now 4/5 on strips 0 and 1, channel 3
    // on strip 2 and channel 7 on strip 3.
    ASSERT_EQ(assign(s, 4), SMD_OK);
    ASSERT_EQ(stripOf(s, 3), 2);
    ASSERT_EQ(stripOf(s, 7), 3);
    // The second argument is a strip, not a channel: strip 3 belongs to channel 7, and this
    // signature has to follow that channel through both removals.
    sign(s, 3, 77);
    sign(s, 7, 99);  // data on a free strip
    s.clearMarks();

    // Strip 2 becomes free, so channel 7 moves down from strip 3 and its patch goes from 4 to 3.
    // The strips above shift as well, and the top one is filled with factory data, which erases
    // the 99 set above.
    ASSERT_EQ(removeStrip(s, 3), SMD_OK);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 3), 0u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 7), 3u);
    EXPECT_EQ(signatureOf(s, 2), 77);
    EXPECT_TRUE(isFactoryStrip(s, 7));
    EXPECT_TRUE(packed(s));
    const MarkSet marks = s.takeMarks();
    EXPECT_EQ(marks.count({ChFxInsPrePatch, 3}), 1u);
    EXPECT_EQ(marks.count({ChFxInsPrePatch, 7}), 1u);
    EXPECT_EQ(marks.count({FxCompDrive, 2}), 1u);
    // Point 4 of strip 2 is channel 22. Data that slides down has to be marked at its new place,
    // down to the morph points.
    EXPECT_EQ(marks.count({MorphCompAttack, 2 * 9 + 4}), 1u);
    EXPECT_EQ(marks.count({FxCompDrive, 7}), 1u);   // re-initialised
    EXPECT_EQ(marks.count({FxCompDrive, 0}), 0u);   // the pair did not move
    EXPECT_EQ(marks.count({ChFxInsPrePatch, 4}), 0u);

    // Removing a pair frees both strips.
    ASSERT_EQ(removeStrip(s, 5), SMD_OK);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 4), 0u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 5), 0u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 7), 1u);
    EXPECT_EQ(signatureOf(s, 0), 77);
    EXPECT_TRUE(packed(s));
}

TEST(StripAssign, OtherInsertPointMovesThePatchNotTheStrip)
{
    TestStore s;
    ASSERT_EQ(s.set(ChPairOnf, 0, 1), SMD_OK);
    // Assigning through the odd channel serves the whole pair: strips 0 and 1 go to channels 0 and
    // 1, and channel 9 gets strip 2.
    ASSERT_EQ(assign(s, 1, false), SMD_OK);
    ASSERT_EQ(assign(s, 9, false), SMD_OK);
    sign(s, 0, 5);
    sign(s, 1, 6);
    s.clearMarks();
    // A second assignment to the insert point already in use is refused, while the other insert
    // point on the next line is accepted as a move. The patch numbers pass from the pre fields to
    // the post fields and the strips keep their data.
    ASSERT_EQ(assign(s, 0, false), SMD_ERR_FX_PATCH);
    ASSERT_EQ(assign(s, 0, true), SMD_OK);
    EXPECT_EQ(s.get(ChFxInsPostPatch, 0), 1u);
    EXPECT_EQ(s.get(ChFxInsPostPatch, 1), 2u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 0), 0u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 1), 0u);
    EXPECT_EQ(signatureOf(s, 0), 5);
    EXPECT_EQ(signatureOf(s, 1), 6);
    EXPECT_TRUE(packed(s));
    const MarkSet marks = s.takeMarks();
    for (uint16_t ch : {0, 1}) {
        EXPECT_EQ(marks.count({ChFxInsPrePatch, ch}), 1u);
        EXPECT_EQ(marks.count({ChFxInsPostPatch, ch}), 1u);
    }
    // Channel 9 keeps both its strip and its insert point, so a mark on its patch would mean that
    // the move touched more than the pair.
    EXPECT_EQ(marks.count({ChFxInsPrePatch, 9}), 0u);
}

// Another channel's post insert holds strip 0, put there by an assignment or
// by a write as an image or the device brings it: a pre insert on a third
// channel gets a strip of its own and the holder keeps its data.
TEST(StripAssign, AStripHeldOnAnotherChannelsPostInsertIsNeverGivenTwice)
{
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "held by a write" : "held by an assignment");
        TestStore s;
        if (written)
            ASSERT_EQ(s.set(ChFxInsPostPatch, 0, 1), SMD_OK);
        else
            ASSERT_EQ(assign(s, 0, true), SMD_OK);
        sign(s, 0, 40);
        ASSERT_EQ(check(s, 2), SMD_OK);
        ASSERT_EQ(assign(s, 2, false), SMD_OK);
        // The holder's strip is looked up after the assignment, because packing may renumber
        // strips. What must hold is that the two channels differ and that the signature is found
        // wherever channel 0 now points.
        const int held = stripOf(s, 0);
        ASSERT_GE(held, 0);
        EXPECT_NE(stripOf(s, 2), held);
        EXPECT_EQ(s.get(ChFxInsPrePatch, 0), 0u);
        EXPECT_NE(s.get(ChFxInsPostPatch, 0), 0u);
        EXPECT_EQ(signatureOf(s, held), 40);
        EXPECT_TRUE(packed(s));
    }
}

TEST(StripAssign, RefusalsChangeNothing)
{
    TestStore s;
    // Seven singles leave exactly one of the eight strips free: enough for channel 10, too few for
    // the pair 8/9 formed below.
    for (uint16_t ch : {0, 1, 2, 3, 4, 5, 6})
        ASSERT_EQ(assign(s, ch), SMD_OK);
    ASSERT_EQ(s.set(ChPairOnf, 8, 1), SMD_OK);
    const T_MIXER before = s.mx();
    s.clearMarks();

    struct Case {
        const char* name;
        // Plain function pointers suffice because the lambdas capture nothing. The store comes in
        // as an argument, so a row cannot quietly use another one.
        int32_t (*op)(TestStore&);
        int32_t result;
    };
    const Case cases[] = {
        {"pair needs two strips", [](TestStore& t) { return assign(t, 8); }, SMD_ERR_FX_NO_FREE},
        {"check pair", [](TestStore& t) { return check(t, 9); }, SMD_ERR_FX_NO_FREE},
        {"already holds", [](TestStore& t) { return assign(t, 2); }, SMD_ERR_FX_PATCH},
        {"check holder", [](TestStore& t) { return check(t, 2); }, SMD_ERR_FX_PATCH},
        {"unavailable S/PDIF A", [](TestStore& t) { return assign(t, 16); }, SMD_ERR_FX_PATCH},
        {"no channel 28", [](TestStore& t) { return assign(t, 28); }, SMD_ERR_FX_PATCH},
        {"check channel 28", [](TestStore& t) { return check(t, 28); }, SMD_ERR_FX_PATCH},
        {"remove without strip", [](TestStore& t) { return removeStrip(t, 10); }, SMD_ERR_FX_NO_STRIP},
        {"remove channel 28", [](TestStore& t) { return removeStrip(t, 28); }, SMD_ERR_FX_NO_STRIP},
        {"assign other type",
         [](TestStore& t) { return t.api().SetFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(1), 10, SMD_FX_INSERT_PRE); },
         SMD_ERR_SELECTOR},
        {"remove other type",
         [](TestStore& t) { return t.api().ResetFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(1), 2); },
         SMD_ERR_SELECTOR},
        {"check other type",
         [](TestStore& t) { return t.api().ChkFxPatch(static_cast<SMD_FX_TYPE_CATEGORY>(1), 10); },
         SMD_ERR_SELECTOR},
    };
    // The cases share one store and depend on each refusal leaving it untouched. The comparison
    // with the snapshot after each call shows which case broke that, instead of letting a later
    // one fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(s), c.result);
        EXPECT_EQ(std::memcmp(&before, &s.mx(), sizeof before), 0);
        EXPECT_TRUE(s.takeMarks().empty());
    }
    // The check alone must not use up the last strip, or the assignment after it would fail. Once
    // that has taken the strip, channel 11 finds none free.
    EXPECT_EQ(check(s, 10), SMD_OK);
    EXPECT_EQ(assign(s, 10), SMD_OK);  // a single channel still fits
    EXPECT_EQ(check(s, 11), SMD_ERR_FX_NO_FREE);
    EXPECT_TRUE(packed(s));
}

TEST(StripPairRule, PairingGivesThePairTheEvenChannelsStrip)
{
    TestStore s;
    // The two channels differ in insert point as well as in data, so the test can tell whose
    // settings the pair takes over: channel 2 is on post, channel 3 on pre.
    ASSERT_EQ(assign(s, 2, true), SMD_OK);
    ASSERT_EQ(assign(s, 3), SMD_OK);
    ASSERT_EQ(assign(s, 6), SMD_OK);
    sign(s, stripOf(s, 2), 22);
    sign(s, stripOf(s, 3), 23);
    sign(s, stripOf(s, 6), 66);
    s.clearMarks();

    // The pairing is requested on channel 3, but channel 2 still decides: both halves end up on
    // post with signature 22. Channel 6 stays on strip 2, because the pair needs the same two
    // strips the singles had.
    ASSERT_EQ(s.set(ChPairOnf, 3, 1), SMD_OK);
    EXPECT_EQ(s.get(ChFxInsPostPatch, 2), 1u);
    EXPECT_EQ(s.get(ChFxInsPostPatch, 3), 2u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 3), 0u);
    EXPECT_EQ(s.get(ChFxInsPrePatch, 6), 3u);
    EXPECT_EQ(signatureOf(s, 0), 22);
    EXPECT_EQ(signatureOf(s, 1), 22);  // channel 3's own strip data is dropped
    EXPECT_EQ(signatureOf(s, 2), 66);
    EXPECT_TRUE(packed(s));
    const MarkSet marks = s.takeMarks();
    EXPECT_EQ(marks.count({ChFxInsPostPatch, 3}), 1u);
    // Strip 1 now holds a copy of strip 0, so its contents changed and must be reported even
    // though the strip was in use before.
    EXPECT_EQ(marks.count({MorphSystemName, 1}), 1u);

    // Unpairing gives each channel a single strip with a copy of the data.
    ASSERT_EQ(s.set(ChPairOnf, 2, 0), SMD_OK);
    EXPECT_TRUE(packed(s));
    // The strip numbers after the split are looked up rather than fixed. The checks cover what
    // must survive, the data and the post insert, and the stereo link, which must be cleared.
    for (uint16_t ch : {2, 3}) {
        ASSERT_GE(stripOf(s, ch), 0);
        EXPECT_EQ(signatureOf(s, stripOf(s, ch)), 22);
        EXPECT_EQ(s.get(FxStereoLinkOnf, static_cast<uint16_t>(stripOf(s, ch))), 0u);
        EXPECT_NE(s.get(ChFxInsPostPatch, ch), 0u);
    }
    EXPECT_EQ(signatureOf(s, stripOf(s, 6)), 66);
}

TEST(StripPairRule, OnlyTheOddChannelHoldingAStrip)
{
    TestStore s;
    ASSERT_EQ(assign(s, 12), SMD_OK);
    // Channel 11 is the only one of its pair with a strip, so its data and its post insert are
    // used for both halves. The pair comes first on strips 0 and 1, ahead of the single channel
    // 12.
    ASSERT_EQ(assign(s, 11, true), SMD_OK);
    sign(s, stripOf(s, 11), 11);
    ASSERT_EQ(s.set(ChPairOnf, 10, 1), SMD_OK);
    EXPECT_TRUE(packed(s));
    EXPECT_EQ(s.get(ChFxInsPostPatch, 10), 1u);
    EXPECT_EQ(s.get(ChFxInsPostPatch, 11), 2u);
    EXPECT_EQ(signatureOf(s, 0), 11);
    EXPECT_EQ(signatureOf(s, 1), 11);
}

TEST(StripPairRule, PairingWithoutRoomDropsTheStrip)
{
    TestStore s;
    // Eight singles use up all eight strips. Pairing 8 with 9 gives back only the one channel 8
    // held, and a pair never runs on half its strips, so both channels end with none (-1).
    for (uint16_t ch : {0, 1, 2, 3, 4, 5, 6, 8})
        ASSERT_EQ(assign(s, ch), SMD_OK);
    ASSERT_EQ(s.set(ChPairOnf, 8, 1), SMD_OK);  // frees one strip, the pair needs two
    EXPECT_EQ(stripOf(s, 8), -1);
    EXPECT_EQ(stripOf(s, 9), -1);
    EXPECT_TRUE(packed(s));
}

TEST(StripDigitalIo, UnavailablePairsLoseBothStrips)
{
    TestStore s;
    ASSERT_EQ(s.set(ChPairOnf, 20, 1), SMD_OK);
    ASSERT_EQ(assign(s, 20), SMD_OK);
    // With the pair on strips 0 and 1, channel 5 sits on strip 2. When the pair is dropped below,
    // its signature has to arrive on strip 0.
    ASSERT_EQ(assign(s, 5), SMD_OK);
    EXPECT_EQ(assign(s, 21), SMD_ERR_FX_PATCH);  // held with the pair
    sign(s, stripOf(s, 5), 55);
    ASSERT_EQ(s.set(SysFsCode, 0, 2), SMD_OK);  // 20/21 stay at 88.2 kHz
    EXPECT_EQ(stripOf(s, 20), 0);
    ASSERT_EQ(s.set(SysDigitalMode, 0, 1), SMD_OK);  // ADAT B gone
    EXPECT_EQ(stripOf(s, 20), -1);
    EXPECT_EQ(stripOf(s, 21), -1);
    EXPECT_EQ(stripOf(s, 5), 0);
    EXPECT_EQ(signatureOf(s, 0), 55);
    EXPECT_TRUE(packed(s));
}

// Random sequences of the operations that keep the packing: after every
// step the strips are packed and every channel holds exactly the strip data
// it had (or, when newly given a strip, the data written into it).
TEST(StripRandom, PackingAndDataSurviveEveryStep)
{
    // Fixed seeds make a failing sequence repeatable. The seed and the step text in the messages
    // are enough to find it again.
    for (uint32_t seed : {1u, 7u, 42u, 1234u, 99991u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        TestStore s;
        const T_MIXER initial = s.mx();
        // The test's own model of the expected state: the signature each channel should carry,
        // with 0 meaning no strip. That is why the ids handed out start at 1.
        int sig[SMD_INPUT_CH_NUM] = {};
        uint16_t next = 1;
        auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        for (int step = 0; step < 600; ++step) {
            const int op = rnd(10);
            const uint16_t ch = static_cast<uint16_t>(rnd(SMD_INPUT_CH_NUM));
            // Clearing or setting the lowest bit finds the pair: channel 7 gives e = 6 and o = 7.
            const uint16_t e = ch & ~1u;
            const uint16_t o = e + 1;
            const bool paired = s.mx().ch[ch].pair != 0;
            std::string what;
            if (op < 4) {
                const bool post = rnd(2) == 1;
                what = "assign " + std::to_string(ch);
                // The check has to come before the assignment, since it predicts the result: a
                // free channel must succeed, and a lack of strips must be reported the same way by
                // both calls.
                const int32_t checked = check(s, ch);
                const bool had = stripOf(s, ch) >= 0;
                const int32_t r = assign(s, ch, post);
                if (checked == SMD_OK) {
                    ASSERT_EQ(r, SMD_OK) << what;
                    const uint16_t id = next++;
                    // A pair gets the same signature on both strips. For an unpaired channel both
                    // entries are ch, so the strip is just signed twice with the same id.
                    for (uint16_t c : {paired ? e : ch, paired ? o : ch}) {
                        sign(s, stripOf(s, c), id);
                        sig[c] = id;
                    }
                } else if (checked == SMD_ERR_FX_NO_FREE) {
                    ASSERT_EQ(r, SMD_ERR_FX_NO_FREE) << what;
                } else {
                    // The check refuses a channel that already holds a strip, but the assignment
                    // may still succeed when it only changes the insert point. The data stays with
                    // the channel then, so sig is left alone.
                    ASSERT_TRUE(r == SMD_ERR_FX_PATCH || (had && r == SMD_OK)) << what << " gave " << r;
                }
            } else if (op < 6) {
                what = "remove " + std::to_string(ch);
                const bool had = stripOf(s, ch) >= 0;
                ASSERT_EQ(removeStrip(s, ch), had ? SMD_OK : SMD_ERR_FX_NO_STRIP) << what;
                if (had) {
                    sig[ch] = 0;
                    if (paired)
                        sig[ch ^ 1] = 0;
                }
            } else if (op < 9) {
                const bool on = rnd(2) == 1;
                what = std::string(on ? "pair " : "unpair ") + std::to_string(ch);
                // Taken before the write because the model changes afterwards. The even channel's
                // data wins, and the odd channel's is used only when the even one has none.
                const int src = sig[e] ? sig[e] : sig[o];
                const bool was = s.mx().ch[e].pair != 0;
                ASSERT_FALSE(smd_Failed(s.set(ChPairOnf, ch, on ? 1 : 0))) << what;
                // Only a real change from unpaired to paired merges data. Unpairing needs no
                // update of the model, since each half keeps a copy and both entries already hold
                // the same signature.
                if (on && !was) {
                    const bool got = stripOf(s, e) >= 0;
                    ASSERT_EQ(got, stripOf(s, o) >= 0) << what;
                    // Pairing may drop strips for lack of room, but it must not give one to a pair
                    // in which neither channel had any.
                    ASSERT_TRUE(!got || src != 0) << what;
                    sig[e] = sig[o] = got ? src : 0;
                }
            } else {
                const bool mode = rnd(2) == 1;
                const uint32_t v = static_cast<uint32_t>(rnd(4));
                what = std::string(mode ? "digital mode " : "sample rate ") + std::to_string(v);
                ASSERT_FALSE(smd_Failed(s.set(mode ? SysDigitalMode : SysFsCode, 0, v))) << what;
                for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c) {
                    // Channels that the new mode or sample rate makes unavailable lose their
                    // strips for good: the model does not bring them back when a later step
                    // enables the channel again.
                    if (!chkChEnable(c, s.mx().sys.digitalMode, s.mx().sys.fsCode))
                        sig[c] = 0;
                }
            }
            ASSERT_TRUE(packed(s)) << "after step " << step << ": " << what;
            for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c) {
                const int k = stripOf(s, c);
                if (sig[c] == 0) {
                    ASSERT_EQ(k, -1) << "channel " << c << " after " << what;
                } else {
                    ASSERT_GE(k, 0) << "channel " << c << " after " << what;
                    ASSERT_EQ(signatureOf(s, k), sig[c]) << "channel " << c << " after " << what;
                }
            }
            // Nothing outside the channels, strips and system moves.
            ASSERT_EQ(std::memcmp(&initial.daw, &s.mx().daw, sizeof initial.daw), 0);
            // Compares the span from rev up to, but not including, sys in one go. It depends on
            // the member order of T_MIXER, so a member moved into or out of that span changes what
            // is covered.
            ASSERT_EQ(std::memcmp(&initial.rev, &s.mx().rev,
                                  offsetof(T_MIXER, sys) - offsetof(T_MIXER, rev)),
                      0);
        }
    }
}

// Patch fields can also arrive as ordinary writes (from the device, an
// image). Whatever they say, an operation never moves another channel's strip
// data to someone else, and afterwards every claim names its own strip.
TEST(StripOutsideWrites, ContradictoryClaimsNeverCorruptOtherChannelsStrips)
{
    for (uint32_t seed : {3u, 17u, 2024u, 65537u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        TestStore s;
        const T_MIXER initial = s.mx();
        // Each strip gets its own number, whether a channel uses it or not, so data that ends up
        // with the wrong channel can be told apart.
        for (int k = 0; k < SMD_STRIP_NUM; ++k)
            sign(s, k, static_cast<uint16_t>(500 + k));
        for (int step = 0; step < 800; ++step) {
            const int op = rnd(12);
            const uint16_t ch = static_cast<uint16_t>(rnd(SMD_INPUT_CH_NUM));
            // About a third of the steps only plant claims and skip the checks. Conflicting
            // patches may stand until the next operation, so there is nothing to verify yet.
            if (op < 4) {
                // A direct write, clipped into 0..8 as every outside write is.
                const uint16_t item = rnd(2) ? ChFxInsPrePatch : ChFxInsPostPatch;
                s.set(item, ch, static_cast<uint32_t>(rnd(12)));
                continue;
            }
            CsmdDoDevaz dz(*s.api().GetCore());
            // Data of every channel the map honours, before the operation.
            T_SMD_DODEVAZ_BLOCK before[SMD_INPUT_CH_NUM];
            int held[SMD_INPUT_CH_NUM];
            for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c) {
                // stripOf gives the strip the map honours for a channel, or -1, which can differ
                // from the raw patch when two channels claim the same strip. Only entries of
                // before with held at 0 or more are filled, and only those are read later.
                held[c] = dz.stripOf(c, nullptr);
                if (held[c] >= 0)
                    dz.saveDoDevazBlock(held[c], &before[c]);
            }
            bool target[SMD_INPUT_CH_NUM] = {};
            // The addressed channel and its neighbour, 8 for channel 9, may rightly change, so the
            // data check leaves them out. The remaining channels count as bystanders.
            target[ch] = target[ch ^ 1] = true;
            // Set only by a successful assign or remove. Pair and mode writes leave it false, as
            // does a refusal, and the strict check on claims is then not applied.
            bool moved = false;
            if (op < 7) {
                moved = assign(s, ch, rnd(2) == 1) == SMD_OK;
            } else if (op < 9) {
                moved = removeStrip(s, ch) == SMD_OK;
            } else if (op < 11) {
                s.set(ChPairOnf, ch, static_cast<uint32_t>(rnd(2)));
            } else {
                s.set(SysDigitalMode, 0, static_cast<uint32_t>(rnd(4)));
                // Runs after the mode write so that it sees the new mode. Channels that are now
                // unavailable are allowed to lose their strips, in addition to the pair chosen
                // above.
                for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c)
                    target[c] = target[c] || !chkChEnable(c, s.mx().sys.digitalMode, s.mx().sys.fsCode);
            }
            for (uint16_t c = 0; c < SMD_INPUT_CH_NUM; ++c) {
                const T_MIXER_CH& r = s.mx().ch[c];
                const int k = dz.stripOf(c, nullptr);
                if (moved) {
                    // After a strip operation every claim is honoured: no
                    // strays, no double claims.
                    ASSERT_FALSE(r.prePatch && r.postPatch) << "step " << step << " channel " << c;
                    // With at most one of the two fields set, OR yields that one, and subtracting
                    // 1 turns it into a strip: a patch of 3 must match strip 2, and no patch must
                    // match -1.
                    ASSERT_EQ((r.prePatch | r.postPatch) ? (r.prePatch | r.postPatch) - 1 : -1, k)
                        << "step " << step << " channel " << c;
                }
                // A channel whose claim was not honoured before the operation had no data to
                // protect, so only earlier real holders are compared.
                if (target[c] || held[c] < 0)
                    continue;
                ASSERT_GE(k, 0) << "step " << step << ": channel " << c << " lost its strip";
                T_SMD_DODEVAZ_BLOCK now;
                // The strip number may have changed through packing, so the block is read from the
                // channel's present strip and compared with the saved contents, not with the old
                // position.
                dz.saveDoDevazBlock(k, &now);
                ASSERT_EQ(std::memcmp(&now, &before[c], sizeof now), 0)
                    << "step " << step << ": channel " << c << " lost its strip data";
            }
            ASSERT_EQ(std::memcmp(&initial.rev, &s.mx().rev, offsetof(T_MIXER, sys) - offsetof(T_MIXER, rev)), 0);
        }
    }
}

TEST(StripOutsideWrites, ClaimsOnTheLastStripAndDoubleClaims)
{
    TestStore s;
    // Channel 0 paired, on strip 7 by a direct write; a new pair must land
    // inside the eight strips.
    ASSERT_EQ(s.set(ChPairOnf, 0, 1), SMD_OK);
    // Patch 8 is strip 7, the last one. A paired channel there would need a strip 8 for its
    // partner, which does not exist, so the operation below has to repack from a position that
    // cannot hold the pair.
    ASSERT_EQ(s.set(ChFxInsPrePatch, 0, 8), SMD_OK);
    sign(s, 7, 700);
    ASSERT_EQ(s.set(ChPairOnf, 2, 1), SMD_OK);
    ASSERT_EQ(assign(s, 2), SMD_OK);
    EXPECT_EQ(signatureOf(s, stripOf(s, 0)), 700);
    for (uint16_t ch : {0, 2, 3}) {
        EXPECT_GE(stripOf(s, ch), 0);
        EXPECT_LT(stripOf(s, ch), SMD_STRIP_NUM);
    }

    // Channel 9 claims channel 0's strip: removing channel 9 drops only the
    // claim.
    TestStore d;
    ASSERT_EQ(assign(d, 3), SMD_OK);
    sign(d, 0, 300);
    // Strip 0 now has two claims, and channel 3 is the rightful holder. The assignment that
    // follows must treat channel 9 as having no strip, instead of moving the shared one to its pre
    // insert.
    ASSERT_EQ(d.set(ChFxInsPostPatch, 9, 1), SMD_OK);
    EXPECT_EQ(assign(d, 9, false), SMD_OK) << "the claim holds no strip; a new one is given";
    EXPECT_EQ(signatureOf(d, stripOf(d, 3)), 300);
    EXPECT_NE(stripOf(d, 9), stripOf(d, 3));

    TestStore r;
    ASSERT_EQ(assign(r, 3), SMD_OK);
    sign(r, 0, 301);
    ASSERT_EQ(r.set(ChFxInsPrePatch, 9, 1), SMD_OK);
    r.clearMarks();
    // Removal reports success although channel 9 held no strip of its own, because it had a claim
    // to clear.
    EXPECT_EQ(removeStrip(r, 9), SMD_OK);
    EXPECT_EQ(r.get(ChFxInsPrePatch, 9), 0u);
    EXPECT_EQ(r.get(ChFxInsPrePatch, 3), 1u);
    EXPECT_EQ(signatureOf(r, 0), 301);
    // The exact set matters: a single mark shows that strip 0 was neither moved nor set back to
    // factory data while channel 3 still uses it.
    EXPECT_EQ(r.takeMarks(), (MarkSet{{ChFxInsPrePatch, 9}}));
    EXPECT_TRUE(packed(r));
}

}  // namespace
