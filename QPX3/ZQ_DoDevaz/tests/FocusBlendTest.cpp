// Focus Blend: the spot-data block, the morph between spots and the bypass
// coupling, on an effect assembled as the factory does.
#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "SpotFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how one morph position sets 17 parameters from a table of nine spots, and how that table
// is stored and loaded as a 512-byte block. Tests move the morph through SetParameter and read the
// results from the effect's parameter storage, where entry e of a spot is parameter e + 1. Blocks
// built by the fixture replace the default table through LoadData2Table, with -1 marking an entry
// as missing. The last tests cover the table bounds, the bypass coupling and the objects handed
// out as effect properties.
struct EffectDeleter {
    void operator()(YChannel_StripEffect* e) const
    {
        // Disposal is a step of its own and has to come while the object still exists.
        e->DoDispose();
        delete e;
    }
};
using EffectPtr = std::unique_ptr<YChannel_StripEffect, EffectDeleter>;

class FocusBlend : public ::testing::Test {
protected:
    FocusBlend() : effect(CreateChannelStripEffect(nullptr)) {}

    YParameterStorageBase& storage() { return *effect->GetParameterStorage(); }
    // Positions are in parameter units, with spots 15 apart from 0 to 120. SetParameter takes a
    // normalized value, hence the conversion.
    void morph(int m) { effect->SetParameter(kDD_Morph, storage().YLibToNormalized(kDD_Morph, float(m))); }
    long value(long index) { return long(storage().GetYLibValue(index)); }
    // A block with spots as given; rows of -1 empty a spot.
    std::vector<unsigned char> block(const std::vector<std::vector<int>>& spots)
    {
        // The block is the magic at 0, zeros up to 32, then nine spots of 40 bytes. A spot uses 34
        // bytes for its 17 values and leaves 6 at zero.
        std::vector<unsigned char> b(512, 0);
        std::memcpy(b.data(), "FBLD", 4);
        for (size_t k = 0; k < 9; ++k) {
            for (int e = 0; e < 17; ++e) {
                // Spots beyond the given rows are written as -1 too, so block({}) empties all
                // nine.
                const int v = k < spots.size() ? spots[k][size_t(e)] : -1;
                // High byte first: 184 becomes 00 B8, and -1 becomes FF FF.
                b[32 + 40 * k + 2 * size_t(e)] = static_cast<unsigned char>(v >> 8);
                b[33 + 40 * k + 2 * size_t(e)] = static_cast<unsigned char>(v);
            }
        }
        return b;
    }
    std::vector<std::vector<int>> defaultSpots()
    {
        std::vector<std::vector<int>> s;
        for (int k = 0; k < 9; ++k)
            s.emplace_back(defaultTab[k], defaultTab[k] + 17);
        return s;
    }

    // Declared before the effect, so the folder is in place when the effect is built and outlives
    // it.
    SpotFolder folder{false};  // no spot data of the user's
    EffectPtr effect;
};

}  // namespace

TEST_F(FocusBlend, MorphOnASpotReproducesItAndBetweenSpotsBlends)
{
    for (int k = 0; k <= 8; ++k) {
        // The flag is cleared so that the 1 below proves this move wrote the parameters.
        effect->SetMorphWriteFlag(0);
        morph(15 * k);
        EXPECT_EQ(1, effect->GetMorphWriteFlag());
        for (int e = 0; e < 17; ++e)
            ASSERT_EQ(defaultTab[k][e], value(e + 1)) << "spot " << k << " entry " << e;
    }
    morph(8);
    // The exact blend is 173.87; the value is truncated, where rounding would give 174.
    EXPECT_EQ(173, value(kDD_Attack)) << "trunc((165 - 184) * 8/15 + 184)";
    EXPECT_FLOAT_EQ(storage().GetNormalizedValue(kDD_Attack), storage().GetNormalizedDefaultValue(kDD_Attack))
        << "the default follows the morph";
}

