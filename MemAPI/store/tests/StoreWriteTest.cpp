// Reads, writes, change marks and the initial state of one store.
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// Signed values travel through the store API as 32-bit patterns, so an expected negative must be
// given in the same form: kMinus(-16) is 0xFFFFFFF0, which compares equal to what get() returns
// for a pan of -16.
constexpr uint32_t kMinus(int v) { return static_cast<uint32_t>(v); }

TEST(StoreInit, InputChannelsAndSpdifPairs)
{
    TestStore s;
    for (uint16_t ch = 0; ch < SMD_INPUT_CH_NUM; ++ch) {
        SCOPED_TRACE(ch);
        // These two pairs, 16/17 and 26/27, start out paired. Later tests rely on that when they
        // want a linked partner without setting ChPairOnf first.
        const bool spdif = ch == 16 || ch == 17 || ch == 26 || ch == 27;
        EXPECT_EQ(s.get(ChPairOnf, ch), spdif ? 1u : 0u);
        // A paired channel starts panned hard to its own side: 16 gives -16, 17 gives 16, and an
        // unpaired channel such as 5 stays at 0.
        const int pan = !spdif ? 0 : (ch % 2 == 0 ? -16 : 16);
        // Adding bus to the first bus's item works only while the four buses' ids follow one
        // another for each of these parameters. Reordering the item ids would make this loop read
        // unrelated items.
        for (uint16_t bus = 0; bus < 4; ++bus) {
            EXPECT_EQ(s.getSigned(ChSendMixBus1Pan + bus, ch), pan);
            EXPECT_EQ(s.get(ChSendMixBus1Level + bus, ch), 103u);
            EXPECT_EQ(s.get(ChSendMixBus1Onf + bus, ch), 1u);
            EXPECT_EQ(s.get(ChSendMixBus1SoloOnf + bus, ch), 0u);
        }
        EXPECT_EQ(s.get(ChFaderLinkOnf, ch), 1u);
        EXPECT_EQ(s.get(ChHpfFreq, ch), 2u);
        EXPECT_EQ(s.get(ChFxInsPrePatch, ch), 0u);
        EXPECT_EQ(s.get(ChSendFxBusOnf, ch), 1u);
        EXPECT_EQ(s.get(ChSendFxBusLevel, ch), 0u);
    }
}

TEST(StoreInit, MorphDataAndStrips)
{
    TestStore s;
    const T_MIXER& mx = s.mx();
    for (int strip = 0; strip < SMD_STRIP_NUM; ++strip) {
        SCOPED_TRACE(strip);
        EXPECT_EQ(std::memcmp(mx.morphSystem[strip].id, "0001", 4), 0);
        // The initialiser fills the rest of the array with zeros, so the memcmp over its full size
        // also demands that the unused tail of the stored name is zero.
        char name[SMD_MORPH_NAME_LEN] = "01 Basic";
        EXPECT_EQ(std::memcmp(mx.morphSystem[strip].name, name, sizeof name), 0);
        for (int p = 0; p < SMD_MORPH_POINT_NUM; ++p) {
            for (int k = 0; k < SMD_MORPH_PRM_NUM; ++k) {
                const T_MIXER_MORPH& t = smd_MdtInitTbl[p];
                // The position in this array is the link to smdMorphPointItemTbl and
                // smdMorphStripItemTbl: entry k must describe the same parameter in all three. A
                // parameter inserted in one of them alone shifts the comparison for those after
                // it.
                const uint32_t tbl[SMD_MORPH_PRM_NUM] = {t.attack, t.release, t.ratio,  t.knee,    t.threshOfst,
                                                         t.makeupOfst, t.scFreq, t.scGain, t.scQual, t.hsvFreq,
                                                         t.hsvGain, t.midFreq, t.midGain, t.midQual, t.lsvFreq,
                                                         t.lsvGain, t.peqGain};
                const uint32_t expected = tbl[k];
                // Morph points of all strips lie in one channel range, nine to a strip, so point 4
                // of strip 2 is channel 2 * 9 + 4 = 22.
                EXPECT_EQ(s.get(smdMorphPointItemTbl[k], static_cast<uint16_t>(strip * 9 + p)), expected);
                // The strip's working parameters start as a copy of point 0, in keeping with
                // FxMorphValue being 0 below.
                if (p == 0) {
                    EXPECT_EQ(s.get(smdMorphStripItemTbl[k], static_cast<uint16_t>(strip)), expected);
                }
            }
        }
        EXPECT_EQ(s.get(FxStereoLinkOnf, strip), 0u);
        EXPECT_EQ(s.get(FxMorphValue, strip), 0u);
        EXPECT_EQ(s.get(FxCompDrive, strip), 100u);
        EXPECT_EQ(s.get(FxEqBypass, strip), 0u);
    }
    // Spot values of the factory table.
    EXPECT_EQ(s.get(MorphCompAttack, 4), 215u);
    // Channel 17 is point 8 of strip 1, so this also shows that the table is laid down again for
    // strips after the first.
    EXPECT_EQ(s.get(MorphEqLsvFreq, 9 + 8), 11u);
    EXPECT_EQ(s.get(FxCompScGain, 3), 133u);
}

