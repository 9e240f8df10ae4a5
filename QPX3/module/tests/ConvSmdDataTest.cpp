// The spot-data block as morph records: layout, sign widening, refusals.
#include "module/ConvSmdData.h"

#include "ItemTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the 512-byte block that the tests convert and then compare record by record, altering its
// size, magic or id where a refusal or an edge case is wanted. The magic stands at 0, four id
// bytes at 16, and nine spots follow from 32 at a stride of 40 bytes, each holding 17 signed
// 16-bit values. The converter turns this into one flat array: name, id, spots, end marker.
std::vector<unsigned char> block()
{
    std::vector<unsigned char> b(512, 0);
    std::memcpy(b.data(), "FBLD", 4);
    b[16] = 0x01;
    b[17] = 0x80;  // widened with its sign
    b[18] = 0x7F;
    b[19] = 0xFF;
    for (int spot = 0; spot < 9; ++spot) {
        for (int e = 0; e < 17; ++e) {
            // Spot 8 runs from -200 to -184 and the others from 0 to 716, so no value occurs twice
            // and a swapped spot or entry shows.
            const int16_t v = int16_t(spot * 100 + e - (spot == 8 ? 1000 : 0));
            // High byte first: -200 is 0xFF38 and is stored as FF 38. The 17 values fill 34 of the
            // 40 bytes.
            b[32 + 40 * spot + 2 * e] = uint8_t(uint16_t(v) >> 8);
            b[33 + 40 * spot + 2 * e] = uint8_t(v);
        }
    }
    return b;
}

}  // namespace

TEST(ConvSmdData, RecordsCarryNameIdAndSpotsInBlockOrder)
{
    const auto b = block();
    // Filled with ones, so a record that should become zero but is not written fails the
    // comparison.
    std::vector<T_SMD_PRMINFO> r(kConvSmd_RecordCount, T_SMD_PRMINFO{1, 1, 1, 1});
    ASSERT_EQ(kConvSmd_OK, ConvSmdData("Vocal \xE9", b.data(), 512, 3, r.data()));

    EXPECT_EQ(MorphSystemName, r[0].prmId);
    EXPECT_EQ(uint32_t('V'), r[0].value);
    EXPECT_EQ(3, r[0].channel);
    EXPECT_EQ(0xFFFFFFE9u, r[6].value) << "characters widen with their sign";
    EXPECT_EQ(0u, r[7].value);
    // The name takes records 0 to 255, padded with zeros.
    EXPECT_EQ(255, r[255].index);
    EXPECT_EQ(0u, r[255].value);

    const uint32_t id[4] = {1, 0xFFFFFF80u, 0x7F, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MorphSystemId, r[256 + i].prmId);
        EXPECT_EQ(i, r[256 + i].index);
        EXPECT_EQ(id[i], r[256 + i].value);
    }
    for (int spot = 0; spot < 9; ++spot) {
        for (int e = 0; e < 17; ++e) {
            // 256 name records and 4 id records come first; the last value is at 260 + 8 * 17 + 16
            // = 412, just before the end marker.
            const T_SMD_PRMINFO& x = r[260 + spot * 17 + e];
            EXPECT_EQ(MorphCompAttack + e, x.prmId);
            EXPECT_EQ(0, x.index);
            // Nine consecutive channels per input channel: 3 gives 27 to 35.
            EXPECT_EQ(3 * 9 + spot, x.channel);
            EXPECT_EQ(uint32_t(int32_t(spot * 100 + e - (spot == 8 ? 1000 : 0))), x.value);
        }
    }
    EXPECT_EQ(SMD_PRMINFO_END, r[413].prmId);
    EXPECT_EQ(0u, r[413].value);
}

TEST(ConvSmdData, LongNamesAreCutTo255Characters)
{
    const auto b = block();
    const std::string name(400, 'x');
    std::vector<T_SMD_PRMINFO> r(kConvSmd_RecordCount);
    ASSERT_EQ(kConvSmd_OK, ConvSmdData(name.c_str(), b.data(), 512, 0, r.data()));
    EXPECT_EQ(uint32_t('x'), r[254].value);
    EXPECT_EQ(0u, r[255].value);
}

TEST(ConvSmdData, WrongSizeOrMagicIsRefusedAndNothingWritten)
{
    auto b = block();
    // The sevens show whether a refused call touched the output.
    std::vector<T_SMD_PRMINFO> r(kConvSmd_RecordCount, T_SMD_PRMINFO{7, 7, 7, 7});
    EXPECT_EQ(kConvSmd_BadSize, ConvSmdData("a", b.data(), 511, 0, r.data()));
    EXPECT_EQ(kConvSmd_BadSize, ConvSmdData("a", b.data(), 513, 0, r.data()));
    std::memcpy(b.data(), "DLBF", 4);
    EXPECT_EQ(kConvSmd_BadMagic, ConvSmdData("a", b.data(), 512, 0, r.data()));
    EXPECT_EQ(7, r[0].prmId);
}

TEST(ConvSmdData, TheIdIsATextThatEndsAtItsFirstZero)
{
    auto b = block();
    // A leading zero makes the id empty whatever follows it; four characters without a zero are
    // kept whole.
    const unsigned char ids[][4] = {{'A', 0, 'B', 'C'}, {0, 0x41, 0x42, 0x43}, {'W', 'X', 'Y', 'Z'}};
    const uint32_t want[][4] = {{'A', 0, 0, 0}, {0, 0, 0, 0}, {'W', 'X', 'Y', 'Z'}};
    for (int c = 0; c < 3; ++c) {
        std::memcpy(b.data() + 16, ids[c], 4);
        std::vector<T_SMD_PRMINFO> r(kConvSmd_RecordCount);
        ASSERT_EQ(kConvSmd_OK, ConvSmdData("n", b.data(), 512, 0, r.data()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(want[c][i], r[256 + i].value) << "case " << c << " byte " << i;
    }
}
