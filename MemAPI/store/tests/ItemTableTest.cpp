// Structure of the item table against the memory image layout.
#include "ItemTable.h"
#include "SmdDefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the static item table for inner consistency and against the byte layout of T_MIXER,
// without creating a store. Most tests walk smdItemTbl and put the item's name into the trace, so
// a failure points to its row; the others compare the morph item tables or feed smd_GetValueOffset
// edge cases. asNumber widens limits and defaults to 64 bits, so that signed and unsigned 32-bit
// values compare correctly. strideOf gives the byte step between members of a channel array. The
// tests share no state and can run in either order.
int64_t asNumber(const T_SMD_ITEM& item, const T_SMD_VALUE& v)
{
    return smd_IsSigned(item) ? int64_t{v.SLNG} : int64_t{v.ULNG};
}

// Items without a channel array get stride 0. If such an item claimed a second member, that member
// would land on the same bytes and the overlap test would report it.
uint32_t strideOf(const T_SMD_ITEM& item)
{
    const T_SMD_STRARY* ary = smd_GetStrAry(item.chArrayKind);
    return ary ? ary->size : 0;
}

TEST(ItemTable, IdsNamesAndFixedFields)
{
    // Holds strings rather than pointers, so two rows with the same text collide even if their
    // literals lie at different addresses.
    std::set<std::string> names;
    // The id is the table index: a row inserted or moved without renumbering its uid fails here.
    for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
        const T_SMD_ITEM& item = smdItemTbl[id];
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.uid, id);
        EXPECT_EQ(item.linkUid, SMD_NO_LINK);
        EXPECT_EQ(item.taskMask, SMD_TASK_MASK);
        EXPECT_TRUE(names.insert(item.name).second) << "duplicate name";
        EXPECT_EQ(smd_GetItem(id), &item);
    }
    // The first id past the table gives null, not a neighbouring row.
    EXPECT_EQ(smd_GetItem(SMD_ITEM_NUM), nullptr);
    // The loop uses bare numbers and cannot see an enumerator that has shifted against its row;
    // these two names tie the enum to the table.
    EXPECT_STREQ(smdItemTbl[FxRevBus1Level].name, "FxRevBus1Level");
    EXPECT_STREQ(smdItemTbl[MorphEqPeqGain].name, "MorphEqPeqGain");
}

TEST(ItemTable, DefaultsInsideRanges)
{
    for (const T_SMD_ITEM& item : smdItemTbl) {
        SCOPED_TRACE(item.name);
        // Comparing through asNumber matters for signed items: a minimum of -16 read as unsigned
        // is 4294967280 and would lie above the maximum of 16.
        EXPECT_LE(asNumber(item, item.min), asNumber(item, item.max));
        EXPECT_GE(asNumber(item, item.def), asNumber(item, item.min));
        EXPECT_LE(asNumber(item, item.def), asNumber(item, item.max));
    }
}

TEST(ItemTable, SignednessFollowsTheTable)
{
    // Ids stored as signed values. A new signed item must be added here, and unless it is an array
    // it must use the range -16..16.
    const std::set<uint16_t> signedItems = {21, 22, 23, 24, 37, 38, 39, 40, 43, 52, 53, 54, 55, 125, 126};
    for (const T_SMD_ITEM& item : smdItemTbl) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(smd_IsSigned(item), signedItems.count(item.uid) == 1);
        if (smd_IsSigned(item) && !smd_IsArray(item)) {
            EXPECT_EQ(item.min.SLNG, -16);
            EXPECT_EQ(item.max.SLNG, 16);
        }
    }
    // Stored files carry these as signed bytes with the range 0..255.
    for (uint16_t id : {MorphSystemId, MorphSystemName}) {
        EXPECT_EQ(smdItemTbl[id].type, SMD_TYPE_INT8);
        EXPECT_EQ(smdItemTbl[id].min.SLNG, 0);
        EXPECT_EQ(smdItemTbl[id].max.SLNG, 255);
    }
    // The field carries a flag bit beside the element count, so both are compared together: 4
    // elements here and 256 in the next line.
    EXPECT_EQ(smdItemTbl[MorphSystemId].arraySize, SMD_ARRAY_FLAG | 4);
    EXPECT_EQ(smdItemTbl[MorphSystemName].arraySize, SMD_ARRAY_FLAG | 256);
}

