// The image reader on hand-built images: well-formed ones in every byte
// order and arrangement, and malformed ones that must be refused with their
// code, after handing over exactly the values before the fault.
#include "ImageCodec.h"
#include "MalformedImages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using image_test::ImageCase;
using image_test::Stored;

// Runs the two reader steps in the order they need: locateImage fills the layout, and readImage
// runs only if that succeeded. After a fault the returned list still holds what was handed over
// before it, and result holds the code of the step that failed. The default channel 0xFFFF selects
// all channels.
std::vector<Stored> readAll(const std::vector<uint8_t>& bytes, int32_t& result, uint16_t channel = 0xFFFF) {
    // An allocation of exactly the image's size, so that AddressSanitizer
    // sees a read one byte past the end.
    std::unique_ptr<uint8_t[]> image(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), image.get());
    std::vector<Stored> stored;
    smd::ImageLayout layout;
    // An empty image goes in as a null pointer with size 0, since new uint8_t[0] would give a
    // non-null one.
    result = smd::locateImage(bytes.empty() ? nullptr : image.get(), bytes.size(), "CurrentScene", layout);
    if (result == smd::kImageOk) {
        result = smd::readImage(layout, channel, [&](uint16_t uid, uint16_t ch, uint16_t e, uint32_t v) {
            stored.push_back({uid, ch, e, v});
        });
    }
    return stored;
}

// Comparing texts makes a failed check print the tuples themselves. Values print as signed, so a
// stored 0xFFFFFFFB appears as -5.
std::string describe(const std::vector<Stored>& values) {
    std::string s;
    for (const Stored& v : values) {
        s += "(" + std::to_string(v.uid) + "," + std::to_string(v.channel) + "," + std::to_string(v.element) + "," +
             std::to_string(static_cast<int32_t>(v.value)) + ") ";
    }
    return s;
}

TEST(ImageReaderTest, ReadsOrRefusesEveryHandBuiltImage) {
    for (const ImageCase& c : image_test::imageCases()) {
        int32_t result = 0;
        const std::vector<Stored> stored = readAll(c.image, result);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(describe(stored), describe(c.stored)) << c.name;
    }
}

// Every prefix of a good image is refused or read without a read outside it.
TEST(ImageReaderTest, EveryCutOfAnImageStaysInsideTheBuffer) {
    // The full image is 80 bytes: a 32-byte header, 12 of directory, another header and 4 of data.
    // The loop ends at 79 because the whole image reads well. A cut may deliver some values before
    // it fails, but not more than the scene's four.
    const std::vector<uint8_t> full = image_test::twoChannelScene().build();
    for (size_t n = 0; n < full.size(); ++n) {
        int32_t result = 0;
        const std::vector<uint8_t> cut(full.begin(), full.begin() + n);
        const std::vector<Stored> stored = readAll(cut, result);
        EXPECT_NE(result, smd::kImageOk) << n;
        EXPECT_LE(stored.size(), 4u);
    }
}

TEST(ImageReaderTest, OneChannelReadsOnlyThatChannelsValues) {
    image_test::SceneImage s;
    s.directory = {0x8001, 4, 16, 0x0101, 0x8001, 1, 42, 0x0101};
    // The directory announces four channels, yet the first data byte is taken as channel 2: an
    // image read for one channel carries no bytes for the others.
    s.data = {33, 42};  // channel 2 of item 16; item 42 has no channel 2
    int32_t result = 0;
    const std::vector<Stored> stored = readAll(s.build(), result, 2);
    EXPECT_EQ(result, smd::kImageOk);
    EXPECT_EQ(describe(stored), describe({{16, 2, 0, 33}}));
}

