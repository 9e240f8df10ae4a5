// Data images of a real store: the golden layout of the four images of a
// fresh memory, write-then-read round trips, and what a refused image leaves
// behind.
#include "CsmdApi.h"
#include "CsmdFile.h"
#include "CsmdLib.h"
#include "ItemTable.h"
#include "MalformedImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Writes data images from one in-memory store and recalls them into another, then compares values,
// change marks and result codes. TestStore wraps the memory and its API, and the tests reach the
// image writer and reader through its write and recall. Marks stay set until they are read, so a
// test that expects an exact set of marks calls clearMarks first. Errors come back as negative
// codes such as 0x8000000B, which is why they are compared after a cast to int32_t.
constexpr uint16_t kMode = SMD_MODE_ALL;
constexpr uint16_t kAll = 0xFFFF;

// A fresh mixer memory with the API working on it. Each instance has its own image, so a source
// and a target store in one test share no values.
class TestStore {
public:
    TestStore()
        : image_(smd_GetMixerSize()),
          api_(new CsmdApi(smd_GetMixerAdr(), image_.data(), static_cast<uint32_t>(image_.size()), 0)) {}

    uint32_t get(uint16_t id, uint16_t ch, uint16_t e = 0) {
        uint32_t v = 0;
        EXPECT_GE(api_->GetItemData(SMD_GET_VALUE, e, &v, id, ch), 0) << id << "/" << ch << "/" << e;
        return v;
    }
    void set(uint16_t id, uint16_t ch, uint32_t v, uint16_t e = 0) {
        // ASSERT needs a void function and leaves only this one: after a failed set the calling
        // test goes on.
        ASSERT_GE(api_->SetItemData(SMD_FLAG_CLIP, kMode, e, &v, id, ch), 0) << id << "/" << ch;
    }
    // Built anew for each call; what lasts between calls is in the store's core, not in the
    // CsmdFile.
    CsmdFile file() { return CsmdFile(api_->GetCore()); }
    CsmdApi& api() { return *api_; }

    std::vector<uint8_t> write(const T_FILE_ITEM* list, const char* name, uint16_t channel = kAll) {
        uint32_t size = 0;
        // The size depends on the list and the channel, so it is asked for with the same arguments
        // as the image itself.
        EXPECT_EQ(file().GetCnvFileDataSize(&size, 10100, list, channel), 0);
        std::vector<uint8_t> out(size, 0);
        EXPECT_EQ(file().GetCnvFileData(out.data(), size, name, 0, 10100, list, channel), 0);
        return out;
    }
    int32_t recall(const std::vector<uint8_t>& bytes, const char* name, uint16_t channel = kAll) {
        // The reader gets a heap copy and the image's true size. The extra byte is not counted in
        // that size, and an empty image still gives a non-null pointer, which matters because a
        // null image is refused with a code of its own.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        return file().RecallFileData(exact.get(), static_cast<uint32_t>(bytes.size()), name, kMode, channel, 0);
    }
    // Every value of the memory, by (id, channel, element).
    std::vector<uint32_t> snapshot(uint16_t id) {
        // Values are ordered by channel, then by element, so two snapshots of the same id compare
        // position by position.
        std::vector<uint32_t> out;
        uint16_t channels = 0;
        api_->GetChNum(id, &channels);
        for (uint16_t c = 0; c < channels; ++c) {
            for (uint32_t e = 0; e < smd_ElementCount(smdItemTbl[id]); ++e) {
                out.push_back(get(id, c, static_cast<uint16_t>(e)));
            }
        }
        return out;
    }
    // Reading a mark clears it, so the results are dropped. The block mask and the marks per item
    // and channel are read separately, and both have to be emptied.
    void clearMarks() {
        uint32_t blocks = 0;
        api_->GetDetailFlg(SMD_TASK_IF, &blocks);
        for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
            uint16_t channels = 0;
            api_->GetChNum(id, &channels);
            for (uint16_t c = 0; c < channels; ++c) {
                api_->GetDirtyFlg(SMD_TASK_IF, c, id);
            }
        }
    }