TEST(StoreInit, EverythingElseHoldsItsDefaultAndNothingIsMarked)
{
    TestStore s;
    // The skipped array kinds do not simply start at item.def: input channels differ for the
    // S/PDIF pairs and morph data differs by point. The two tests above look at those.
    for (const T_SMD_ITEM& item : smdItemTbl) {
        if (item.chArrayKind == SMD_STRARY_INPUT || item.chArrayKind == SMD_STRARY_STRIP ||
            item.chArrayKind == SMD_STRARY_MORPH || item.chArrayKind == SMD_STRARY_MORPHSYS)
            continue;
        SCOPED_TRACE(item.name);
        for (uint16_t ch = 0; ch < smd_GetChNum(item); ++ch)
            EXPECT_EQ(s.get(item.uid, ch), item.def.ULNG);
    }
    // The loop compares the store with the same table that describes it, so a wrong default in the
    // table would go unnoticed there. These literal values pin a few of them down.
    EXPECT_EQ(s.get(PatchDigital8Output, 0), 11u);
    EXPECT_EQ(s.get(SysOutputLevelKnob, 0), 15u);
    EXPECT_EQ(s.get(FxRevTime, 0), 23u);
    // Each consumer has its own marks, and reading one consumer's marks does not clear another's,
    // so a fresh store has to be asked three times.
    for (uint32_t consumer : {SMD_TASK_IF, SMD_TASK_DERIVED, SMD_TASK_OWN}) {
        EXPECT_TRUE(s.takeMarks(consumer).empty());
        EXPECT_EQ(s.takeBlocks(consumer), 0u);
    }
}

// One row of the write table. The result code, the stored value and the value handed back are
// separate fields because they can differ: a refused write of 200 leaves 103 in memory and 200 in
// the caller's variable.
struct WriteCase {
    const char* name;
    uint16_t item;
    uint16_t channel;
    bool preset;          // write `before` (with clip) first
    uint32_t before;
    uint32_t value;
    uint16_t flags;
    uint16_t index;
    int32_t result;
    uint32_t stored;      // read back (index `index`)
    uint32_t returned;    // *value after the call
    bool marked;          // consumer 3 mark on (item, channel)
};

// Short forms that keep the table rows narrow. With clipping an out-of-range value is pulled to
// the limit, without it the write is refused; a relative write adds the value to the stored one; a
// forced write marks the item even when the value stays the same.
const uint16_t C = SMD_FLAG_CLIP;
const uint16_t R = SMD_FLAG_RELATIVE;
const uint16_t F = SMD_FLAG_FORCE;

