// Bulk dumps: 7-bit packing, framing, the 14-bit count limit, and which
// received dumps reach memory.
#include "BulkDump.h"
#include "FakeMemAPI.h"
#include "SysExTranslator.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Repeatable data that mixes bytes with and without the top bit; the seed varies it. With seed 1,
// byte 0 is 101 and byte 1 is (37 + 101) ^ 32 = 170.
Bytes pattern(size_t n, unsigned seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>((i * 37 + seed * 101) ^ (i << 5));
    return b;
}

// The converter allocates the output with new[] and leaves it to the caller, so it is copied into
// a vector and freed here.
Bytes pack(const BulkDump& d, const Bytes& in)
{
    unsigned char* out = nullptr;
    int n = 0;
    EXPECT_TRUE(d.convertTo7bit(in.data(), static_cast<unsigned>(in.size()), &out, &n));
    Bytes r(out, out + n);
    delete[] out;
    return r;
}

Bytes unpack(const BulkDump& d, const Bytes& in)
{
    const unsigned char* p = in.data();
    unsigned char* out = nullptr;
    unsigned int n = 0;
    EXPECT_TRUE(d.convertTo8bit(&p, static_cast<int>(in.size()), &out, &n));
    EXPECT_EQ(in.data() + in.size() / 8 * 8, p);
    Bytes r(out, out + n);
    delete[] out;
    return r;
}