private:
    // Declared before api_, which is built from this buffer's address; members are destroyed in
    // reverse, so the buffer also outlives the API.
    std::vector<uint8_t> image_;
    std::unique_ptr<CsmdApi> api_;
};

std::set<uint16_t> idsOf(const T_FILE_ITEM* list) {
    std::set<uint16_t> ids;
    // The row of kind kFileItemEnd closes the list and must be there, as no count is passed.
    // Repeat rows contribute no id.
    for (const T_FILE_ITEM* row = list; row->kind != kFileItemEnd; ++row) {
        if (!smd_IsRepeatRow(*row)) {
            ids.insert(row->uid);
        }
    }
    return ids;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened first: a byte is promoted to int, and one of 0x80 or more shifted by
    // 24 would not fit. Bytes 74 27 00 00 (hex) give 0x2774, which is 10100. The caller ensures
    // that at + 3 is inside the vector.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Expected layout of one image. The total is two 32-byte headers plus directory and data: 5354 =
// 64 + 500 + 4790 for the current scene.
struct Golden {
    const T_FILE_ITEM* list;
    const char* name;
    uint32_t size;
    uint32_t directory;
    uint32_t data;
    std::vector<uint8_t> firstDirectoryBytes;
};

TEST(CsmdFileTest, GoldenLayoutOfTheFourImages) {
    const Golden golden[] = {
        {fileItemMemoryTbl_CurrentScene, "CurrentScene", 5354, 500, 4790, {0x80, 0x01, 0x00, 0x1C, 0x00, 0x00, 0x01, 0x01}},
        {fileItemMemoryTbl_AllData, "All", 5490, 608, 4818, {0x80, 0x01, 0x00, 0x1C, 0x00, 0x00, 0x01, 0x01}},
        {morphfileItemMemoryTbl, "MorphingTable", 3960, 88, 3808, {0x80, 0x01, 0x00, 0x08, 0x00, 0x7D, 0x40, 0x01}},
        {fileItemMemoryTbl_CustomPane, "CurrentScene", 4512, 212, 4236, {0x80, 0x01, 0x00, 0x1C, 0x00, 0x00, 0x01, 0x01}},
    };
    TestStore store;
    for (const Golden& g : golden) {
        SCOPED_TRACE(g.name);
        const std::vector<uint8_t> image = store.write(g.list, g.name);
        // Fatal on purpose, since the checks below index the image at offsets taken from the
        // golden sizes.
        ASSERT_EQ(image.size(), g.size);
        // One byte more than the tag field, so the 16 copied bytes end in a zero even if the field
        // is full.
        char tag[17] = {};
        std::memcpy(tag, image.data(), 16);
        EXPECT_EQ(std::string(tag), std::string("F_") + g.name);
        // What follows the name in the tag must be zero: "CurrentScene" takes 14 of the 16 bytes
        // with its prefix and leaves two.
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + 2 + std::strlen(g.name), image.begin() + 16),
                  std::vector<uint8_t>(14 - std::strlen(g.name), 0));
        EXPECT_EQ(image[16], 0);
        EXPECT_EQ(le32(image, 24), 10100u);
        EXPECT_EQ(le32(image, 28), g.directory);
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + 32, image.begin() + 40), g.firstDirectoryBytes);
        // The data header follows the directory: 32 + 500 = 532 for the current scene, with its
        // byte count at 560 and its data from 564.
        const size_t d = 32 + g.directory;
        std::memcpy(tag, &image[d], 16);
        EXPECT_EQ(std::string(tag), std::string("D_") + g.name);
        EXPECT_EQ(le32(image, d + 24), 10100u);
        EXPECT_EQ(le32(image, d + 28), g.data);
    }
}

