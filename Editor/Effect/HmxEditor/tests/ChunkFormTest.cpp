// The channel strip's chunk in the editor libraries' 720-byte form.
#include "ZQ_DoDevaz/ChunkForm.h"

#include "ZQ_DoDevaz/YChannelStripChunk.h"
#include "framework/model/YStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The values a chunk carries, held together so that the saved and the loaded side can be compared.
struct State {
    float params[kChunk_Params];
    char name[kChunk_NameSize];
    short tables[kChunk_Tables][kChunk_Entries];
};

State sampleState()
{
    State s{};
    // The 22 parameters run evenly from 0 to 1, so each has its own value and a swapped pair would
    // show.
    for (int i = 0; i < kChunk_Params; ++i)
        s.params[i] = float(i) / 21.0f;
    std::strcpy(s.name, "Vocal Spots");
    for (int t = 0; t < kChunk_Tables; ++t)
        for (int e = 0; e < kChunk_Entries; ++e)
            s.tables[t][e] = short(t * 100 + e - 50);
    return s;
}

std::vector<uint8_t> pluginChunk(const State& s)
{
    // The buffer is larger than the chunk; the stream's length after saving tells where to cut it.
    std::vector<uint8_t> buffer(2048);
    YMemoryStream stream(buffer.data(), long(buffer.size()), 0);
    YChannelStripChunk().SaveBinALL(stream, s.params, s.name, s.tables);
    buffer.resize(size_t(stream.GetLength()));
    return buffer;
}

// Least significant byte first: 712, which is 0x2C8, goes out as C8 02 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void putId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The 720-byte image written out from the layout.
std::vector<uint8_t> goldenLibraryChunk(const State& s)
{
    // Built by hand without ChunkForm, so a layout mistake there cannot hide in the expected
    // bytes.
    std::vector<uint8_t> g;
    putId(g, "CHST");
    // The length leaves out this 8-byte header: FINF takes 8 + 4, ZBD 8 + 596 and PRM 8 + 88,
    // together 712, and 720 with the header.
    put32(g, 712);
    putId(g, "FINF");
    put32(g, 4);
    put32(g, 2);
    putId(g, "ZBD ");
    put32(g, 256 + 10 * 17 * 2);
    g.insert(g.end(), s.name, s.name + 256);
    for (int t = 0; t < 10; ++t)
        for (int e = 0; e < 17; ++e) {
            // The unsigned copy keeps the bit pattern: -50 is 0xFFCE and is written as CE FF.
            const uint16_t u = uint16_t(s.tables[t][e]);
            g.push_back(uint8_t(u));
            g.push_back(uint8_t(u >> 8));
        }
    putId(g, "PRM ");
    put32(g, 88);
    for (float f : s.params) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(g, bits);
    }
    return g;
}

TEST(ChunkFormTest, PluginChunkBecomesTheGolden720ByteImage)
{
    const State s = sampleState();
    const std::vector<uint8_t> plugin = pluginChunk(s);
    ASSERT_EQ(plugin.size(), ChunkForm::kPluginSize);
    std::vector<uint8_t> library;
    ASSERT_TRUE(ChunkForm::toLibrary(plugin.data(), plugin.size(), library));
    ASSERT_EQ(library.size(), ChunkForm::kLibrarySize);
    EXPECT_EQ(library, goldenLibraryChunk(s));
}

TEST(ChunkFormTest, LibraryChunkReadsBackIntoTheSameState)
{
    const State s = sampleState();
    const std::vector<uint8_t> golden = goldenLibraryChunk(s);
    std::vector<uint8_t> plugin;
    ASSERT_TRUE(ChunkForm::toPlugin(golden.data(), golden.size(), plugin));
    // Compared with a freshly saved chunk first, then loaded below, so both the bytes and their
    // meaning are checked.
    EXPECT_EQ(plugin, pluginChunk(s));

    State back{};
    AnalyzerError error;
    YMemoryStream in(plugin.data(), long(plugin.size()), long(plugin.size()));
    YChannelStripChunk().LoadBinALL(in, error, back.params, back.name, back.tables);
    ASSERT_FALSE(error.isError()) << error.getMessage();
    // Compared bit by bit, since the floats are only moved and never recalculated.
    EXPECT_EQ(std::memcmp(back.params, s.params, sizeof s.params), 0);
    EXPECT_STREQ(back.name, s.name);
    EXPECT_EQ(std::memcmp(back.tables, s.tables, sizeof s.tables), 0);
}

TEST(ChunkFormTest, MalformedChunksAreRefusedAndLeaveTheOutputAlone)
{
    const std::vector<uint8_t> good = goldenLibraryChunk(sampleState());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
    cases.push_back({"truncated body", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    {
        auto b = good;
        b.push_back(0);
        cases.push_back({"trailing byte", b});
    }
    {
        auto b = good;
        std::memcpy(b.data(), "XXXX", 4);
        cases.push_back({"not CHST", b});
    }
    {
        auto b = good;
        // These are the low bytes of the CHST length, which turns from 712 into 65535.
        b[4] = 0xFF;
        b[5] = 0xFF;
        cases.push_back({"form length past the end", b});
    }
    {
        auto b = good;
        // One byte short of the true 4, so the next child's header would be looked for one byte
        // too early.
        b[8 + 4] = 3;  // FINF length 3
        cases.push_back({"child length lies", b});
    }
    for (const Case& c : cases) {
        // The output starts with known bytes, so a refusal that had already cleared or partly
        // filled it would show.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_FALSE(ChunkForm::toPlugin(c.bytes.data(), c.bytes.size(), out)) << c.what;
        EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << c.what;
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(ChunkForm::toLibrary(nullptr, 10, out));
}

TEST(ChunkFormTest, AVersionTooLargeForFourBytesIsRefused)
{
    std::vector<uint8_t> plugin = pluginChunk(sampleState());
    // FINF body starts after CHST's and FINF's 16-byte headers.
    plugin[16 + 16 + 4] = 1;  // version 2 + 2^32
    std::vector<uint8_t> out;
    EXPECT_FALSE(ChunkForm::toLibrary(plugin.data(), plugin.size(), out));
}

}  // namespace