// Every value of every item, for every member and element, lies inside
// T_MIXER and no byte belongs to two values.
TEST(ItemTable, ValuesFitTheImageWithoutOverlap)
{
    // One entry per image byte: -1 while unclaimed, then the uid of the item that claimed it, so a
    // clash can name both items.
    std::vector<int> owner(sizeof(T_MIXER), -1);
    for (const T_SMD_ITEM& item : smdItemTbl) {
        SCOPED_TRACE(item.name);
        const size_t base = smd_ItemOffset(item);
        const uint32_t width = smd_ValueWidth(item);
        // Stops the test on a width of 0, which would divide by zero in the alignment check below.
        ASSERT_TRUE(width == 1 || width == 2 || width == 4);
        EXPECT_EQ(base % width, 0u) << "misaligned";
        for (uint32_t m = 0; m < smd_GetChNum(item); ++m) {
            for (uint32_t e = 0; e < smd_ElementCount(item); ++e) {
                // Worked out independently of smd_GetValueOffset: the seventh member's third
                // element, for example, lies at base + 6 * stride + 2 * width. The two results are
                // compared further down.
                const size_t at = base + m * strideOf(item) + e * width;
                // Has to be fatal, since the loop below would otherwise index past the end of
                // owner.
                ASSERT_LE(at + width, sizeof(T_MIXER));
                for (uint32_t b = 0; b < width; ++b) {
                    EXPECT_EQ(owner[at + b], -1) << "byte " << at + b << " also of item " << owner[at + b];
                    owner[at + b] = item.uid;
                }
                size_t viaHelper = 0;
                ASSERT_EQ(smd_GetValueOffset(item.uid, static_cast<uint16_t>(m), static_cast<uint16_t>(e),
                                             &viaHelper),
                          SMD_OK);
                EXPECT_EQ(viaHelper, at);
            }
        }
    }
}

// A half-open byte range of the image, begin included and end excluded, with the array kind
// expected of items that start in it.
struct Region {
    const char* what;
    size_t begin;
    size_t end;
    uint32_t kind;
};

// Each item lies in the record of its channel array, in the block the
// layout gives that part of the image.
TEST(ItemTable, ItemsLieInTheirRecordAndBlock)
{
    // Each range ends where the next begins and the last ends with the image, so the list follows
    // the member order of T_MIXER. Moving a member there means reordering this list too.
    const Region regions[] = {
        {"input", offsetof(T_MIXER, ch), offsetof(T_MIXER, daw), SMD_STRARY_INPUT},
        {"daw", offsetof(T_MIXER, daw), offsetof(T_MIXER, compEq), SMD_STRARY_NONE},
        {"strip", offsetof(T_MIXER, compEq), offsetof(T_MIXER, rev), SMD_STRARY_STRIP},
        {"reverb", offsetof(T_MIXER, rev), offsetof(T_MIXER, master), SMD_STRARY_NONE},
        {"master", offsetof(T_MIXER, master), offsetof(T_MIXER, patch), SMD_STRARY_NONE},
        {"patch", offsetof(T_MIXER, patch), offsetof(T_MIXER, headAmp), SMD_STRARY_NONE},
        {"headamp", offsetof(T_MIXER, headAmp), offsetof(T_MIXER, sys), SMD_STRARY_HEADAMP},
        {"system", offsetof(T_MIXER, sys), offsetof(T_MIXER, morphSystem), SMD_STRARY_NONE},
        {"morph system", offsetof(T_MIXER, morphSystem), offsetof(T_MIXER, morph), SMD_STRARY_MORPHSYS},
        {"morph", offsetof(T_MIXER, morph), sizeof(T_MIXER), SMD_STRARY_MORPH},
    };
    // Kinds that map to a single block. Input items are split over two blocks and items without an
    // array are spread over several, so both are checked separately below.
    const std::pair<uint32_t, uint32_t> blockOfKind[] = {
        {SMD_STRARY_STRIP, SMD_BLOCK_STRIP},   {SMD_STRARY_HEADAMP, SMD_BLOCK_HEADAMP},
        {SMD_STRARY_MORPH, SMD_BLOCK_MORPH},   {SMD_STRARY_MORPHSYS, SMD_BLOCK_MORPHSYS},
    };
    for (const T_SMD_ITEM& item : smdItemTbl) {
        SCOPED_TRACE(item.name);
        const size_t off = smd_ItemOffset(item);
        const Region* region = nullptr;
        for (const Region& r : regions) {
            if (off >= r.begin && off < r.end)
                region = &r;
        }
        // Fatal because region is dereferenced next; it is null when an item starts before the
        // first range.
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(item.chArrayKind, region->kind) << region->what;
        for (const auto& kb : blockOfKind) {
            if (item.chArrayKind == kb.first) {
                EXPECT_EQ(item.block, kb.second);
            }
        }
        if (item.chArrayKind == SMD_STRARY_INPUT) {
            // The table offset refers to member 0, so subtracting the array start gives the
            // position within one record. Bytes 0..6 belong to block A and byte 7 onwards to block
            // B.
            EXPECT_EQ(item.block, off - offsetof(T_MIXER, ch) < 7 ? SMD_BLOCK_CH_A : SMD_BLOCK_CH_B);
        }
    }
    EXPECT_EQ(smdItemTbl[DawSendFxBusBal].block, SMD_BLOCK_DAW);
    EXPECT_EQ(smdItemTbl[FxRevBus4Level].block, SMD_BLOCK_REV);
    EXPECT_EQ(smdItemTbl[MasterMixBus4Bal].block, SMD_BLOCK_MASTER);
    EXPECT_EQ(smdItemTbl[PatchFxSend].block, SMD_BLOCK_PATCH);
    EXPECT_EQ(smdItemTbl[SysSoloOnf].block, SMD_BLOCK_SYSTEM);

    // Strides are the member records.
    EXPECT_EQ(smd_GetStrAry(SMD_STRARY_INPUT)->size, sizeof(T_MIXER_CH));
    EXPECT_EQ(smd_GetStrAry(SMD_STRARY_STRIP)->size, sizeof(T_MIXER_COMP_EQ));
    EXPECT_EQ(smd_GetStrAry(SMD_STRARY_MORPH)->num, 72u);
    EXPECT_EQ(smd_GetStrAry(SMD_STRARY_MORPHSYS)->size, sizeof(T_MIXER_MORPH_SYSTEM));
}