TEST(CsmdFileTest, SceneImageOfAFreshMemoryHoldsItsValues) {
    TestStore store;
    const std::vector<uint8_t> image = store.write(fileItemMemoryTbl_CurrentScene, "CurrentScene");
    // MorphSystemName: id 126, signed 8-bit array of 256.
    const std::vector<uint8_t> nameEntry = {0x00, 0x7E, 0x40, 0x01, 0x01, 0x00};
    // The search covers the 500 directory bytes only, so the same six bytes among the data would
    // not count.
    EXPECT_NE(std::search(image.begin() + 32, image.begin() + 532, nameEntry.begin(), nameEntry.end()),
              image.begin() + 532);
    // Skips the first header, the 500-byte directory and the data header.
    const uint8_t* data = image.data() + 32 + 500 + 32;
    // ChPairOnf of the 28 channels: only the S/PDIF pairs 16/17 and 26/27.
    for (int ch = 0; ch < 28; ++ch) {
        EXPECT_EQ(data[ch], (ch == 16 || ch == 17 || ch == 26 || ch == 27) ? 1 : 0) << ch;
        EXPECT_EQ(data[28 + ch], 1) << ch;  // ChFaderLinkOnf
    }
    // Pans of mix bus 1 (item 21, the 22nd item of the row): -16 on 16 and 26, +16 on 17 and 27.
    EXPECT_EQ(data[21 * 28 + 16], 0xF0);
    EXPECT_EQ(data[21 * 28 + 17], 0x10);
    // The first morph point's attack, 184, little-endian 16 bits.
    const size_t morph = 25 * 28 + 16 + 8 * (4 + 256);
    EXPECT_EQ(data[morph], 184);
    EXPECT_EQ(data[morph + 1], 0);
    // The ids "0001" of the 8 morph systems, then their names "01 Basic".
    const char* systems = reinterpret_cast<const char*>(data + 25 * 28 + 16);
    EXPECT_EQ(std::string(systems, 32), "00010001000100010001000100010001");
    // Read up to the first zero, so this also checks that the name is terminated right after its
    // text.
    EXPECT_EQ(std::string(systems + 32), "01 Basic");
    EXPECT_EQ(std::string(systems + 32 + 256), "01 Basic");
}

// Values every listed item can take, away from its default.
uint32_t someValue(uint16_t id, uint16_t ch, uint16_t e, std::mt19937& rng) {
    const T_SMD_ITEM& item = smdItemTbl[id];
    if (smd_IsSigned(item)) {
        const int32_t lo = item.min.SLNG;
        const int32_t hi = item.max.SLNG;
        // The two text items get letters that depend on position, so a shifted name shows up:
        // channel 1, element 2 gives 'D'.
        if (id == MorphSystemName || id == MorphSystemId) {
            return static_cast<uint32_t>(static_cast<int32_t>('A' + (ch + e) % 26));
        }
        // Both ends can be drawn: -16 to 16 gives 33 values. The span must be less than the full
        // 32 bits, or the divisor would become 0.
        return static_cast<uint32_t>(lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1)));
    }
    return item.min.ULNG + rng() % (item.max.ULNG - item.min.ULNG + 1);
}

// The parameter is the random seed for the source store's values.
class SceneRoundTripTest : public ::testing::TestWithParam<int> {};

