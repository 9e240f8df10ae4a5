// A state from outside is taken whole or refused with a reason: cut states
// (before the tag, between values, inside a value), a state of an effect
// with fewer or more values, bytes after the values of an effect that
// keeps no chunk, and a chunk the effect does not take.
#include "framework/model/YEffect.h"
#include "framework/model/YStateIntake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An effect with a chunk of its own, which it takes only when it starts
// with "CHNK"; or one that keeps none and answers no chunk check.
class ChunkEffect : public YEffect {
public:
    explicit ChunkEffect(bool keepsChunk) : YEffect(nullptr), keepsChunk(keepsChunk) {}
    // The property call carries data both ways: the intake passes in the bytes and their size, and
    // the effect fills in readable and why. The return value says whether the question was
    // answered at all, so a rejected chunk still returns true. When no chunk is kept, the base
    // class answers, and the intake then reports an effect that keeps no chunk.
    bool GetEffectProperty(long id, void* data) override
    {
        if (id != kQRP_EffectProperty_ChunkReadable || !keepsChunk)
            return YEffect::GetEffectProperty(id, data);
        auto* check = static_cast<QRP_ChunkCheck*>(data);
        // The size is tested first so that memcmp does not read past a chunk shorter than four
        // bytes.
        check->readable = check->size >= 4 && std::memcmp(check->bytes, "CHNK", 4) == 0;
        // The text is only a part of a sentence: the intake puts "the state " in front of it, so
        // it has to begin with a verb.
        if (!check->readable)
            std::snprintf(check->why, sizeof check->why, "has a chunk of %ld bytes that is not CHNK", check->size);
        return true;
    }
    bool keepsChunk;
};

// Builds a state by hand: a four-byte tag, four bytes for each value, then the chunk as it is.
// Three values therefore take 4 + 3 * 4 = 16 bytes before any chunk.
Bytes state(const std::vector<float>& values, const std::string& chunk = "")
{
    Bytes b{'0', '0', '0', '0'};
    for (float v : values) {
        uint32_t u;
        // Copies the bit pattern and not the number, so NaN and infinity also pass through
        // unchanged.
        std::memcpy(&u, &v, 4);
        // Shifting from 24 down writes the highest byte first whatever the byte order of the
        // machine, so 0.25 becomes 3E 80 00 00.
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(uint8_t(u >> s));
    }
    b.insert(b.end(), chunk.begin(), chunk.end());
    return b;
}

// Takes its argument by value, so the caller's whole state stays intact for the next cut.
Bytes cut(Bytes b, size_t size)
{
    b.resize(size);
    return b;
}

}  // namespace