// Rows without a preset start from the initial state, which is why a refused level reads back as
// 103. A relative write works on the sum: 3 with a step of -5 gives -2, which is clipped to 0, or
// refused with -2 handed back and 3 still stored. Where the address itself is invalid, the
// expected 0xDEADBEEF is what TestStore::get returns for a failed read, not a stored value.
const WriteCase kWrites[] = {
    {"level in range", ChSendMixBus1Level, 5, false, 0, 90, C, 0, SMD_OK, 90, 90, true},
    {"level clipped to max", ChSendMixBus1Level, 5, false, 0, 200, C, 0, SMD_CLIPPED_MAX, 127, 127, true},
    {"level refused without clip", ChSendMixBus1Level, 5, false, 0, 200, 0, 0, SMD_ERR_RANGE, 103, 200, false},
    {"narrow unsigned compares signed", ChSendMixBus1Level, 5, false, 0, kMinus(-1), C, 0, SMD_CLIPPED_MIN, 0, 0, true},
    {"pan clipped to min", ChSendMixBus2Pan, 0, false, 0, kMinus(-20), C, 0, SMD_CLIPPED_MIN, kMinus(-16),
     kMinus(-16), true},
    {"pan refused without clip", ChSendMixBus2Pan, 0, false, 0, 17, 0, 0, SMD_ERR_RANGE, 0, 17, false},
    {"same value is no change", MasterMixBus1Level, 0, false, 0, 103, C, 0, SMD_OK, 103, 103, false},
    {"same value forced", MasterMixBus1Level, 0, false, 0, 103, C | F, 0, SMD_OK, 103, 103, true},
    {"relative down clipped", ChSendMixBus1Level, 2, true, 3, kMinus(-5), C | R, 0, SMD_CLIPPED_MIN, 0, 0, true},
    {"relative up", ChSendMixBus1Level, 2, true, 100, 10, C | R, 0, SMD_OK, 110, 110, true},
    {"relative up clipped", ChSendMixBus1Level, 2, true, 100, 50, C | R, 0, SMD_CLIPPED_MAX, 127, 127, true},
    {"relative refused without clip", ChSendMixBus1Level, 2, true, 3, kMinus(-5), R, 0, SMD_ERR_RANGE, 3,
     kMinus(-2), false},
    {"uint16 item", FxCompAttack, 7, false, 0, 283, C, 0, SMD_OK, 283, 283, true},
    {"uint16 below min", FxCompAttack, 7, false, 0, 10, C, 0, SMD_CLIPPED_MIN, 57, 57, true},
    {"element ignored on single value", MasterMixBus1Level, 0, false, 0, 50, C, 9, SMD_OK, 50, 50, true},
    {"array element", MorphSystemId, 3, false, 0, 0x37, C, 2, SMD_OK, 0x37, 0x37, true},
    {"array element out of range", MorphSystemId, 3, false, 0, 1, C, 4, SMD_ERR_RANGE, 0xDEADBEEF, 1, false},
    {"channel beyond the array", ChSendMixBus1Level, 28, false, 0, 1, C, 0, SMD_ERR_RANGE, 0xDEADBEEF, 1, false},
    {"channel on a single item", MasterMixBus1Level, 1, false, 0, 1, C, 0, SMD_ERR_RANGE, 0xDEADBEEF, 1, false},
    {"all channels on a single item", MasterMixBus1Level, SMD_ALL_CH, false, 0, 1, C, 0, SMD_ERR_RANGE,
     0xDEADBEEF, 1, false},
    {"no such item", 144, 0, false, 0, 1, C, 0, SMD_ERR_ITEM, 0xDEADBEEF, 1, false},
    // Signed bytes with the range 0..255: 200 reads back as -56.
    {"name byte 200", MorphSystemName, 1, false, 0, 200, C, 5, SMD_OK, kMinus(-56), 200, true},
    {"name byte -56 is the same byte", MorphSystemName, 1, false, 0, kMinus(-56), C, 5, SMD_OK, kMinus(-56),
     kMinus(-56), true},
    {"name byte above 255", MorphSystemName, 1, false, 0, 300, C, 5, SMD_CLIPPED_MAX, kMinus(-1), 255, true},
    {"name byte far below 0", MorphSystemName, 1, false, 0, kMinus(-200), C, 5, SMD_CLIPPED_MIN, 0, 0, true},
    // The edge of the signed byte: -128 is byte 0x80, -129 no byte at all.
    {"name byte -128 is byte 128", MorphSystemName, 1, false, 0, kMinus(-128), C, 5, SMD_OK, kMinus(-128),
     kMinus(-128), true},
    {"name byte -129 clipped to min", MorphSystemName, 1, false, 0, kMinus(-129), C, 5, SMD_CLIPPED_MIN, 0, 0, true},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// WriteCase. Failures then show the row's name instead of its raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Writes : public testing::TestWithParam<WriteCase> {};

TEST_P(Writes, ResultValueAndMark)
{
    const WriteCase& c = GetParam();
    TestStore s;
    if (c.preset) {
        ASSERT_FALSE(smd_Failed(s.set(c.item, c.channel, c.before)));
    }
    // The preset write leaves marks of its own. Without this they would make an unchanged or
    // refused write look marked.
    s.clearMarks();
    // SetItemData writes its result back through the pointer, so it needs a copy; the table row is
    // const and still holds the expected values.
    uint32_t v = c.value;
    EXPECT_EQ(s.api().SetItemData(c.flags, SMD_MODE_ALL, c.index, &v, c.item, c.channel), c.result);
    EXPECT_EQ(s.get(c.item, c.channel, c.index), c.stored);
    EXPECT_EQ(v, c.returned);
    const MarkSet marks = s.takeMarks();
    // A marked row only asks that its own cell is among the marks. An unmarked row is stricter:
    // nothing at all may be marked, and no block bit may be set.
    EXPECT_EQ(marks.count({c.item, c.channel}) == 1, c.marked);
    if (!c.marked) {
        EXPECT_TRUE(marks.empty());
        EXPECT_EQ(s.takeBlocks(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Store, Writes, testing::ValuesIn(kWrites),
                         [](const testing::TestParamInfo<WriteCase>& info) {
                             std::string n = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique. Two rows whose names differ only in
                             // punctuation would therefore collide after this replacement.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(StoreAllChannels, WritesEveryInputChannelEvenWhenTheFirstIsUnchanged)
{
    TestStore s;
    // Channels 0 and 9 already hold the value about to be written. A write that compared only the
    // first channel, or stopped at the first unchanged one, would leave the others at their
    // initial 0.
    ASSERT_EQ(s.set(ChSendFxBusLevel, 0, 50), SMD_OK);
    ASSERT_EQ(s.set(ChSendFxBusLevel, 9, 50), SMD_OK);
    s.clearMarks();
    EXPECT_EQ(s.set(ChSendFxBusLevel, SMD_ALL_CH, 50), SMD_OK);
    MarkSet expected;
    for (uint16_t ch = 0; ch < SMD_INPUT_CH_NUM; ++ch) {
        EXPECT_EQ(s.get(ChSendFxBusLevel, ch), 50u) << ch;
        if (ch != 0 && ch != 9)
            expected.insert({ChSendFxBusLevel, ch});
    }
    // Marks are decided channel by channel, so of the 28 channels the two that already held 50
    // stay unmarked and 26 are expected.
    EXPECT_EQ(s.takeMarks(), expected);
    EXPECT_EQ(s.takeBlocks(), SMD_BLOCK_CH_B);
}

TEST(StoreAllChannels, ReachesAllSeventyTwoMorphPoints)
{
    TestStore s;
    s.clearMarks();
    // The mark check below needs 7 to differ from the factory ratio at each point, because writing
    // an equal value without the force flag sets no mark.
    EXPECT_EQ(s.set(MorphCompRatio, SMD_ALL_CH, 7), SMD_OK);
    const MarkSet marks = s.takeMarks();
    for (uint16_t p = 0; p < SMD_MORPH_NUM; ++p) {
        EXPECT_EQ(s.get(MorphCompRatio, p), 7u) << p;
        EXPECT_EQ(marks.count({MorphCompRatio, p}), 1u) << p;
    }
}

TEST(StoreAllChannels, RelativeGivesEveryMemberAndPartnerTheFirstResult)
{
    TestStore s;
    // Channel 5 is set apart from the initial 103 so that the two possible readings differ: adding
    // the step per channel would give it 60, while the first channel's result gives it 103 + 10 =
    // 113.
    ASSERT_EQ(s.set(ChSendMixBus1Level, 5, 50), SMD_OK);
    uint32_t v = 10;
    EXPECT_EQ(s.api().SetItemData(C | R, SMD_MODE_ALL, 0, &v, ChSendMixBus1Level, SMD_ALL_CH), SMD_OK);
    EXPECT_EQ(v, 113u);
    for (uint16_t ch = 0; ch < SMD_INPUT_CH_NUM; ++ch)
        EXPECT_EQ(s.get(ChSendMixBus1Level, ch), 113u) << ch;

    // The linked partner of a relative write gets the result, not the step.
    v = static_cast<uint32_t>(-3);
    // Channels 26 and 27 are paired from the start. 113 - 3 gives 110 for both; had the step
    // itself been passed on as a plain value, channel 27 would have been clipped to 0.
    EXPECT_EQ(s.api().SetItemData(C | R, SMD_MODE_ALL, 0, &v, ChSendMixBus1Level, 26), SMD_OK);
    EXPECT_EQ(s.get(ChSendMixBus1Level, 26), 110u);
    EXPECT_EQ(s.get(ChSendMixBus1Level, 27), 110u);
}

TEST(StoreAllChannels, RefusalWithoutClipReachesEveryMember)
{
    TestStore s;
    s.clearMarks();
    // The explicit 0 replaces the helper's default clip flag. With clipping, 500 would be stored
    // as 127 instead of being refused.
    EXPECT_EQ(s.set(ChSendMixBus1Level, SMD_ALL_CH, 500, 0), SMD_ERR_RANGE);
    for (uint16_t ch = 0; ch < SMD_INPUT_CH_NUM; ++ch)
        EXPECT_EQ(s.get(ChSendMixBus1Level, ch), 103u);
    EXPECT_TRUE(s.takeMarks().empty());
}

TEST(StoreMarks, ModesAndDerivedWritesChooseTheConsumers)
{
    struct Case {
        uint16_t mode;
        bool c3, c4, c5;
    };
    for (const Case& c : {Case{0, false, false, false}, Case{SMD_MODE_OWN, false, false, true},
                          Case{SMD_MODE_OTHER, true, true, false}, Case{SMD_MODE_ALL, true, true, true}}) {
        SCOPED_TRACE(c.mode);
        // A fresh store for each mode keeps marks left for one consumer in an earlier round out of
        // the next one. The written 5 must differ from the initial 103, or no mode would mark
        // anything.
        TestStore s;
        ASSERT_EQ(s.set(MasterMixBus2Level, 0, 5, C, 0, c.mode), SMD_OK);
        EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_IF, 0, MasterMixBus2Level), c.c3 ? 1 : 0);
        EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_DERIVED, 0, MasterMixBus2Level), c.c4 ? 1 : 0);
        EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_OWN, 0, MasterMixBus2Level), c.c5 ? 1 : 0);
        // Block bits are kept apart from the item marks: reading and clearing the item's mark just
        // above leaves them in place until they are fetched here.
        EXPECT_EQ(s.takeBlocks(SMD_TASK_IF), c.c3 ? SMD_BLOCK_MASTER : 0u);
        EXPECT_EQ(s.takeBlocks(SMD_TASK_DERIVED), c.c4 ? SMD_BLOCK_MASTER : 0u);
        EXPECT_EQ(s.takeBlocks(SMD_TASK_OWN), c.c5 ? SMD_BLOCK_MASTER : 0u);
        // Reading clears.
        EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_IF, 0, MasterMixBus2Level), 0);
        EXPECT_EQ(s.takeBlocks(SMD_TASK_IF), 0u);
    }

    // A linked partner's write leaves out consumer 4.
    TestStore s;
    ASSERT_EQ(s.set(ChHpfOnf, 16, 1), SMD_OK);
    EXPECT_EQ(s.get(ChHpfOnf, 17), 1u);
    EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_DERIVED, 16, ChHpfOnf), 1);
    EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_DERIVED, 17, ChHpfOnf), 0);
    EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_IF, 17, ChHpfOnf), 1);
    EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_OWN, 17, ChHpfOnf), 1);
}