// Write an image of a changed memory, read it into a fresh one: every listed
// value arrives, every other value stays as it was.
TEST_P(SceneRoundTripTest, RestoresTheListedItemsAndLeavesTheOthers) {
    // Patches would move channel strips; the strip tests cover those. The
    // custom pane holds the pairing but not what pairing copies, so a pairing
    // it recalls rightly changes unlisted send fields.
    const std::set<uint16_t> patches = {ChFxInsPrePatch, ChFxInsPostPatch};
    const std::set<uint16_t> patchesAndPairs = {ChFxInsPrePatch, ChFxInsPostPatch, ChPairOnf};
    struct Kind {
        const T_FILE_ITEM* list;
        const char* name;
        const std::set<uint16_t>& keep;
    } const kinds[] = {{fileItemMemoryTbl_CurrentScene, "CurrentScene", patches},
                       {fileItemMemoryTbl_AllData, "All", patches},
                       {morphfileItemMemoryTbl, "MorphingTable", patches},
                       {fileItemMemoryTbl_CustomPane, "custom pane", patchesAndPairs}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::mt19937 rng(static_cast<uint32_t>(GetParam()));
        const std::set<uint16_t> listed = idsOf(kind.list);
        const std::set<uint16_t>& keep = kind.keep;
        // The pane's own label serves only the trace; its image carries the scene's data name, and
        // recall looks for that name.
        const char* dataName = kind.list == fileItemMemoryTbl_CustomPane ? "CurrentScene" : kind.name;

        TestStore source;
        // Unlisted items are changed in the source too, so that one slipping into the image would
        // show in the target.
        for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
            if (keep.count(id)) {
                continue;
            }
            uint16_t channels = 0;
            source.api().GetChNum(id, &channels);
            for (uint16_t c = 0; c < channels; ++c) {
                for (uint32_t e = 0; e < smd_ElementCount(smdItemTbl[id]); ++e) {
                    source.set(id, c, someValue(id, c, static_cast<uint16_t>(e), rng), static_cast<uint16_t>(e));
                }
            }
        }
        const std::vector<uint8_t> image = source.write(kind.list, dataName);

        TestStore target;
        // Unlisted items get values of their own, which the recall must keep.
        std::mt19937 other(1234);
        for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
            if (!listed.count(id) && id != SysSoloOnf && !keep.count(id)) {
                uint16_t channels = 0;
                target.api().GetChNum(id, &channels);
                for (uint16_t c = 0; c < channels; ++c) {
                    target.set(id, c, someValue(id, c, 0, other));
                }
            }
        }
        // Taken after all the sets, so any effect of one set on another item is already included.
        // Ids are pushed in order from 0, which makes before[id] the right entry.
        std::vector<std::vector<uint32_t>> before;
        for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
            before.push_back(target.snapshot(id));
        }

        ASSERT_EQ(target.recall(image, dataName), 0);
        for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
            if (listed.count(id)) {
                EXPECT_EQ(target.snapshot(id), source.snapshot(id)) << "listed item " << id;
            } else if (id != SysSoloOnf) {  // solo-active follows the solos
                EXPECT_EQ(target.snapshot(id), before[id]) << "unlisted item " << id;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SceneRoundTripTest, ::testing::Values(1, 2, 3));

TEST(CsmdFileTest, RecallMarksWhatChangedForTheInterface) {
    TestStore source;
    source.set(ChSendMixBus1Level, 5, 90);
    source.set(MorphCompAttack, 40, 200);
    const std::vector<uint8_t> image = source.write(fileItemMemoryTbl_CurrentScene, "CurrentScene");

    TestStore target;
    // The exact block mask expected below needs a store without earlier marks.
    target.clearMarks();
    ASSERT_EQ(target.recall(image, "CurrentScene"), 0);
    EXPECT_EQ(target.api().GetDirtyFlg(SMD_TASK_IF, 5, ChSendMixBus1Level), 1);
    EXPECT_EQ(target.api().GetDirtyFlg(SMD_TASK_IF, 4, ChSendMixBus1Level), 0);  // no channel link
    EXPECT_EQ(target.api().GetDirtyFlg(SMD_TASK_IF, 40, MorphCompAttack), 1);
    uint32_t blocks = 0;
    target.api().GetDetailFlg(SMD_TASK_IF, &blocks);
    EXPECT_EQ(blocks, SMD_BLOCK_CH_B | SMD_BLOCK_MORPH);

    // The same image again changes nothing and marks nothing.
    ASSERT_EQ(target.recall(image, "CurrentScene"), 0);
    // The read above emptied the mask, so anything found here would come from the second recall.
    target.api().GetDetailFlg(SMD_TASK_IF, &blocks);
    EXPECT_EQ(blocks, 0u);
}