TEST(StateIntake, TakesAWholeStateAndRefusesEveryCutOrMislabelledOneWithItsReason)
{
    const std::vector<float> three = {0.25f, 0.5f, 1.0f};
    // Twenty bytes: the tag in 0 to 3, the values in 4 to 15 and the chunk in 16 to 19. The cut
    // sizes in the table refer to this layout.
    const Bytes whole = state(three, "CHNK");
    struct Case {
        const char* what;
        bool keepsChunk;
        Bytes bytes;
        std::string why;  // empty: taken
    };
    // A cut at 8 leaves the tag and one whole value, so one of three is reported as held. A cut at
    // 10 leaves two bytes of the next value, which is named by its position from 1, here value 2.
    // With four values the intake cannot know that the last one was a value: it reads three and
    // takes the remaining four bytes for a chunk, so only the effect's own check can refuse them.
    const Case cases[] = {
        {"whole, with its chunk", true, whole, ""},
        {"whole, no chunk at all", true, state(three), ""},
        {"whole, effect without chunk", false, state(three), ""},
        {"empty", true, {}, "the state ends before its tag"},
        {"cut inside the tag", true, cut(whole, 3), "the state ends before its tag"},
        {"only the tag", true, cut(whole, 4), "the state holds 0 of the effect's 3 values"},
        {"cut after one value", true, cut(whole, 8), "the state holds 1 of the effect's 3 values"},
        {"cut inside the second value", true, cut(whole, 10), "the state ends inside value 2 of the effect's 3"},
        {"cut inside the last value", true, cut(whole, 15), "the state ends inside value 3 of the effect's 3"},
        {"cut inside the chunk", true, cut(whole, 18), "the state has a chunk of 2 bytes that is not CHNK"},
        {"a state of an effect with fewer values", true, state({0.1f, 0.2f}),
         "the state holds 2 of the effect's 3 values"},
        {"a state of an effect with more values, read as a chunk", true, state({0.1f, 0.2f, 0.3f, 0.4f}),
         "the state has a chunk of 4 bytes that is not CHNK"},
        {"another effect's chunk", true, state(three, "ZBD PRM "), "the state has a chunk of 8 bytes that is not CHNK"},
        {"a chunk for an effect that keeps none", false, whole,
         "the state has 4 bytes after the effect's 3 values, and this effect keeps no chunk (a state of another "
         "effect?)"},
        {"one byte too many for an effect that keeps none", false, cut(whole, 17),
         "the state has 1 byte after the effect's 3 values, and this effect keeps no chunk (a state of another "
         "effect?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChunkEffect effect(c.keepsChunk);
        // A new intake for each case keeps a reason or values from the case before from hiding an
        // error.
        YStateIntake intake;
        // For the empty state data() may be null, so the size has to be judged before any byte is
        // read.
        const bool taken = intake.Check(effect, 3, c.bytes.data(), c.bytes.size());
        // The expected reason doubles as the expected verdict: an empty one means the state is
        // taken.
        EXPECT_EQ(c.why.empty(), taken);
        EXPECT_EQ(c.why, intake.Why());
        if (taken) {
            EXPECT_EQ(three, intake.Values());
            // 16 is the tag plus three values, so the rest of the state must be handed out as the
            // chunk.
            EXPECT_EQ(c.bytes.size() - 16, intake.Chunk().size());
        } else {
            EXPECT_TRUE(intake.Values().empty()) << "a refused state hands out nothing";
            EXPECT_TRUE(intake.Chunk().empty());
        }
    }
}

TEST(StateIntake, AStateOfExactlyTheCapIsTakenWholeAndOneByteMoreIsRefusedUnread)
{
    ChunkEffect effect(true);
    // Tag, values and a chunk the effect takes filling the rest.
    Bytes capped = state({0.25f, 0.5f, 1.f}, "CHNK");
    // Growing the vector keeps the first 20 bytes and fills the rest with 0x5A, so the chunk still
    // starts with CHNK and the effect accepts it.
    capped.resize(YStateIntake::kMaxStateBytes, 0x5A);
    YStateIntake intake;
    // An assertion that ends the test, because the check of the last chunk byte would be invalid
    // on an empty chunk.
    ASSERT_TRUE(intake.Check(effect, 3, capped.data(), capped.size())) << intake.Why();
    EXPECT_EQ(YStateIntake::kMaxStateBytes - 16, intake.Chunk().size()) << "the chunk is taken whole";
    EXPECT_EQ(0x5A, intake.Chunk().back());

    Bytes big = capped;
    big.push_back(0x5A);
    // The intake that has just taken a state is used again, so the refusal also has to clear the
    // chunk left from before.
    EXPECT_FALSE(intake.Check(effect, 3, big.data(), big.size()));
    EXPECT_EQ("the state is larger than " + std::to_string(YStateIntake::kMaxStateBytes) + " bytes", intake.Why());
    EXPECT_TRUE(intake.Chunk().empty());
}

// The values themselves: every one a finite number.
TEST(StateIntake, AValueThatIsNoFiniteNumberIsRefused)
{
    // These values have valid sizes and positions, so only a look at the numbers themselves can
    // refuse them.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> values;
        std::string why;
    };
    const Case cases[] = {
        {{0.f, 1.f, 0.5f}, ""},
        {{nan, 0.f, 0.f}, "the state holds value 1 of the effect's 3 as nan, which is no number a parameter takes"},
        {{0.f, 0.f, inf}, "the state holds value 3 of the effect's 3 as inf, which is no number a parameter takes"},
        {{0.f, -inf, 0.f}, "the state holds value 2 of the effect's 3 as -inf, which is no number a parameter takes"},
    };
    for (const Case& c : cases) {
        // An effect without a chunk suits these states, which end right after the third value, so
        // the number is the only possible reason to refuse.
        ChunkEffect effect(false);
        const Bytes bytes = state(c.values);
        YStateIntake intake;
        // One bad value refuses the whole state, and the reason names its position counted from 1.
        EXPECT_EQ(c.why.empty(), intake.Check(effect, 3, bytes.data(), bytes.size()));
        EXPECT_EQ(c.why, intake.Why());
    }
}
