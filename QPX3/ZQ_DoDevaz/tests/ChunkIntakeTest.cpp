// What the effect takes from outside: a state chunk of either width, values
// that make no sense, spot tables beyond their items' ranges, names longer
// than their field.
#include "ZQ_DoDevaz/ChunkForm.h"
#include "ZQ_DoDevaz/YChannelStripChunk.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"

#include "SpotFolder.h"

#include "ItemTable.h"
#include "framework/model/YStateIntake.h"
#include "framework/model/YStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using EffectPtr = std::unique_ptr<YChannel_StripEffect, void (*)(YChannel_StripEffect*)>;

// The deleter calls DoDispose before delete, so an effect is torn down in that order even when a
// failed assertion leaves the test early.
EffectPtr makeEffect()
{
    return EffectPtr(CreateChannelStripEffect(nullptr), [](YChannel_StripEffect* e) {
        e->DoDispose();
        delete e;
    });
}

struct Content {
    float params[kChunk_Params];
    char name[kChunk_NameSize];
    short tables[kChunk_Tables][kChunk_Entries];
};

// Writes through the chunk class directly, without an effect, so senseless values reach the bytes
// unchanged. The stream starts with length 0 and the buffer is cut to what was written.
Bytes save(const Content& c)
{
    Bytes buffer(4096, 0);
    YMemoryStream s(buffer.data(), long(buffer.size()), 0);
    YChannelStripChunk chunk;
    chunk.SaveBinALL(s, c.params, c.name, c.tables);
    buffer.resize(size_t(s.GetLength()));
    return buffer;
}

Bytes chunkOf(YChannel_StripEffect& effect)
{
    Bytes bytes(2048, 0);
    YMemoryStream out(bytes.data(), long(bytes.size()), 0);
    effect.GetChunk(out);
    bytes.resize(size_t(out.GetLength()));
    return bytes;
}

// Takes its own copy because the stream needs a writable pointer. The third argument is the length
// already present: the full size for reading, where the writing helpers pass 0.
void give(YChannel_StripEffect& effect, Bytes bytes)
{
    YMemoryStream in(bytes.data(), long(bytes.size()), long(bytes.size()));
    effect.SetChunk(in);
}

// Also fails the test if the effect does not answer the property, so an unanswered query cannot
// pass for "not refused".
bool refused(YChannel_StripEffect& effect)
{
    bool r = false;
    EXPECT_TRUE(effect.GetEffectProperty(kQRP_EffectProperty_ChunkRefused, &r));
    return r;
}

// The limits sit in a union, and the item's signedness decides which member holds them. Reading
// the wrong one would turn a negative minimum into a large positive number.
long itemMin(int entry)
{
    const T_SMD_ITEM* item = smd_GetItem(smdMorphPointItemTbl[entry]);
    return smd_IsSigned(*item) ? long(item->min.SLNG) : long(item->min.ULNG);
}
long itemMax(int entry)
{
    const T_SMD_ITEM* item = smd_GetItem(smdMorphPointItemTbl[entry]);
    return smd_IsSigned(*item) ? long(item->max.SLNG) : long(item->max.ULNG);
}

// A valid state unlike the defaults.
Content distinct()
{
    Content c{};
    // Gives 0.1 to 0.7 in turn, so neighbouring parameters differ and a shifted read is noticed.
    // Index 1, the attack, gets 0.2, which the messages about disagreeing copies rely on.
    for (int i = 0; i < kChunk_Params; ++i)
        c.params[i] = float(i % 7 + 1) / 10.f;
    c.params[kDD_Bypass] = c.params[kDD_EqBypass] = c.params[kDD_CompBypass] = 0.f;
    std::strcpy(c.name, "Ed720-\xCE\xA9mega");
    // Each entry lies between 1/7 and 5/7 of its item's range, so clamping on load leaves it
    // alone. The fraction moves with table and entry, which helps to expose swapped indices.
    for (int t = 0; t < kChunk_Tables; ++t)
        for (int e = 0; e < kChunk_Entries; ++e)
            c.tables[t][e] = short(itemMin(e) + (itemMax(e) - itemMin(e)) * ((t + e) % 5 + 1) / 7);
    return c;
}