TEST(BulkDumpPacking, GoldenGroups)
{
    BulkDump d;
    // Seven bytes become eight: their low seven bits, then a byte with the top bits, the first
    // byte's at 40 and the seventh's at 01. In the last case C0 and 80 stand first and third, so
    // the eighth byte is 40 + 10 = 50; FE starts a second group, filled up with zeros, and gives
    // 7E and 40. Unpacking keeps that filling, so back can be longer than in.
    const struct {
        Bytes in, packed, back;
    } cases[] = {
        {{0x80, 0, 0, 0, 0, 0, 0x01}, {0, 0, 0, 0, 0, 0, 0x01, 0x40}, {0x80, 0, 0, 0, 0, 0, 0x01}},
        {{0xFF}, {0x7F, 0, 0, 0, 0, 0, 0, 0x40}, {0xFF, 0, 0, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0, 0, 0x81}, {0, 0, 0, 0, 0, 0, 0x01, 0x01}, {0, 0, 0, 0, 0, 0, 0x81}},
        {{0xC0, 0x7F, 0x80, 0, 0, 0, 0, 0xFE},
         {0x40, 0x7F, 0x00, 0, 0, 0, 0, 0x50, 0x7E, 0, 0, 0, 0, 0, 0, 0x40},
         {0xC0, 0x7F, 0x80, 0, 0, 0, 0, 0xFE, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.packed, pack(d, c.in));
        EXPECT_EQ(c.back, unpack(d, c.packed));
    }
}

TEST(BulkDumpPacking, RoundTripsSizes1To30)
{
    BulkDump d;
    for (size_t n = 1; n <= 30; ++n) {
        Bytes in = pattern(n, static_cast<unsigned>(n));
        Bytes packed = pack(d, in);
        // (n + 6) / 7 rounds up to whole groups: 8 bytes make 2 groups, 16 packed bytes and 14
        // unpacked, of which the last 6 must be zero.
        ASSERT_EQ((n + 6) / 7 * 8, packed.size()) << n;
        for (unsigned char b : packed)
            ASSERT_LT(b, 0x80) << n;
        Bytes back = unpack(d, packed);
        ASSERT_EQ(packed.size() / 8 * 7, back.size()) << n;
        EXPECT_TRUE(std::equal(in.begin(), in.end(), back.begin())) << n;
        EXPECT_TRUE(std::all_of(back.begin() + static_cast<long>(n), back.end(), [](unsigned char b) { return b == 0; }));
    }
}

TEST(BulkDumpPacking, RefusesNullAndEmpty)
{
    BulkDump d;
    unsigned char one = 1;
    unsigned char* out = nullptr;
    int n = 0;
    unsigned int un = 0;
    EXPECT_FALSE(d.convertTo7bit(nullptr, 1, &out, &n));
    EXPECT_FALSE(d.convertTo7bit(&one, 0, &out, &n));
    // p points at a real byte, so only the zero count can cause the refusal.
    const unsigned char* p = &one;
    EXPECT_FALSE(d.convertTo8bit(&p, 0, &out, &un));
    EXPECT_FALSE(d.convertTo8bit(nullptr, 8, &out, &un));
    EXPECT_EQ(0, d.calcCheckSum(nullptr, &one));
}

TEST(BulkDumpFrame, FourteenByteScene)
{
    Bytes scene = pattern(14);
    Bytes msg;
    ASSERT_TRUE(SysEx::encodeBulkDump(scene.data(), 14, SysEx::kDumpScene, msg));
    ASSERT_EQ(32u, msg.size());
    // Bytes 4 and 5 hold the count in two 7-bit halves. 17 hex is 23: the 7 head bytes from index
    // 7 and the 16 packed ones, without checksum and F7.
    const Bytes head = {0xF0, 0x7D, 0x00, 0x06, 0x00, 0x17, 0x40, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(head, Bytes(msg.begin(), msg.begin() + 14));
    // The checksum covers the counted bytes, indexes 7 to 29, and brings the low seven bits of the
    // sum to zero: a sum of 123 hex gives DD, cut to 5D, and 23 + 5D = 80.
    unsigned sum = 0;
    for (size_t i = 7; i < 30; ++i)
        sum += msg[i];
    EXPECT_EQ((0x100 - (sum & 0xFF)) & 0x7F, msg[30]);
    EXPECT_EQ(0xF7, msg[31]);
    BulkDump d;
    EXPECT_TRUE(d.testCheckSum(&msg[7], &msg[30]));
}

TEST(BulkDumpFrame, FourteenBitCountLimit)
{
    // 2047 groups of 8 give the largest count, 3FFF; one byte more would
    // need a count the field cannot carry, and nothing is sent truncated.
    Bytes largest = pattern(2047 * 7);
    Bytes msg;
    ASSERT_TRUE(SysEx::encodeBulkDump(largest.data(), static_cast<int>(largest.size()), SysEx::kDumpScene, msg));
    // 7 + 2047 * 8 = 16383, which is 3FFF; a 2048th group would make it 16391.
    EXPECT_EQ(0x7F, msg[4]);
    EXPECT_EQ(0x7F, msg[5]);
    Bytes tooLarge = pattern(2047 * 7 + 1);
    EXPECT_FALSE(SysEx::encodeBulkDump(tooLarge.data(), static_cast<int>(tooLarge.size()), SysEx::kDumpScene, msg));
    EXPECT_FALSE(SysEx::encodeBulkDump(tooLarge.data(), 0, SysEx::kDumpScene, msg));

    BulkDump sender;  // no sender attached: nothing can be sent
    EXPECT_FALSE(sender.convertToSysEx(IModelService::XJ_SCENE_DUMP, tooLarge.data(), static_cast<int>(tooLarge.size())));
    EXPECT_FALSE(sender.convertToSysEx(IModelService::XJ_SCENE_DUMP, largest.data(), 0));
    EXPECT_FALSE(sender.convertToSysEx(IModelService::XJ_STORE, largest.data(), 7));
}

Bytes dump(const Bytes& data, unsigned type)
{
    Bytes msg;
    EXPECT_TRUE(SysEx::encodeBulkDump(data.data(), static_cast<int>(data.size()), type, msg));
    return msg;
}

TEST(BulkDumpReceive, SceneAndAllDataReachMemory)
{
    auto* memory = new FakeMemAPI;
    SysExTranslator t(memory, nullptr, nullptr);
    // 700 bytes are exactly 100 groups and come back unchanged; 20 need a third group with one
    // byte of filling, hence the 21 expected below.
    Bytes scene = pattern(700, 3);
    Bytes all = pattern(20, 4);
    Bytes a = dump(scene, SysEx::kDumpScene);
    Bytes b = dump(all, SysEx::kDumpAll);
    EXPECT_TRUE(t.read(a.data(), static_cast<int>(a.size())));
    EXPECT_TRUE(t.read(b.data(), static_cast<int>(b.size())));
    auto recalls = memory->recalls();
    ASSERT_EQ(2u, recalls.size());
    EXPECT_FALSE(recalls[0].all);
    EXPECT_EQ(IZQMemAPI::SEND_NONE, recalls[0].mode);
    EXPECT_EQ(scene, recalls[0].data);
    EXPECT_TRUE(recalls[1].all);
    // Padding of the last group comes back as zeros at the end.
    Bytes padded = all;
    padded.resize(21, 0);
    EXPECT_EQ(padded, recalls[1].data);
    memory->Release();
}

TEST(BulkDumpReceive, MalformedDumpsLeaveMemoryUnchanged)
{
    Bytes good = dump(pattern(14), SysEx::kDumpScene);
    // Indexes 3 and 6 lie outside the checksum, so changing them leaves it right and the model
    // bytes themselves must cause the refusal.
    auto with = [&](size_t at, unsigned char v) {
        Bytes m = good;
        m[at] = v;
        return m;
    };
    Bytes longer = good;
    longer.insert(longer.end() - 1, 0x00);
    // Takes out the last packed byte, just before the checksum, while the count still says 23.
    Bytes shorter = good;
    shorter.erase(shorter.end() - 3);
    Bytes ragged = good;  // count and length agree, but not whole groups
    // A zero before the checksum leaves the sum as it was, and the count goes from 23 to 24, so
    // only the 17 packed bytes, not a multiple of 8, are wrong.
    ragged.insert(ragged.end() - 2, 0x00);
    ragged[5] = static_cast<unsigned char>(ragged[5] + 1);
    // The dumps of other types are encoded like good ones, count and checksum included, so the
    // type alone must get them refused.
    const struct {
        const char* name;
        Bytes msg;
    } cases[] = {
        {"checksum off by one", with(30, static_cast<unsigned char>((good[30] + 1) & 0x7F))},
        {"one byte too many", longer},
        {"one byte missing", shorter},
        {"count off", with(5, 0x18)},
        {"wrong model 1", with(3, 0x07)},
        {"wrong model 2", with(6, 0x41)},
        {"wrong marker", with(7, 0x02)},
        {"morph table type", dump(pattern(14), SysEx::kDumpMorphTable)},
        {"unknown type", dump(pattern(14), 9)},
        {"dump request", {0xF0, 0x7D, 0x20, 0x06, 0x40, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF7}},
        {"not whole groups", ragged},
        {"header only", {0xF0, 0x7D, 0x00, 0x06, 0x00, 0x17, 0xF7}},
    };
    for (const auto& c : cases) {
        // New memory for each case, so a recall can only come from the case named.
        auto* memory = new FakeMemAPI;
        {
            SysExTranslator t(memory, nullptr, nullptr);
            EXPECT_FALSE(t.read(c.msg.data(), static_cast<int>(c.msg.size()))) << c.name;
        }
        EXPECT_TRUE(memory->recalls().empty()) << c.name;
        memory->Release();
    }
}

}  // namespace