TEST(ImageWriterTest, DirectoryAndDataFollowTheList) {
    const T_FILE_ITEM list[] = {
        {kFileItemRepeat | 2, 0}, {kFileItemOne, 21}, {kFileItemOne, 92},
        {kFileItemRepeat | 1, 0}, {kFileItemOne, 126}, {kFileItemEnd, 0},
    };
    // Every value is (uid + channel + element); element 1 of the name cannot be read.
    const smd::ValueReader read = [](uint16_t uid, uint16_t ch, uint16_t e, uint32_t& v) {
        // Returning false makes the writer leave the value out, so element 2 follows element 0
        // directly in the data.
        if (uid == 126 && e == 1) {
            return false;
        }
        v = static_cast<uint32_t>(uid == 21 ? -(ch + 1) : uid + ch + e);
        return true;
    };
    uint32_t size = 0;
    ASSERT_EQ(smd::imageSize(list, smd::kImageVersion, 0xFFFF, read, size), smd::kImageOk);
    // Marker and count, id and attribute word for 21 and again for 92, marker and count, then id,
    // attribute word and element count for 126: 22 bytes.
    const uint32_t directory = 4 + 4 + 4 + 4 + 6;
    // Two channels of one byte, two of two bytes, and 255 of the 256 elements make 261, so the
    // image is 64 + 22 + 261 = 347 bytes.
    const uint32_t data = 2 * 1 + 2 * 2 + 255;
    ASSERT_EQ(size, 64 + directory + data);

    std::vector<uint8_t> image(size, 0);
    ASSERT_EQ(smd::writeImage(image.data(), image.size(), "Test", 7, smd::kImageVersion, list, 0xFFFF, read),
              smd::kImageOk);
    // The tag is padded to 16 bytes, byte 16 is 0 for little-endian, the argument 7 sits at offset
    // 20, and 0x74, 0x27 is version 10100 with its low byte first.
    const std::vector<uint8_t> expectHeader = {'F', '_', 'T', 'e', 's', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0,   0,   0,   0,   7,   0,   0, 0, 0x74, 0x27, 0, 0, directory, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 32), expectHeader);
    // Words are big-endian although the header is little-endian. The last one, 0x0100, is the
    // element count 256 that follows the array attribute 0x4001.
    const std::vector<uint8_t> expectDirectory = {0x80, 0x01, 0x00, 0x02, 0x00, 0x15, 0x00, 0x01,
                                                  0x00, 0x5C, 0x01, 0x02, 0x80, 0x01, 0x00, 0x01,
                                                  0x00, 0x7E, 0x40, 0x01, 0x01, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 32, image.begin() + 32 + directory), expectDirectory);
    const size_t d = 32 + directory;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[d])), "D_Test");
    // 261 is 0x0105, so the length bytes are 5 and then 1.
    EXPECT_EQ(image[d + 28], data & 0xFF);
    EXPECT_EQ(image[d + 29], data >> 8);
    // Item 21 gives -1 and -2, one byte each; item 92 gives 92 and 93, two bytes each with the low
    // byte first.
    const std::vector<uint8_t> expectData = {0xFF, 0xFE, 92, 0, 93, 0, 126, 128};  // 126 el 0, then el 2
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + d + 32, image.begin() + d + 40), expectData);

    // Read back: the reader takes what the writer wrote.
    int32_t result = 0;
    smd::ImageLayout layout;
    ASSERT_EQ(smd::locateImage(image.data(), image.size(), "Test", layout), smd::kImageOk);
    std::vector<Stored> stored;
    // The name's element 1 was left out, so the directory promises one value more than the data holds.
    result = smd::readImage(layout, 0xFFFF, [&](uint16_t u, uint16_t c, uint16_t e, uint32_t v) {
        stored.push_back({u, c, e, v});
    });
    EXPECT_EQ(result, smd::kImageMalformed);
    // Four values come from items 21 and 92, the other 255 from 126; the reader runs out of data
    // at the 256th.
    EXPECT_EQ(stored.size(), 4u + 255u);
}

TEST(ImageWriterTest, OldVersionHasNoAttributeWords) {
    const T_FILE_ITEM list[] = {{kFileItemRepeat | 1, 0}, {kFileItemOne, 126}, {kFileItemEnd, 0}};
    const smd::ValueReader read = [](uint16_t, uint16_t, uint16_t, uint32_t& v) {
        v = 1;
        return true;
    };
    uint32_t size = 0;
    ASSERT_EQ(smd::imageSize(list, 10000, 0xFFFF, read, size), smd::kImageOk);
    // Marker, count and id take 6 bytes. The image states no element count here, yet item 126
    // still takes 256 bytes of data.
    EXPECT_EQ(size, 64u + 6u + 256u);
    std::vector<uint8_t> image(size, 0);
    ASSERT_EQ(smd::writeImage(image.data(), size, "Old", 0, 10000, list, 0xFFFF, read), smd::kImageOk);
    EXPECT_EQ(image[32 + 4], 0x00);
    EXPECT_EQ(image[32 + 5], 0x7E);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[32 + 6])), "D_Old");
}

TEST(ImageWriterTest, RefusesBuffersTooSmallAndMissingLists) {
    const smd::ValueReader read = [](uint16_t, uint16_t, uint16_t, uint32_t& v) {
        v = 1;
        return true;
    };
    uint32_t size = 0;
    ASSERT_EQ(smd::imageSize(morphfileItemMemoryTbl, smd::kImageVersion, 0xFFFF, read, size), smd::kImageOk);
    // None of these fits: no room at all, one byte less than the two headers, and one byte less
    // than the whole image.
    for (const size_t capacity : {size_t{0}, size_t{63}, size_t{size - 1}}) {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity + 1]);
        EXPECT_EQ(smd::writeImage(buffer.get(), capacity, "MorphingTable", 0, smd::kImageVersion,
                                  morphfileItemMemoryTbl, 0xFFFF, read),
                  smd::kImageMalformed)
            << capacity;
    }
    // The buffer could hold both headers, so the refusal below is due to the null list and has its
    // own code.
    uint8_t buffer[64] = {};
    EXPECT_EQ(smd::imageSize(nullptr, smd::kImageVersion, 0xFFFF, read, size), smd::kImageNoList);
    EXPECT_EQ(smd::writeImage(buffer, sizeof buffer, "X", 0, smd::kImageVersion, nullptr, 0xFFFF, read),
              smd::kImageNoList);
}

}  // namespace