// Recall stores values as it reads and does not roll back. After an error the memory may therefore
// be partly changed, and those changes are marked like any others.
TEST(CsmdFileTest, RefusedImageKeepsWhatWasStoredBeforeTheFault) {
    TestStore source;
    source.set(ChSendMixBus1Level, 0, 11);   // early in the data
    source.set(FxRevBus4Level, 0, 12);       // near the end
    std::vector<uint8_t> image = source.write(fileItemMemoryTbl_CurrentScene, "CurrentScene");
    image.resize(image.size() - 20);  // cut inside the reverb row

    TestStore target;
    target.clearMarks();
    EXPECT_EQ(target.recall(image, "CurrentScene"), static_cast<int32_t>(0x8000000B));
    EXPECT_EQ(target.get(ChSendMixBus1Level, 0), 11u);
    EXPECT_EQ(target.api().GetDirtyFlg(SMD_TASK_IF, 0, ChSendMixBus1Level), 1);
    // Still the value of a fresh memory, not the 12 from the source.
    EXPECT_EQ(target.get(FxRevBus4Level, 0), 103u);
    uint32_t blocks = 0;
    target.api().GetDetailFlg(SMD_TASK_IF, &blocks);
    // Tests one bit only, as other blocks may have been stored and marked before the cut.
    EXPECT_NE(blocks & SMD_BLOCK_CH_B, 0u);
}

TEST(CsmdFileTest, EveryHandBuiltImageThroughTheStore) {
    for (const image_test::ImageCase& c : image_test::imageCases()) {
        // A new store per case, so values left by one image cannot satisfy the next.
        TestStore store;
        EXPECT_EQ(store.recall(c.image, "CurrentScene"), c.result) << c.name;
        for (const image_test::Stored& s : c.stored) {
            // Entries whose item or channel lies outside these bounds are left out of the check.
            if (s.uid < SMD_ITEM_NUM && s.channel < 28) {
                uint32_t expect = s.value;
                const T_SMD_ITEM& item = smdItemTbl[s.uid];
                // The cases list raw values, while the store holds them clipped to the item's
                // range, so the expectation is clipped the same way.
                CsmdLib::PrmClip(&expect, item.min.ULNG, item.max.ULNG, smd_IsSigned(item));
                EXPECT_EQ(store.get(s.uid, s.channel, s.element), expect) << c.name;
            }
        }
    }
}

TEST(CsmdFileTest, OtherNamesAndMissingImagesAreNotFound) {
    TestStore source;
    const std::vector<uint8_t> image = source.write(morphfileItemMemoryTbl, "MorphingTable");
    TestStore target;
    EXPECT_EQ(target.recall(image, "CurrentScene"), static_cast<int32_t>(0x80000009));
    EXPECT_EQ(target.file().RecallFileData(nullptr, 100, "CurrentScene", kMode, kAll, 0),
              static_cast<int32_t>(0x80000009));
    // The same image is accepted under its own name, so the refusal above was due to the name
    // alone.
    EXPECT_EQ(target.recall(image, "MorphingTable"), 0);
}

TEST(CsmdFileTest, OneChannelWritesAndReadsThatChannel) {
    TestStore source;
    source.set(ChSendFxBusLevel, 3, 77);
    source.set(ChSendFxBusLevel, 4, 66);
    source.set(MorphCompAttack, 3, 250);
    source.set(MorphCompAttack, 4, 251);
    const std::vector<uint8_t> image = source.write(fileItemMemoryTbl_CustomPane, "CurrentScene", 3);
    // The directory stays at 212 bytes as in the full pane; only the data shrinks, from 4236 to
    // 320 bytes, for 596 in all.
    EXPECT_EQ(image.size(), 64u + 212u + 7u + (4 + 256) + 24 + 29);  // channel 3 of each row

    TestStore target;
    ASSERT_EQ(target.recall(image, "CurrentScene", 3), 0);
    EXPECT_EQ(target.get(ChSendFxBusLevel, 3), 77u);
    // The source's 66 was not written, so channel 4 keeps its fresh value.
    EXPECT_EQ(target.get(ChSendFxBusLevel, 4), 0u);
    EXPECT_EQ(target.get(MorphCompAttack, 3), 250u);
    EXPECT_EQ(target.get(MorphCompAttack, 4), 215u);  // the factory point 4 of strip 0
}