// Returns void because ASSERT_EQ leaves the function with a plain return. That ends only this
// helper; the calling test carries on.
void expectHolds(YChannel_StripEffect& effect, const Content& c)
{
    EXPECT_STREQ(c.name, effect.GetTableName());
    for (int t = 0; t < kChunk_Tables; ++t)
        for (int e = 0; e < kChunk_Entries; ++e)
            ASSERT_EQ(c.tables[t][e], effect.GetBlendPointTable(t, e)) << "table " << t << " entry " << e;
    // Parameters the morph drives follow the tables; the others the chunk.
    for (long i : {long(kDD_Drive), long(kDD_Morph)})
        EXPECT_FLOAT_EQ(c.params[i], effect.GetParameter(i)) << "parameter " << i;
}

}  // namespace

TEST(ChunkIntake, BothWidthsReadIntoTheSameStateAndTheOwnWidthIsWritten)
{
    SpotFolder folder(false);
    const Content c = distinct();
    const Bytes wide = save(c);
    ASSERT_EQ(size_t(ChunkForm::kPluginSize), wide.size());
    Bytes narrow;
    ASSERT_TRUE(ChunkForm::toLibrary(wide.data(), wide.size(), narrow));
    ASSERT_EQ(size_t(ChunkForm::kLibrarySize), narrow.size());

    // Both widths must lead to one state. Saving it again gives the wide bytes, which also shows
    // that the narrow form loses nothing on the way.
    for (const Bytes* form : std::vector<const Bytes*>{&wide, &narrow}) {
        SCOPED_TRACE(form->size());
        EffectPtr effect = makeEffect();
        give(*effect, *form);
        EXPECT_FALSE(refused(*effect));
        expectHolds(*effect, c);
        EXPECT_EQ(wide, chunkOf(*effect)) << "the plug-in writes its own width";
    }
}

