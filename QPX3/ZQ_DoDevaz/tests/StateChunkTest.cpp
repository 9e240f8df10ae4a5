// The state chunk: golden bytes, round trip, error codes and hostile input.
#include "ZQ_DoDevaz/YChannelStripChunk.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"

#include "SpotFolder.h"

#include "framework/model/YStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The expected image, written out field by field from the layout.
struct Image {
    std::vector<unsigned char> bytes;
    // An id takes eight bytes, four zeros and then exactly four characters, so a three-letter name
    // needs its trailing blank, as in "ZBD ". With the eight-byte length written after it, each
    // header in golden() is 16 bytes long.
    void id(const char* s)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(0);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(s[i]));
    }
    // The low byte goes out first whatever the host's byte order: 740 (0x2E4) with n = 8 becomes
    // E4 02 and six zeros. n must not exceed 8, the width of v.
    void le(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    // Writes the bit pattern, not a converted value: 0.5f is 0x3F000000 and goes out as 00 00 00
    // 3F.
    void f32(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        le(u, 4);
    }
};

struct Content {
    float params[kChunk_Params];
    char name[kChunk_NameSize];
    short tables[kChunk_Tables][kChunk_Entries];
};

// The values stand up to an exact comparison: i / 32 is held in a float without rounding, and
// negative entries, such as -1 at table 0, entry 1, show whether the sign survives the 16-bit
// form.
Content sample()
{
    // The zeroing matters for the name: golden() writes all its bytes, those behind the terminator
    // included, and the tests compare them.
    Content c{};
    for (int i = 0; i < kChunk_Params; ++i)
        c.params[i] = float(i) / 32.0f;
    std::strcpy(c.name, "Vocal Strip");
    for (int t = 0; t < kChunk_Tables; ++t) {
        for (int e = 0; e < kChunk_Entries; ++e)
            c.tables[t][e] = short(t * 100 - e);
    }
    return c;
}

// The lengths leave out the 16-byte header they stand in: 740 is 24 for FINF, 612 for ZBD and 104
// for PRM. This puts the FINF length at offset 24, the ZBD header at 40, the name at 56, the
// tables at 312 and the PRM header at 652 with its length at 660. The tests patch the image at
// these offsets, so a change of layout has to be carried into them.
std::vector<unsigned char> golden(const Content& c)
{
    Image im;
    im.id("CHST");
    im.le(740, 8);
    im.id("FINF");
    im.le(8, 8);
    im.le(2, 8);
    im.id("ZBD ");
    im.le(596, 8);
    for (int i = 0; i < kChunk_NameSize; ++i)
        im.bytes.push_back(static_cast<unsigned char>(c.name[i]));
    for (int t = 0; t < kChunk_Tables; ++t) {
        for (int e = 0; e < kChunk_Entries; ++e)
            im.le(uint16_t(c.tables[t][e]), 2);
    }
    im.id("PRM ");
    im.le(88, 8);
    for (float f : c.params)
        im.f32(f);
    return im.bytes;
}

// A prefix puts that many filler bytes ahead of the chunk. The result is cut to the stream's
// length, so the 0xEE filler behind the chunk never reaches a comparison.
std::vector<unsigned char> save(const Content& c, long prefix = 0)
{
    std::vector<unsigned char> buffer(4096, 0xEE);
    YMemoryStream s(buffer.data(), long(buffer.size()), 0);
    s.Write(buffer.data(), prefix);
    YChannelStripChunk chunk;
    chunk.SaveBinALL(s, c.params, c.name, c.tables);
    buffer.resize(size_t(s.GetLength()));
    return buffer;
}

struct Loaded {
    AnalyzerError error;
    Content content;
    ChunkContents found;
};

std::unique_ptr<Loaded> load(std::vector<unsigned char> bytes)
{
    std::unique_ptr<Loaded> l(new Loaded);
    // The filler shows what the loader left alone: a field still reading 0x5A was not written, and
    // one that equals the sample must have been.
    std::memset(&l->content, 0x5A, sizeof l->content);
    YMemoryStream s(bytes.data(), long(bytes.size()), long(bytes.size()));
    YChannelStripChunk chunk;
    chunk.LoadBinALL(s, l->error, l->content.params, l->content.name, l->content.tables, &l->found);
    return l;
}