TEST(CsmdFileTest, WriterRefusesABufferTooSmall) {
    TestStore store;
    uint32_t size = 0;
    // Fatal, because a size left at 0 would make size - 1 wrap to a huge allocation.
    ASSERT_EQ(store.file().GetCnvFileDataSize(&size, 10100, fileItemMemoryTbl_CurrentScene, kAll), 0);
    // One byte short is enough to be refused, with the same code as a cut image gets on reading.
    std::unique_ptr<uint8_t[]> small(new uint8_t[size - 1]());
    EXPECT_EQ(store.file().GetCnvFileData(small.get(), size - 1, "CurrentScene", 0, 10100,
                                          fileItemMemoryTbl_CurrentScene, kAll),
              static_cast<int32_t>(0x8000000B));
    EXPECT_EQ(store.file().GetCnvFileDataSize(&size, 10100, nullptr, kAll), static_cast<int32_t>(0x80000007));
}

TEST(CsmdFileTest, ParameterListsWriteWithClipAndChannelLink) {
    TestStore store;
    // Set before clearMarks, so that the link's own marks stay out of the mask checked at the end.
    store.set(FxStereoLinkOnf, 0, 1);  // strips 0 and 1 linked
    store.clearMarks();
    // Each entry holds item, element, value and channel, and the entry with SMD_PRMINFO_END stops
    // the walk.
    const T_SMD_PRMINFO list[] = {
        {MorphCompRatio, 0, 50, 2},      // strip 0, point 2: linked to strip 1's point 2 (member 11)
        {ChSendMixBus1Level, 0, 500, 6},  // clipped to 127
        {200, 0, 1, 0},                   // no such item: skipped
        {MorphSystemName, 3, 'x', 1},
        {SMD_PRMINFO_END, 0, 0, 0},
        {ChSendMixBus1Level, 0, 1, 7},    // after the end
    };
    const int32_t result = store.file().SetItemCollectedData(kMode, list, 0);
    // The clip is reported although a later entry was stored without one, and the unknown item 200
    // does not turn the result into an error.
    EXPECT_EQ(result, SMD_CLIPPED_MAX);
    EXPECT_EQ(store.get(MorphCompRatio, 2), 50u);
    // Written through the link: strip 1 starts 9 members after strip 0, so its point 2 is member
    // 11.
    EXPECT_EQ(store.get(MorphCompRatio, 11), 50u);
    EXPECT_EQ(store.get(ChSendMixBus1Level, 6), 127u);
    // Not 1: the entry after the end was never applied.
    EXPECT_EQ(store.get(ChSendMixBus1Level, 7), 103u);
    EXPECT_EQ(store.get(MorphSystemName, 1, 3), static_cast<uint32_t>('x'));
    EXPECT_EQ(store.api().GetDirtyFlg(SMD_TASK_IF, 11, MorphCompRatio), 1);
    uint32_t blocks = 0;
    store.api().GetDetailFlg(SMD_TASK_IF, &blocks);
    EXPECT_EQ(blocks, SMD_BLOCK_MORPH | SMD_BLOCK_CH_B | SMD_BLOCK_MORPHSYS);

    EXPECT_EQ(store.file().SetItemCollectedData(kMode, nullptr, 0), static_cast<int32_t>(0x80000007));
}

}  // namespace