TEST(ChunkIntake, AnUnreadableChunkIsRefusedAndChangesNothingAndNoChunkIsNoRefusal)
{
    SpotFolder folder(false);
    const Bytes wide = save(distinct());
    Bytes narrow;
    ASSERT_TRUE(ChunkForm::toLibrary(wide.data(), wide.size(), narrow));
    struct Case {
        const char* what;
        Bytes bytes;
        bool refused;
        bool narrows;  // the editor libraries' form can be made of it
    };
    Bytes cutWide(wide.begin(), wide.end() - 40);
    Bytes cutNarrow(narrow.begin(), narrow.end() - 1);
    Bytes noInfo = wide;
    // The first 16 bytes are the outer header. The next header starts with four zero bytes and
    // then its four characters, so offset 7 is the last letter of the name.
    noInfo[16 + 7] = 'X';  // "FINF" -> "FINX"
    // A wide id is four zero bytes, then the characters.
    auto upperHalf = [&](size_t at, uint8_t b) {
        // Changes one of the four leading bytes of an id while the visible characters stay
        // correct. A reader that looked only at the characters would accept such a chunk.
        Bytes bytes = wide;
        bytes[at] = b;
        return bytes;
    };
    // The table block starts at 40, after the outer header and 24 bytes of file information. The
    // parameter block follows its 16-byte header and 596 bytes of content, at 652.
    const size_t zbd = 16 + 24, prm = zbd + 16 + 596;
    const Case cases[] = {
        {"wide, cut short", cutWide, true, false},
        {"narrow, cut short", cutNarrow, true, false},
        {"no file information", noInfo, true, true},
        {"nothing", {}, false, false},
        {"CHST's upper half, first byte", upperHalf(0, 0x01), true, false},
        {"CHST's upper half, last byte", upperHalf(3, 0x80), true, false},
        {"FINF's upper half", upperHalf(16 + 2, 0x20), true, false},
        {"ZBD's upper half", upperHalf(zbd + 1, 0xFF), true, false},
        {"PRM's upper half", upperHalf(prm + 3, 0x01), true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EffectPtr effect = makeEffect();
        // The answer starts out as the opposite of the expected one, so a query that succeeds
        // without filling it in fails the comparison below.
        QRP_ChunkCheck check{k.bytes.data(), long(k.bytes.size()), k.refused, {}, 0, {}};
        ASSERT_TRUE(effect->GetEffectProperty(kQRP_EffectProperty_ChunkReadable, &check));
        EXPECT_EQ(!k.refused, check.readable) << "the check and the load disagree";
        Bytes narrowed;
        EXPECT_EQ(k.narrows, ChunkForm::toLibrary(k.bytes.data(), k.bytes.size(), narrowed));
        // The state is taken before the load and compared after it, so a chunk that fails halfway
        // must not leave the values read up to that point behind.
        const Bytes before = chunkOf(*effect);
        give(*effect, k.bytes);
        EXPECT_EQ(k.refused, refused(*effect));
        EXPECT_EQ(before, chunkOf(*effect));
        // A good chunk afterwards clears the refusal.
        give(*effect, wide);
        // The refusal belongs to the latest load and must not stick to the effect.
        EXPECT_FALSE(refused(*effect));
    }
}

// The check a state's intake asks: a chunk is whole only with all 22 values,
// the spot tables and nothing after it, in either width.
TEST(ChunkIntake, TheCheckTakesOnlyAWholeChunkAndSaysWhatIsMissing)
{
    SpotFolder folder(false);
    const Bytes wide = save(distinct());
    Bytes narrow;
    ASSERT_TRUE(ChunkForm::toLibrary(wide.data(), wide.size(), narrow));
    const size_t zbd = 16 + 24, prm = zbd + 16 + 596;
    // The parameter block ends the chunk: 22 floats of 4 bytes make 88, and the whole comes to 652
    // + 16 + 88 = 756 bytes. The edits below depend on this layout.
    ASSERT_EQ(wide.size(), prm + 16 + 88);
    // A 64-bit length, least significant byte first, in the header at `at`.
    auto setLength = [](Bytes& b, size_t at, uint64_t length) {
        // The length fills the second half of a 16-byte header, after the id. 40, for example, is
        // written as the byte 40 followed by seven zeros.
        for (int i = 0; i < 8; ++i)
            b[at + 8 + size_t(i)] = uint8_t(length >> (8 * i));
    };
    // Ten values in the parameter block, every length telling the truth.
    Bytes tenValues(wide.begin(), wide.begin() + long(prm + 16 + 40));
    // The inner length becomes 10 * 4 = 40 and the outer one 708 - 16 = 692. With consistent
    // lengths, only the number of values is left to object to.
    setLength(tenValues, prm, 40);
    setLength(tenValues, 0, tenValues.size() - 16);
    // Joins the part before the table block to the parameter block and corrects the outer length,
    // so the missing tables are the only defect.
    Bytes noTables(wide.begin(), wide.begin() + long(zbd));
    noTables.insert(noTables.end(), wide.begin() + long(prm), wide.end());
    setLength(noTables, 0, noTables.size() - 16);
    // The outer length still says 740 while 741 bytes now follow the header.
    Bytes trailing = wide;
    trailing.push_back(0);
    Bytes longer = wide;
    setLength(longer, 0, wide.size());  // says one byte more than there is
    struct Case {
        const char* what;
        Bytes bytes;
        std::string why;
    };
    const Case cases[] = {
        {"wide", wide, ""},
        {"narrow", narrow, ""},
        {"none", {}, ""},
        {"ten values", tenValues, "has a chunk whose parameter block holds 10 of the 22 values"},
        {"no spot tables", noTables, "has a chunk without spot tables"},
        {"a byte after it", trailing, "has a chunk that does not end where its length says"},
        {"a length past its end", longer, "has a chunk that does not end where its length says"},
        {"cut inside the parameter block", Bytes(wide.begin(), wide.end() - 2),
         "has a chunk that cannot be read: the chunk size is abnormal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EffectPtr effect = makeEffect();
        QRP_ChunkCheck check{c.bytes.data(), long(c.bytes.size()), false, {}, 0, {}};
        ASSERT_TRUE(effect->GetEffectProperty(kQRP_EffectProperty_ChunkReadable, &check));
        // An empty reason stands for a readable chunk, so the flag and the text are checked
        // against each other as well as against the table.
        EXPECT_EQ(c.why.empty(), check.readable);
        EXPECT_EQ(c.why, std::string(check.why));
    }
}

TEST(ChunkIntake, SenselessValuesAreTakenAsTheDeviceKeepsThemAndSavedSo)
{
    SpotFolder folder(false);
    EffectPtr effect = makeEffect();
    Content c = distinct();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    c.params[kDD_Drive] = nan;
    c.params[kDD_Ratio] = inf;
    c.params[kDD_Knee] = -inf;
    // Finite but outside the normalised range of 0 to 1, one on each side, so a check for NaN and
    // infinity alone would not be enough.
    c.params[kDD_MidQ] = 1.5f;
    c.params[kDD_LowGain] = -0.25f;
    c.tables[0][0] = 30000;  // Attack
    c.tables[1][1] = -5;     // Release
    c.tables[2][2] = -1;     // an empty entry stays empty
    // Only -1 marks an empty entry. Other negative values below an item's minimum, down to the
    // lowest a short can hold, are raised to that minimum.
    c.tables[9][16] = -32768;
    // Read before the load, so the expected value cannot be influenced by the chunk.
    const float driveDefault = effect->GetParameterStorage()->GetNormalizedDefaultValue(kDD_Drive);
    give(*effect, save(c));
    ASSERT_FALSE(refused(*effect));

    EXPECT_FLOAT_EQ(driveDefault, effect->GetParameter(kDD_Drive)) << "NaN takes the default";
    EXPECT_EQ(itemMax(0), effect->GetBlendPointTable(0, 0));
    EXPECT_EQ(itemMin(1), effect->GetBlendPointTable(1, 1));
    EXPECT_EQ(-1, effect->GetBlendPointTable(2, 2));
    EXPECT_EQ(itemMin(16), effect->GetBlendPointTable(9, 16));

    // The next saved chunk holds only valid values.
    AnalyzerError error;
    Content back{};
    Bytes saved = chunkOf(*effect);
    YMemoryStream in(saved.data(), long(saved.size()), long(saved.size()));
    // Reads the saved bytes with the chunk class and not with a second effect, whose own clean-up
    // on loading would hide bad values in them.
    YChannelStripChunk reader;
    reader.LoadBinALL(in, error, back.params, back.name, back.tables);
    ASSERT_FALSE(error.isError()) << error.getMessage();
    for (float v : back.params)
        EXPECT_TRUE(std::isfinite(v) && v >= 0.f && v <= 1.f) << v;
    for (int t = 0; t < kChunk_Tables; ++t)
        for (int e = 0; e < kChunk_Entries; ++e) {
            const long v = back.tables[t][e];
            EXPECT_TRUE(v == -1 || (v >= itemMin(e) && v <= itemMax(e))) << t << "/" << e << ": " << v;
        }
}

TEST(ChunkIntake, SpotFileValuesAreClampedToTheirItems)
{
    SpotFolder folder(false);
    EffectPtr effect = makeEffect();
    // The layout used here is a 32-byte start followed by nine spots 40 bytes apart, each using 34
    // bytes for 17 entries. The last byte written is at 385, well inside the 512.
    Bytes block(512, 0);
    std::memcpy(block.data(), "FBLD", 4);
    auto put = [&](int spot, int entry, int16_t v) {
        // Values are stored most significant byte first. The cast to unsigned comes before the
        // shift, so -5 becomes FF FB without relying on how a negative number shifts.
        block[size_t(32 + 40 * spot + 2 * entry)] = uint8_t(uint16_t(v) >> 8);
        block[size_t(33 + 40 * spot + 2 * entry)] = uint8_t(v);
    };
    // Every entry first gets a valid value, so that the three written afterwards are the only
    // special ones.
    for (int s = 0; s < 9; ++s)
        for (int e = 0; e < 17; ++e)
            put(s, e, int16_t(itemMin(e)));
    put(0, 0, 30000);
    put(4, 1, -5);
    put(8, 16, -1);
    effect->LoadData2Table(block.data(), block.size());
    EXPECT_EQ(itemMax(0), effect->GetBlendPointTable(0, 0));
    EXPECT_EQ(itemMin(1), effect->GetBlendPointTable(4, 1));
    EXPECT_EQ(-1, effect->GetBlendPointTable(8, 16));
}

TEST(ChunkIntake, LongNamesAreCutBetweenCharacters)
{
    SpotFolder folder(false);
    EffectPtr effect = makeEffect();
    struct Case {
        size_t ascii;       // ASCII bytes before the tail
        const char* tail;   // a multi-byte character, then more
        size_t kept;        // bytes kept
    };
    // The limit is 255 bytes: 253 letters and a two-byte character fit exactly, while with 254
    // letters it would reach 256 and is dropped. The literals are split before "abc" because those
    // letters are hex digits and would otherwise extend the escape.
    const Case cases[] = {
        {253, "\xCE\xA9" "abc", 255},      // "Ω" ends at byte 255: kept whole
        {254, "\xCE\xA9" "abc", 254},      // "Ω" would be cut: dropped
        {253, "\xE5\xA3\xB0", 253},        // a three-byte CJK character at 254..256
        {253, "e\xCC\x81", 254},           // a combining accent that would be cut goes whole
        {300, "", 255},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.ascii, 'a') + c.tail;
        // One effect takes the names in turn, so each must fully replace the one before, including
        // when a shorter name follows a longer one.
        effect->SetTableName(name.c_str());
        EXPECT_EQ(name.substr(0, c.kept), std::string(effect->GetTableName())) << c.ascii << " + " << c.tail;
    }
}

// A state holds the values twice: in its parameter block and in the
// chunk's. It is taken only when both copies are one and the same finite
// numbers, in either chunk width; whatever else differs in the chunk
// (tables, name) is the chunk's alone.
TEST(ChunkIntake, AStateIsTakenOnlyWhenItsTwoCopiesOfTheValuesAgree)
{
    SpotFolder folder(false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Content c = distinct();
    // "0000", the block's values most significant byte first, the chunk.
    auto stateOf = [](const float* block, const Bytes& chunk) {
        Bytes b{'0', '0', '0', '0'};
        for (int i = 0; i < kChunk_Params; ++i) {
            // Copies the bit pattern, so NaN, infinity and -0 reach the state unchanged. 0.5 is
            // 3F000000 and goes out as 3F 00 00 00.
            uint32_t u;
            std::memcpy(&u, &block[i], 4);
            for (int s = 24; s >= 0; s -= 8)
                b.push_back(uint8_t(u >> s));
        }
        b.insert(b.end(), chunk.begin(), chunk.end());
        return b;
    };
    auto narrowed = [](const Bytes& wide) {
        Bytes narrow;
        EXPECT_TRUE(ChunkForm::toLibrary(wide.data(), wide.size(), narrow));
        return narrow;
    };
    // Works on a copy, so each case differs from the common content in one value.
    auto with = [&](int index, float value) {
        Content changed = c;
        changed.params[index] = value;
        return changed;
    };
    Content otherTables = c;
    otherTables.tables[3][4] = short(otherTables.tables[3][4] + 1);
    std::strcpy(otherTables.name, "another name");
    const Content attack = with(kDD_Attack, 0.5f);
    const Content drive = with(kDD_Drive, nan);
    // 0 and -0 compare equal but differ in the sign bit, so the two copies have to be compared as
    // numbers and not as bytes.
    const Content zero = with(kDD_LowGain, 0.f);
    const Content minusZero = with(kDD_LowGain, -0.f);
    struct Case {
        const char* what;
        Bytes state;
        std::string why;  // empty: taken
    };
    // The messages count from 1, so the attack at index 1 is "value 2". They print nine
    // significant digits, enough to tell any two floats apart, which is why 0.2 appears as
    // 0.200000003. When both copies hold NaN, the state's own block is the one reported.
    const Case cases[] = {
        {"both copies one", stateOf(c.params, save(c)), ""},
        {"both copies one, the editor libraries' width", stateOf(c.params, narrowed(save(c))), ""},
        {"the chunk's own tables and name", stateOf(c.params, save(otherTables)), ""},
        {"no chunk", stateOf(c.params, {}), ""},
        {"0 and -0 are one value", stateOf(zero.params, save(minusZero)), ""},
        {"the chunk's attack differs", stateOf(c.params, save(attack)),
         "the state holds value 2 of the effect's 22 as 0.200000003 and its chunk holds it as 0.5"},
        {"the block's attack differs", stateOf(attack.params, save(c)),
         "the state holds value 2 of the effect's 22 as 0.5 and its chunk holds it as 0.200000003"},
        {"the chunk's attack differs, the editor libraries' width", stateOf(c.params, narrowed(save(attack))),
         "the state holds value 2 of the effect's 22 as 0.200000003 and its chunk holds it as 0.5"},
        {"not a number in the chunk's drive", stateOf(c.params, save(drive)),
         "the state has a chunk that holds value 1 as nan, which is no number a parameter takes"},
        {"not a number in both drives", stateOf(drive.params, save(drive)),
         "the state holds value 1 of the effect's 22 as nan, which is no number a parameter takes"},
        {"infinity in the block's morph", stateOf(with(kDD_Morph, inf).params, save(c)),
         "the state holds value 21 of the effect's 22 as inf, which is no number a parameter takes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EffectPtr effect = makeEffect();
        // A new intake for each case keeps the reason of an earlier refusal out of the next
        // comparison.
        YStateIntake intake;
        const bool taken = intake.Check(*effect, kChunk_Params, k.state.data(), k.state.size());
        EXPECT_EQ(k.why.empty(), taken);
        EXPECT_EQ(k.why, intake.Why());
    }
}