TEST(StoreRead, Selectors)
{
    TestStore s;
    struct Case {
        uint16_t what, item, channel, index;
        int32_t result;
        uint32_t value;
    };
    // The selectors other than SMD_GET_VALUE describe the item rather than a stored cell. Signed
    // answers come back as 32-bit patterns, and the last element of the id "0001" is read as the
    // character '1'.
    const Case cases[] = {
        {SMD_GET_WIDTH, FxEqPeqGain, 0, 0, SMD_OK, 2},
        {SMD_GET_KIND, ChSendMixBus1Pan, 0, 0, SMD_OK, 0},
        {SMD_GET_KIND, ChSendMixBus1Level, 0, 0, SMD_OK, 1},
        {SMD_GET_MAX, ChHpfFreq, 0, 0, SMD_OK, 4},
        {SMD_GET_MIN, DawSendFxBusBal, 0, 0, SMD_OK, kMinus(-16)},
        {SMD_GET_DEF, ChFaderLinkOnf, 0, 0, SMD_OK, 1},
        {SMD_GET_ELEMENTS, MorphSystemName, 0, 0, SMD_OK, 256},
        {SMD_GET_ELEMENTS, MasterMixBus1Level, 0, 0, SMD_OK, 1},
        {SMD_GET_VALUE, ChSendMixBus1Pan, 17, 0, SMD_OK, 16},
        {SMD_GET_VALUE, ChSendMixBus1Pan, 16, 0, SMD_OK, kMinus(-16)},
        {SMD_GET_VALUE, MorphSystemId, 0, 3, SMD_OK, '1'},
        {SMD_GET_VALUE, ChPairOnf, 28, 0, SMD_ERR_RANGE, 0},
        {0, ChPairOnf, 0, 0, SMD_ERR_SELECTOR, 0},
        {8, ChPairOnf, 0, 0, SMD_ERR_SELECTOR, 0},
        {SMD_GET_WIDTH, 144, 0, 0, SMD_ERR_ITEM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "what " << c.what << " item " << c.item);
        uint32_t v = 0;
        EXPECT_EQ(s.api().GetItemData(c.what, c.index, &v, c.item, c.channel), c.result);
        // On failure only the result code is checked, so the table's 0 is a filler there and says
        // nothing about the output variable.
        if (c.result == SMD_OK) {
            EXPECT_EQ(v, c.value);
        }
    }
    // TestStore::takeMarks uses this count as its loop bound, so a wrong answer here would make
    // the mark tests overlook channels.
    uint16_t n = 0;
    EXPECT_EQ(s.api().GetChNum(MorphCompAttack, &n), SMD_OK);
    EXPECT_EQ(n, 72);
    EXPECT_EQ(s.api().GetChNum(FxRevType, &n), SMD_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(s.api().GetVersion(), 10100u);
}

TEST(StoreCopy, CopiesTheWholeImageButNoMarks)
{
    TestStore a;
    TestStore b;
    // Element 255 is the last of the 256 name bytes and channel 27 the last input channel, so a
    // copy that stops short of an array's end is likely to show.
    ASSERT_EQ(a.set(MorphSystemName, 7, 'x', C, 255), SMD_OK);
    ASSERT_EQ(a.set(ChPhaseOnf, 27, 1), SMD_OK);
    a.api().CopySmdApi(&b.api());
    EXPECT_EQ(std::memcmp(&a.mx(), &b.mx(), sizeof(T_MIXER)), 0);
    EXPECT_TRUE(b.takeMarks().empty());
}

TEST(StoreInvalid, ANullOrShortImageMakesAnInertStore)
{
    // Sixteen zero bytes are far too small for the memory. They are checked again at the end, so a
    // write into even the part that does exist would be noticed.
    uint8_t small[16] = {};
    for (void* image : {static_cast<void*>(nullptr), static_cast<void*>(small)}) {
        CsmdApi api(smd_GetMixerAdr(), image, image ? sizeof small : 0, 0);
        EXPECT_FALSE(api.IsValid());
        uint32_t v = 1;
        EXPECT_EQ(api.SetItemData(C, SMD_MODE_ALL, 0, &v, ChPairOnf, 0), SMD_ERR_ITEM);
        EXPECT_EQ(api.GetItemData(SMD_GET_VALUE, 0, &v, ChPairOnf, 0), SMD_ERR_ITEM);
        EXPECT_EQ(api.SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 0, SMD_FX_INSERT_PRE), SMD_ERR_ITEM);
    }
    EXPECT_TRUE(std::all_of(std::begin(small), std::end(small), [](uint8_t b) { return b == 0; }));
}

