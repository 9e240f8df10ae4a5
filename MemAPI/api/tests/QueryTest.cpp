// Ranges, defaults, value texts and the morph comparison.
#include "MemAPIFixture.h"

#include "ItemTable.h"

#include <cstdlib>

namespace {

// Both helpers use EXPECT rather than ASSERT because they return a value, and the bare return
// inside ASSERT compiles only in void functions. A failed call is reported with its id and the
// test goes on.
class QueryTest : public MemAPIFixture {
protected:
    std::u16string text(uint16_t id, uint32_t value)
    {
        uint16_t* t = nullptr;
        EXPECT_EQ(S_OK, memory->GetStringFromValue(id, 0, value, &t)) << "id " << id << " value " << value;
        std::u16string s = u16(t);
        // The text arrives as malloc'd memory that the caller owns, so it is copied into a
        // u16string before it is freed.
        std::free(t);
        return s;
    }
    uint32_t def(uint16_t id, uint16_t ch)
    {
        // A start value that no default equals, so a call that writes nothing shows up in the
        // comparison as well.
        uint32_t d = 0xDEADBEEF;
        bool isSigned = false;
        EXPECT_EQ(S_OK, memory->GetPrmDef(id, &d, &isSigned, ch)) << "id " << id << " ch " << ch;
        return d;
    }
};

TEST_F(QueryTest, MinMaxComeFromTheItemTable)
{
    uint32_t lo = 0, hi = 0;
    bool isSigned = false;
    ASSERT_EQ(S_OK, memory->GetPrmMinMax(ChSendMixBus1Pan, &lo, &hi, &isSigned));
    // Signed limits travel as two's complement in a uint32_t: -16 arrives as 0xFFFFFFF0, and
    // isSigned tells the caller to read it that way.
    EXPECT_EQ(static_cast<uint32_t>(-16), lo);
    EXPECT_EQ(16u, hi);
    EXPECT_TRUE(isSigned);
    ASSERT_EQ(S_OK, memory->GetPrmMinMax(FxCompAttack, &lo, &hi, &isSigned));
    EXPECT_EQ(57u, lo);
    EXPECT_EQ(283u, hi);
    EXPECT_FALSE(isSigned);
    EXPECT_EQ(E_FAIL, memory->GetPrmMinMax(kMemPrmCount, nullptr, nullptr, nullptr));  // id first
    EXPECT_EQ(E_POINTER, memory->GetPrmMinMax(FxCompAttack, &lo, nullptr, &isSigned));
}

TEST_F(QueryTest, ReverbDefaultsFollowThePresentType)
{
    const uint32_t expected[] = {23, 6, 21};  // Hall, Room, Plate
    for (uint32_t type = 0; type < 3; ++type) {
        ASSERT_EQ(S_OK, set(FxRevType, 0, type));
        // 40 differs from all three expected defaults, so a query that returned the stored value
        // would fail in every round.
        ASSERT_EQ(S_OK, set(FxRevTime, 0, 40));  // the present value does not matter
        EXPECT_EQ(expected[type], def(FxRevTime, 0)) << "type " << type;
    }
    // Send pans: the channel's initial pan.
    EXPECT_EQ(static_cast<uint32_t>(-16), def(ChSendMixBus1Pan, 16));
    EXPECT_EQ(16u, def(ChSendMixBus3Pan, 27));
    ASSERT_EQ(S_OK, set(ChSendMixBus1Pan, 3, 5));
    // The pan was just set to 5, yet the default stays 0. Channel 3 starts centred, while channel
    // 16 starts at -16 and channel 27 at 16.
    EXPECT_EQ(0u, def(ChSendMixBus1Pan, 3));
    EXPECT_EQ(103u, def(ChSendMixBus1Level, 3));
}

TEST_F(QueryTest, MorphDefaultsComeFromTheMorphPointsAtThePresentMorphValue)
{
    EXPECT_EQ(184u, def(FxCompAttack, 2));  // point 0
    // Moving the morph value to 15 switches the source of the default to point 1, so 184 becomes
    // 165. Writing 200 to the strip then changes the present value but not the default.
    ASSERT_EQ(S_OK, set(FxMorphValue, 2, 15));
    EXPECT_EQ(165u, def(FxCompAttack, 2));  // point 1
    ASSERT_EQ(S_OK, set(FxCompAttack, 2, 200));
    EXPECT_EQ(165u, def(FxCompAttack, 2));
    EXPECT_EQ(200u, get(FxCompAttack, 2));

    uint32_t d = 0;
    bool isSigned = true;
    // Channel 8 is refused for this parameter, although the send parameters accept channels up to
    // 27.
    EXPECT_EQ(E_FAIL, memory->GetPrmDef(FxCompAttack, &d, &isSigned, 8));
    EXPECT_EQ(E_FAIL, memory->GetPrmDef(kMemPrmCount, &d, &isSigned, 0));
    EXPECT_EQ(E_POINTER, memory->GetPrmDef(FxCompAttack, nullptr, &isSigned, 0));
}

TEST_F(QueryTest, ValueTexts)
{
    struct Case {
        uint16_t id;
        uint32_t value;
        std::u16string text;
    };
    // Raw level 103 reads 0.00 and 127 reads 6.00, so the 24 steps between them are worth 0.25
    // each.
    const Case cases[] = {
        {ChSendMixBus1Level, 0, u"-\u221E"}, {ChSendMixBus1Level, 103, u"0.00"}, {ChSendMixBus1Level, 127, u"6.00"},
        {ChSendMixBus1Pan, static_cast<uint32_t>(-5), u"L5"}, {FxMorphValue, 7, u"7"}, {FxRevType, 1, u"Room"},
        {FxRevTime, 23, u"2.51"},  // Hall, room size 29
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, text(c.id, c.value)) << "id " << c.id;

    // The reverb-time text follows the room size in memory.
    ASSERT_EQ(S_OK, set(FxRevRoomSize, 0, 30));
    // The same raw 23 read 2.51 at room size 29, so the text depends on more than the id and value
    // passed in.
    EXPECT_EQ(u"2.60", text(FxRevTime, 23));

    // Starts as a non-null pointer so that the check for nullptr proves the failing call wrote to
    // it. It must never be freed.
    uint16_t* t = reinterpret_cast<uint16_t*>(1);
    EXPECT_EQ(E_FAIL, memory->GetStringFromValue(ChSendMixBus1Level, 0, 128, &t));
    EXPECT_EQ(nullptr, t);
    EXPECT_EQ(E_FAIL, memory->GetStringFromValue(kMemPrmCount, 0, 0, &t));
    EXPECT_EQ(E_POINTER, memory->GetStringFromValue(ChSendMixBus1Level, 0, 0, nullptr));
}

TEST_F(QueryTest, ValuesFromTexts)
{
    struct Case {
        uint16_t id;
        std::u16string text;
        uint32_t value;
    };
    // "7" lies above the top text, 6.00, and ends at the top value, 127. "2.51" gives 23 only
    // while the room size in memory is 29.
    const Case cases[] = {
        {ChSendMixBus1Level, u"-inf", 0}, {ChSendMixBus1Level, u"7", 127}, {ChSendMixBus1Pan, u"R5", 5},
        {FxCompRatio, u"600", 120},       {FxRevTime, u"2.51", 23},
    };
    for (const Case& c : cases) {
        uint32_t v = 0xDEADBEEF;
        // The temporary from wide() lives until the end of the full expression, so the pointer
        // stays valid during the call.
        EXPECT_EQ(S_OK, memory->GetValueFromString(c.id, 0, wide(c.text).data(), &v)) << "id " << c.id;
        EXPECT_EQ(c.value, v) << "id " << c.id;
    }
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(E_FAIL, memory->GetValueFromString(FxRevType, 0, wide(u"Cathedral").data(), &v));
    EXPECT_EQ(0u, v);  // written also on failure
    EXPECT_EQ(E_FAIL, memory->GetValueFromString(kMemPrmCount, 0, wide(u"1").data(), &v));
    EXPECT_EQ(E_POINTER, memory->GetValueFromString(ChSendMixBus1Level, 0, wide(u"1").data(), nullptr));
    EXPECT_EQ(E_POINTER, memory->GetValueFromString(ChSendMixBus1Level, 0, nullptr, &v));
}

TEST_F(QueryTest, MorphParamChangedComparesWithTheMorphPoints)
{
    // The result runs opposite to the name: 1 means the strip agrees with its morph points, 0
    // means it differs.
    EXPECT_EQ(1, memory->IsMorphParamChanged(0));
    ASSERT_EQ(S_OK, set(FxEqPeqGain, 0, 200));
    EXPECT_EQ(0, memory->IsMorphParamChanged(0));
    EXPECT_EQ(1, memory->IsMorphParamChanged(1));
    // Written again with force: the strip follows its points once more.
    ASSERT_EQ(S_OK, set(FxMorphValue, 0, 0, false, kMemFlagForce));
    EXPECT_EQ(1, memory->IsMorphParamChanged(0));
    // A failure comes back through the same return value and is nonzero too, so callers must
    // compare with 0 or 1 exactly.
    EXPECT_EQ(E_FAIL, memory->IsMorphParamChanged(8));
}

}  // namespace