TEST(ItemTable, MorphCounterpartsMatch)
{
    // Index k links a strip item to its morph point item. Equal types and limits keep a value
    // interpolated between two points within the strip item's range.
    for (int k = 0; k < SMD_MORPH_PRM_NUM; ++k) {
        const T_SMD_ITEM& strip = smdItemTbl[smdMorphStripItemTbl[k]];
        const T_SMD_ITEM& point = smdItemTbl[smdMorphPointItemTbl[k]];
        SCOPED_TRACE(strip.name);
        EXPECT_EQ(strip.chArrayKind, SMD_STRARY_STRIP);
        EXPECT_EQ(point.chArrayKind, SMD_STRARY_MORPH);
        EXPECT_EQ(strip.type, point.type);
        EXPECT_EQ(strip.min.ULNG, point.min.ULNG);
        EXPECT_EQ(strip.max.ULNG, point.max.ULNG);
        EXPECT_EQ(strip.def.ULNG, point.def.ULNG);
        // Same order in both records.
        if (k > 0) {
            EXPECT_GT(smd_ItemOffset(strip), smd_ItemOffset(smdItemTbl[smdMorphStripItemTbl[k - 1]]));
            EXPECT_GT(smd_ItemOffset(point), smd_ItemOffset(smdItemTbl[smdMorphPointItemTbl[k - 1]]));
        }
    }
}

TEST(ItemTable, RelationGroups)
{
    const std::set<uint16_t> special = {ChPairOnf, ChFaderLinkOnf, FxMorphValue, FxRevType};
    std::set<uint16_t> solo = {SysSoloOnf};
    // Both id ranges are inclusive and hold 8 ids each, which makes 17 solo items together with
    // SysSoloOnf.
    for (uint16_t id = 7; id <= 14; ++id)
        solo.insert(id);
    for (uint16_t id = 25; id <= 32; ++id)
        solo.insert(id);
    for (const T_SMD_ITEM& item : smdItemTbl) {
        SCOPED_TRACE(item.name);
        // The digital mode and sample rate carry two group bits: they decide which channels exist,
        // and a vanishing channel loses its solos, so the solo indicator must be worked out again.
        int32_t expected = SMD_RELGROUP_NONE;
        if (special.count(item.uid))
            expected = SMD_RELGROUP_SPECIAL;
        else if (solo.count(item.uid))
            expected = SMD_RELGROUP_SOLO;
        else if (item.uid == SysDigitalMode || item.uid == SysFsCode)
            expected = SMD_RELGROUP_SOLO | SMD_RELGROUP_DIO;
        EXPECT_EQ(item.relGroup, expected);
    }
}

TEST(ItemTable, ValueOffsetRefusals)
{
    size_t off = 0;
    struct Case {
        uint16_t id, channel, element;
        int32_t result;
    };
    // Mostly last valid and first refused index side by side, such as channels 27 and 28, elements
    // 255 and 256, or points 71 and 72.
    const Case cases[] = {
        {ChPairOnf, 27, 0, SMD_OK},
        {ChPairOnf, 28, 0, SMD_ERR_RANGE},
        {MasterMixBus1Level, 1, 0, SMD_ERR_RANGE},
        {MasterMixBus1Level, 0, 9, SMD_OK},  // element ignored on a single value
        {MorphSystemId, 7, 3, SMD_OK},
        {MorphSystemId, 7, 4, SMD_ERR_RANGE},
        {MorphSystemName, 0, 255, SMD_OK},
        {MorphSystemName, 0, 256, SMD_ERR_RANGE},
        {MorphSystemName, 8, 0, SMD_ERR_RANGE},
        {HaP48VOnf, 4, 0, SMD_ERR_RANGE},
        {MorphEqPeqGain, 71, 0, SMD_OK},
        {MorphEqPeqGain, 72, 0, SMD_ERR_RANGE},
        {144, 0, 0, SMD_ERR_ITEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.channel << "/" << c.element);
        EXPECT_EQ(smd_GetValueOffset(c.id, c.channel, c.element, &off), c.result);
    }
}

}  // namespace