// The writes the data-image reader and parameter lists use.
TEST(StoreFileWrites, ForFileClipsRunsRulesAndDoesNotPropagate)
{
    TestStore s;
    s.clearMarks();
    CsmdCore& core = *s.api().GetCore();
    core.Lock();
    // One collect object gathers the block bits of both writes. It must stay alive until
    // AddCollected passes them on, since the writes alone leave the accumulators empty.
    T_SMD_COLLECT collect;
    uint32_t v = 300;
    EXPECT_EQ(core.SetItemDataForFile(SMD_MODE_ALL, 0, &v, ChSendMixBus1Level, 16, 0, collect), SMD_CLIPPED_MAX);
    v = 1;
    EXPECT_EQ(core.SetItemDataForFile(SMD_MODE_ALL, 0, &v, DawSendMixBus3SoloOnf, 0, 0, collect), SMD_OK);
    // Nothing reaches the accumulators until the caller adds the bits.
    EXPECT_EQ(s.takeBlocks(), 0u);
    core.AddCollected(SMD_MODE_ALL, collect);
    core.Unlock();
    EXPECT_EQ(s.get(ChSendMixBus1Level, 16), 127u);
    EXPECT_EQ(s.get(ChSendMixBus1Level, 17), 103u);  // paired, fader link on: no propagation here
    EXPECT_EQ(s.get(SysSoloOnf, 0), 1u);             // the solo rule ran
    // CH_B comes from the level and DAW from the solo switch; SYSTEM comes from the solo rule's
    // own write to SysSoloOnf, so writes made by rules are collected too.
    EXPECT_EQ(s.takeBlocks(), SMD_BLOCK_CH_B | SMD_BLOCK_DAW | SMD_BLOCK_SYSTEM);
}