void put64(std::vector<unsigned char>& b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

TEST(StateChunk, WritesTheGoldenImage)
{
    const Content c = sample();
    EXPECT_EQ(golden(c), save(c));
    EXPECT_EQ(size_t(kChunk_TotalSize), save(c).size());
    const auto withPrefix = save(c, 40);
    EXPECT_EQ(golden(c), std::vector<unsigned char>(withPrefix.begin() + 40, withPrefix.end()))
        << "a chunk after other data measures its own lengths";
}

TEST(StateChunk, ReadsBackWhatItWrote)
{
    const Content c = sample();
    const auto l = load(save(c));
    ASSERT_FALSE(l->error.isError()) << l->error.getMessage();
    EXPECT_TRUE(l->found.params && l->found.tables);
    EXPECT_EQ(0, std::memcmp(&c, &l->content, sizeof c));
}

TEST(StateChunk, ErrorCodesAndTexts)
{
    const Content c = sample();
    auto finfShort = golden(c);
    put64(finfShort, 24, 4);
    auto zbdFirst = golden(c);
    std::memcpy(zbdFirst.data() + 20, "ZBD ", 4);
    auto negative = golden(c);
    put64(negative, 40 + 16 + 596 + 8, uint64_t(-8));
    // Each message ends in a stream position. 0x20 is 32, just behind the FINF header (16 + 16),
    // and 0x29c is 668, just behind the PRM header at 652, so a bad header is reported from the
    // byte after it.
    const struct {
        const char* why;
        std::vector<unsigned char> bytes;
        const char* message;
    } kCases[] = {
        {"empty stream", {}, "read csv-file error.\nIt's not DoDevaz file.\nfile-pos : 0x00000000"},
        {"FINF of length 4", finfShort, "read csv-file error.\nThe chunk size is abnormal.\nfile-pos : 0x00000020"},
        {"ZBD first", zbdFirst, "read csv-file error.\nNo file information chunk.\nfile-pos : 0x00000020"},
        {"negative length", negative, "read csv-file error.\nThe chunk size is abnormal.\nfile-pos : 0x0000029c"},
    };
    for (const auto& k : kCases) {
        const auto l = load(k.bytes);
        EXPECT_TRUE(l->error.isError()) << k.why;
        EXPECT_STREQ(k.message, l->error.getMessage()) << k.why;
    }
    EXPECT_STREQ("Error that can't be recognized.\n", DoDevazFileException(9).what());
    EXPECT_STREQ("No Error.\n", DoDevazFileException(0).what());
}

TEST(StateChunk, OtherChunksAreSkippedAndMissingOnesReported)
{
    const Content c = sample();
    auto bytes = golden(c);
    // An unknown chunk between "ZBD " and "PRM ".
    Image extra;
    extra.id("XTRA");
    extra.le(5, 8);
    for (int i = 0; i < 5; ++i)
        extra.bytes.push_back(0x77);
    // Offset 652 is the end of ZBD. The extra chunk takes 16 + 5 = 21 bytes, with no padding after
    // its odd length, and the CHST length has to grow by the same 21 to go on covering PRM.
    bytes.insert(bytes.begin() + 40 + 612, extra.bytes.begin(), extra.bytes.end());
    put64(bytes, 8, 740 + 21);
    auto l = load(bytes);
    ASSERT_FALSE(l->error.isError()) << l->error.getMessage();
    EXPECT_EQ(0, std::memcmp(&c, &l->content, sizeof c));

    auto noPrm = golden(c);
    // 104 is the whole PRM chunk, 16 bytes of header and 88 of values; the CHST length shrinks
    // with it.
    noPrm.resize(noPrm.size() - 104);
    put64(noPrm, 8, 740 - 104);
    l = load(noPrm);
    ASSERT_FALSE(l->error.isError());
    EXPECT_FALSE(l->found.params);
    EXPECT_TRUE(l->found.tables);
    EXPECT_EQ(0x5A5A5A5Au, [&] { uint32_t u; std::memcpy(&u, &l->content.params[0], 4); return u; }())
        << "no values touched";
}

TEST(StateChunk, HostileChunksStayInsideTheirBuffers)
{
    const Content c = sample();
    // "PRM " of 100 floats: 22 read, the rest skipped.
    auto big = golden(c);
    big.resize(big.size() - 88);
    // With the values cut off, the image ends in the PRM length field, which is therefore its last
    // eight bytes.
    put64(big, big.size() - 8, 400);
    for (int i = 0; i < 100; ++i) {
        const float f = 0.5f;
        unsigned char b[4];
        std::memcpy(b, &f, 4);
        big.insert(big.end(), b, b + 4);
    }
    put64(big, 8, 740 - 88 + 400);
    auto l = load(big);
    ASSERT_FALSE(l->error.isError()) << l->error.getMessage();
    for (float f : l->content.params)
        EXPECT_EQ(0.5f, f);
    // The floats beyond 22 land nowhere: name and tables, right behind the
    // values in memory, are still the chunk's.
    EXPECT_STREQ(c.name, l->content.name);
    EXPECT_EQ(0, std::memcmp(c.tables, l->content.tables, sizeof c.tables)) << "tables overwritten";

    // A name without its terminator.
    auto unterminated = golden(c);
    std::memset(unterminated.data() + 56, 'N', 256);
    l = load(unterminated);
    ASSERT_FALSE(l->error.isError());
    // All 256 bytes were 'N', so a length of 255 means that the last one gave way to a terminator.
    EXPECT_EQ(255u, std::strlen(l->content.name));

    // CHST claims 2^40 bytes: bounded by the stream, read as far as it goes.
    auto huge = golden(c);
    put64(huge, 8, uint64_t(1) << 40);
    l = load(huge);
    EXPECT_FALSE(l->error.isError()) << l->error.getMessage();
    EXPECT_EQ(0, std::memcmp(&c, &l->content, sizeof c));

    // A sub-chunk that claims more than its parent holds.
    auto lying = golden(c);
    put64(lying, 40 + 8, 100000);
    l = load(lying);
    EXPECT_TRUE(l->error.isError());

    // Truncated anywhere: an error or a partial read, never past the end.
    const auto full = golden(c);
    // FINF and ZBD are complete at 652 bytes. A shorter stream must fail, while one cut within PRM
    // may still load without it. In steps of seven, 651 is the last length that has to give an
    // error.
    for (size_t n = 0; n < full.size(); n += 7) {
        l = load(std::vector<unsigned char>(full.begin(), full.begin() + long(n)));
        EXPECT_TRUE(l->error.isError() || n >= 652) << n;
    }
}

TEST(StateChunk, EffectChunkSizeAndAFailedLoadChangesNothing)
{
    // Declared before the effect, so the environment already points at the empty root when the
    // effect is created, and the root outlives it.
    SpotFolder folder(false);
    std::unique_ptr<YChannel_StripEffect, void (*)(YChannel_StripEffect*)> effect(
        CreateChannelStripEffect(nullptr), [](YChannel_StripEffect* e) {
            e->DoDispose();
            delete e;
        });
    EXPECT_EQ(kChunk_TotalSize, effect->GetChunkSize());
    std::vector<unsigned char> bytes(1024, 0);
    YMemoryStream out(bytes.data(), 1024, 0);
    effect->GetChunk(out);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4, "CHST", 4));
    bytes.resize(size_t(out.GetLength()));

    // Tables and name are read before the broken PRM header: none of it stays.
    auto broken = bytes;
    std::memset(broken.data() + 56, 'X', 10);       // name
    broken[312] = 0x12;                             // table 0 entry 0
    put64(broken, 40 + 16 + 596 + 8, uint64_t(-1));  // PRM length negative
    YMemoryStream in(broken.data(), long(broken.size()), long(broken.size()));
    const float drive = effect->GetParameter(kDD_Drive);
    // What is read may be taken over only once the whole chunk has loaded. A SetChunk() that wrote
    // as it went would leave ten X's in the name or a changed table entry for the checks below.
    effect->SetChunk(in);
    EXPECT_STREQ("01 Basic", effect->GetTableName());
    EXPECT_EQ(defaultTab[0][0], effect->GetBlendPointTable(0, 0));
    EXPECT_EQ(drive, effect->GetParameter(kDD_Drive));
}
