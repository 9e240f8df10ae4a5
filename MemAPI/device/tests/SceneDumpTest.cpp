// A whole "CurrentScene" data image through a bulk dump: encoded on the
// send side, decoded on the receive side, and read back value for value.
#include "BulkDump.h"
#include "FakeMemAPI.h"
#include "FileItemList.h"
#include "ImageCodec.h"
#include "SysExTranslator.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

using Key = std::tuple<uint16_t, uint16_t, uint16_t>;

// A memory whose every value differs and uses the item's full width.
uint32_t valueOf(uint16_t uid, uint16_t channel, uint16_t element, const smd::ItemFormat& f)
{
    // The factors spread the values over the ids, channels and elements. A narrow item keeps the
    // low bytes: uid 3, channel 0, element 0 gives 23757 (0x5CCD), which a one-byte item holds as
    // 0xCD. Four-byte items skip the mask because a shift by 32 is undefined.
    uint32_t v = uid * 7919u + channel * 104729u + element * 31u;
    return f.width >= 4 ? v : v & ((1u << (8 * f.width)) - 1);
}

TEST(SceneDump, WholeCurrentSceneImageRoundTrip)
{
    // Sizing and writing must use the same reader, since a value it refuses takes no bytes in
    // either pass.
    smd::ValueReader read = [](uint16_t uid, uint16_t channel, uint16_t element, uint32_t& value) {
        smd::ItemFormat f;
        if (!smd::itemFormat(uid, f))
            return false;
        value = valueOf(uid, channel, element, f);
        return true;
    };
    uint32_t size = 0;
    ASSERT_EQ(smd::kImageOk, smd::imageSize(fileItemMemoryTbl_CurrentScene, smd::kImageVersion, smd::kAllChannels,
                                            read, size));
    // The zero fill matters: the writer leaves a few bytes inside each header untouched.
    std::vector<uint8_t> image(size, 0);
    ASSERT_EQ(smd::kImageOk, smd::writeImage(image.data(), image.size(), kDataNameCurrentScene, 0, smd::kImageVersion,
                                             fileItemMemoryTbl_CurrentScene, smd::kAllChannels, read));

    std::vector<unsigned char> msg;
    ASSERT_TRUE(SysEx::encodeBulkDump(image.data(), static_cast<int>(image.size()), SysEx::kDumpScene, msg))
        << "a scene image of " << size << " bytes must fit one dump";

    // The object is freed through Release() and not by a smart pointer. The inner scope destroys
    // the translator before that happens.
    auto* memory = new FakeMemAPI;
    {
        SysExTranslator t(memory, nullptr, nullptr);
        ASSERT_TRUE(t.read(msg.data(), static_cast<int>(msg.size())));
    }
    auto recalls = memory->recalls();
    memory->Release();
    ASSERT_EQ(1u, recalls.size());
    const std::vector<uint8_t>& received = recalls[0].data;
    // The received data comes in whole groups of seven bytes, so it can be longer than the image.
    // The comparison below therefore covers the image's own length, and locateImage goes by the
    // lengths in the headers, not by the end of the buffer.
    ASSERT_EQ(0u, received.size() % 7);
    ASSERT_TRUE(std::equal(image.begin(), image.end(), received.begin()));

    smd::ImageLayout layout;
    ASSERT_EQ(smd::kImageOk, smd::locateImage(received.data(), received.size(), kDataNameCurrentScene, layout));
    size_t values = 0, wrong = 0;
    ASSERT_EQ(smd::kImageOk, smd::readImage(layout, smd::kAllChannels,
                                            [&](uint16_t uid, uint16_t channel, uint16_t element, uint32_t value) {
                                                smd::ItemFormat f;
                                                smd::itemFormat(uid, f);
                                                uint32_t expected = valueOf(uid, channel, element, f);
                                                // The reader sign-extends narrow signed items, so a
                                                // stored 0xCD can come back as 0xFFFFFFCD. Masking
                                                // to the item's width makes it comparable with
                                                // valueOf again.
                                                uint32_t mask = f.width >= 4 ? ~0u : (1u << (8 * f.width)) - 1;
                                                ++values;
                                                if ((value & mask) != expected)
                                                    ++wrong;
                                            }));
    // Without a minimum count, an image that yields no values would also pass with zero wrong
    // ones.
    EXPECT_GT(values, 100u);
    EXPECT_EQ(0u, wrong);
}

}  // namespace