TEST(StoreFileWrites, NoLockWriteFollowsTheChannelLinkOnly)
{
    TestStore s;
    CsmdCore& core = *s.api().GetCore();
    T_SMD_COLLECT collect;
    core.Lock();
    uint32_t v = 60;
    // The caller must already hold the lock for this call. Writing the odd channel 27 also reaches
    // 26, so the link works in both directions.
    EXPECT_EQ(core.SetItemDataWithNoLock(C, SMD_MODE_ALL, 0, &v, ChSendMixBus2Level, 27, 0, collect), SMD_OK);
    v = 1;
    EXPECT_EQ(core.SetItemDataWithNoLock(C, SMD_MODE_ALL, 0, &v, ChPhaseOnf, SMD_ALL_CH, 0, collect),
              SMD_ERR_RANGE);
    core.AddCollected(SMD_MODE_ALL, collect);
    core.Unlock();
    EXPECT_EQ(s.get(ChSendMixBus2Level, 27), 60u);
    EXPECT_EQ(s.get(ChSendMixBus2Level, 26), 60u);
    EXPECT_EQ(s.get(ChPhaseOnf, 0), 0u);
    // The partner's mark leaves out the derived consumer here too, as it does for a write through
    // SetItemData.
    EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_DERIVED, 26, ChSendMixBus2Level), 0);
    EXPECT_EQ(s.api().GetDirtyFlg(SMD_TASK_IF, 26, ChSendMixBus2Level), 1);
}

}  // namespace