// Morph values from outside (a host, a saved state) may lie anywhere: the
// position is held to the spots, never blended beyond the end ones.
TEST_F(FocusBlend, MorphOutsideTheSpotsTakesTheNearestEnd)
{
    struct Case {
        const char* why;
        float normalized;
        int spot;
    };
    const Case cases[] = {
        {"just below the first spot", -0.03f, 0},
        {"far below", -1e30f, 0},
        {"just beyond the last spot", 1.05f, 8},
        {"far beyond", 7e31f, 8},
        {"infinite", INFINITY, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starting from spot 4 each time, so values left by the case before cannot pass for the
        // result.
        morph(60);
        effect->SetParameter(kDD_Morph, c.normalized);
        for (int e = 0; e < 17; ++e)
            ASSERT_EQ(defaultTab[c.spot][e], value(e + 1)) << "entry " << e;
    }
    // The last case left the parameters at spot 8, and they have to stay there.
    effect->SetParameter(kDD_Morph, NAN);
    EXPECT_EQ(defaultTab[8][0], value(kDD_Attack)) << "not a number changes nothing";
}

TEST_F(FocusBlend, EmptiedSpotIsSkippedAndTheBlendRunsOverOneStep)
{
    auto spots = defaultSpots();
    // One missing entry is enough to make the whole spot count as empty.
    spots[3][5] = -1;
    const auto b = block(spots);
    effect->LoadData2Table(b.data(), b.size());
    EXPECT_FALSE(effect->TableExist(3));
    // 45 = 3 * 15 falls exactly on the emptied spot; the nearest filled spot below it supplies the
    // values.
    morph(45);
    for (int e = 0; e < 17; ++e)
        ASSERT_EQ(defaultTab[2][e], value(e + 1)) << "spot 3 empty: spot 2 applies";
    morph(53);
    // The ends are spots 2 and 4, but the fraction still runs over the single step from 45 to 60:
    // 53 / 15 - 3 = 0.533, and 147 + 68 * 0.533 = 183.27 becomes 183.
    EXPECT_EQ(long(std::trunc((215 - 147) * (53.0 / 15 - 3) + 147)), value(kDD_Attack)) << "spots 2 and 4";
}

TEST_F(FocusBlend, WithEverySpotEmptyTheMorphChangesNothing)
{
    // Moves off the start position first, so the parameters hold known spot values when the table
    // is emptied.
    morph(30);
    const auto b = block({});
    effect->LoadData2Table(b.data(), b.size());
    const long before = value(kDD_Attack);
    effect->SetMorphWriteFlag(0);
    morph(60);
    EXPECT_EQ(before, value(kDD_Attack));
    EXPECT_EQ(0, effect->GetMorphWriteFlag());
}

TEST_F(FocusBlend, BlockRoundTrip)
{
    // The filler shows afterwards which bytes SaveData2Table wrote and which it left alone.
    std::vector<unsigned char> b(512, 0xAB);
    effect->SaveData2Table(b.data(), b.size());
    EXPECT_EQ(0, std::memcmp(b.data(), "FBLD", 4));
    for (int i = 4; i < 32; ++i)
        ASSERT_EQ(0, b[size_t(i)]) << "header words and unique id are 0";
    EXPECT_EQ(184 >> 8, b[32]);
    EXPECT_EQ(184 & 0xFF, b[33]) << "spot 0 attack, big-endian";
    EXPECT_EQ(159, b[35]);
    EXPECT_EQ(165, b[32 + 40 + 1]) << "spot 1 at offset 72";
    // Spot 0 ends its values at 32 + 34 = 66; the six bytes up to the next spot are written as
    // zero.
    for (int i = 66; i < 72; ++i)
        ASSERT_EQ(0, b[size_t(i)]);
    // Nine spots of 40 bytes from offset 32 end at 392.
    for (int i = 392; i < 512; ++i)
        ASSERT_EQ(0xAB, b[size_t(i)]) << "reserved bytes are not written";

    EffectPtr other(CreateChannelStripEffect(nullptr));
    auto spots = defaultSpots();
    // The second effect first gets a differing value, so that the later match must come from
    // loading the saved block.
    spots[0][0] = 100;  // in the item's range
    const auto changed = block(spots);
    other->LoadData2Table(changed.data(), 512);
    EXPECT_EQ(100, other->GetBlendPointTable(0, 0));
    other->LoadData2Table(b.data(), 512);
    // The tenth table is compared as well: the block does not carry it, and loading must leave it
    // the same in both.
    for (int k = 0; k < 10; ++k) {
        for (int e = 0; e < 17; ++e)
            ASSERT_EQ(effect->GetBlendPointTable(k, e), other->GetBlendPointTable(k, e));
    }

    // The table holds 184 from the saved block, so an accepted load would show as 100.
    other->LoadData2Table(changed.data(), 511);
    EXPECT_EQ(184, other->GetBlendPointTable(0, 0)) << "511 bytes refused";
    auto reversed = changed;
    std::memcpy(reversed.data(), "DLBF", 4);
    other->LoadData2Table(reversed.data(), 512);
    EXPECT_EQ(184, other->GetBlendPointTable(0, 0)) << "magic in the other byte order refused";

    std::vector<unsigned char> small(100, 0xCD);
    effect->SaveData2Table(small.data(), small.size());
    EXPECT_EQ(0, std::memcmp(small.data(), "FBLD", 4));
    EXPECT_EQ(0xCD, small[4]) << "a wrong size stops after the magic";
}

TEST_F(FocusBlend, TableAccessBounds)
{
    EXPECT_EQ(-1, effect->GetBlendPointTable(10, 0));
    EXPECT_EQ(-1, effect->GetBlendPointTable(-1, 0));
    EXPECT_EQ(-1, effect->GetBlendPointTable(0, 17));
    EXPECT_EQ(-1, effect->GetBlendPointTable(9, 0)) << "the tenth table starts empty";
    // Entry 4 belongs to parameter 5, as parameter 0 is not part of a spot. An entry past 16 gives
    // -2 here, unlike the -1 of the table values.
    EXPECT_EQ(5, effect->GetBlendPointTableIndex(3, 4));
    EXPECT_EQ(-2, effect->GetBlendPointTableIndex(3, 17));
    EXPECT_FALSE(effect->TableExist(9));
    EXPECT_FALSE(effect->TableExist(-1));
    EXPECT_TRUE(effect->TableExist(8));
}

TEST_F(FocusBlend, MasterBypassFollowsTheSections)
{
    effect->SetParameter(kDD_Bypass, 1.0f);
    EXPECT_TRUE(storage().GetBoolValue(kDD_EqBypass));
    EXPECT_TRUE(storage().GetBoolValue(kDD_CompBypass));
    // Switching one section on again is enough to clear the master.
    effect->SetParameter(kDD_EqBypass, 0.0f);
    EXPECT_FALSE(storage().GetBoolValue(kDD_Bypass));
    // The compressor is still bypassed, so this makes both sections bypassed and the master
    // follows.
    effect->SetParameter(kDD_EqBypass, 1.0f);
    EXPECT_TRUE(storage().GetBoolValue(kDD_Bypass));
    effect->SetParameter(kDD_Bypass, NAN);
    EXPECT_TRUE(storage().GetBoolValue(kDD_CompBypass)) << "an unordered value counts as on";
    effect->SetParameter(kDD_Bypass, 0.2f);
    EXPECT_FALSE(storage().GetBoolValue(kDD_EqBypass));
    EXPECT_FALSE(storage().GetBoolValue(kDD_CompBypass));
}

TEST_F(FocusBlend, NameAndManager)
{
    EXPECT_STREQ("01 Basic", effect->GetTableName());
    const std::string longName(400, 'q');
    effect->SetTableName(longName.c_str());
    EXPECT_EQ(longName.substr(0, 255), effect->GetTableName());
    // A null name clears the stored one rather than keeping it.
    effect->SetTableName(nullptr);
    EXPECT_STREQ("", effect->GetTableName());
    FBLD_Manager* manager = nullptr;
    ASSERT_TRUE(effect->GetEffectProperty(kChannelStrip_EffectProperty_FBLDManager, &manager));
    // The property has to give the storage's own manager, so that host side and effect work on one
    // collection.
    EXPECT_EQ(effect->GetChannelStripStorage()->GetFBLDManager(), manager);
    YParameterStorageBase* base = nullptr;
    ASSERT_TRUE(effect->GetEffectProperty(kQRP_EffectProperty_ParameterStorage, &base));
    EXPECT_EQ(&storage(), base);
}
