// Data images through the interface: scene, custom pane, morph table and
// all data out and in, the modes of SetSceneData, and morph points from a
// parameter list.
#include "MemAPIFixture.h"

#include "CsmdFile.h"
#include "FileItemList.h"
#include "ItemTable.h"
#include "MalformedImages.h"

#include <cstdlib>
#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;
using Cmd = IModelService;

// The helpers fetch images through the interface as plain byte vectors. The tests change values
// after taking an image and then hand it back, so a value that returns must have come from the
// image.
class ImageTest : public MemAPIFixture {
protected:
    using Getter = HRESULT (IZQMemAPI::*)(uint8_t**, uint32_t*);

    // The getters hand over a malloc'ed buffer that the caller must free, so the bytes are copied
    // first. If a getter failed and left null and 0, this gives an empty vector, and free accepts
    // null.
    Bytes take(uint8_t* data, uint32_t size)
    {
        Bytes b(data, data + size);
        std::free(data);
        return b;
    }
    Bytes scene(bool reduced = false)
    {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns Bytes.
        EXPECT_EQ(S_OK, memory->GetSceneData(&data, &size, reduced));
        return take(data, size);
    }
    Bytes morphTable()
    {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(S_OK, memory->GetMorphData(&data, &size));
        return take(data, size);
    }
    Bytes customPane()
    {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(S_OK, memory->GetCustomSceneData(&data, &size, IZQMemAPI::CUSTOM_SCENE_CHANNEL_STRIP));
        return take(data, size);
    }
    // Reads the zero-terminated name at the start of the image. The image must not be empty, since
    // the text is read straight from its first byte.
    static std::string tag(const Bytes& image) { return std::string(reinterpret_cast<const char*>(image.data())); }
};

TEST_F(ImageTest, SceneImageRoundTripTellsTheObserversAndCleansTheScene)
{
    // The image is taken with 90 and 2 in place. Both are then changed to 10 and 0, so reading 90
    // and 2 again proves that the load wrote them.
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 4, 90));
    ASSERT_EQ(S_OK, set(FxRevType, 0, 2));
    const Bytes image = scene();
    EXPECT_EQ("F_CurrentScene", tag(image));

    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 4, 10));
    ASSERT_EQ(S_OK, set(FxRevType, 0, 0));
    ASSERT_EQ(S_OK, set(PatchLineOut1Output, 0, 9));  // not part of a scene
    MemObserverRecorder& level = watch(ChSendMixBus1Level, 4);
    MemObserverRecorder& time = watch(FxRevTime, 0);
    // Cleared after the preparing writes, so a command found at the end could only come from
    // SetSceneData.
    log->clear();

    ASSERT_EQ(S_OK, memory->SetSceneData(image.data(), static_cast<uint32_t>(image.size()), IZQMemAPI::SEND_NONE));
    EXPECT_EQ(90u, get(ChSendMixBus1Level, 4));
    EXPECT_EQ(2u, get(FxRevType, 0));
    EXPECT_EQ(21u, get(FxRevTime, 0));
    EXPECT_EQ(9u, get(PatchLineOut1Output, 0));
    ASSERT_EQ(1u, level.count());
    EXPECT_EQ(90u, level.calls()[0].value);
    // Once for the time, once more for the room size its text depends on.
    ASSERT_EQ(2u, time.count());
    EXPECT_EQ(21u, time.calls()[1].value);
    // A full load counts as the new clean state, for which IsDirty answers 1.
    EXPECT_EQ(1, memory->IsDirty());
    EXPECT_TRUE(log->commands().empty());
}

TEST_F(ImageTest, SetSceneDataModesSendAndStore)
{
    const Bytes image = scene();
    struct Case {
        int mode;
        std::vector<Cmd::XJ_COMMAND> sent;
    };
    // Each case lists the commands expected, in order. A store has to follow the dump it refers
    // to. The bare 7 shows that a mode given only as a number is treated like SEND_ONLY.
    const Case cases[] = {
        {IZQMemAPI::SEND_NONE, {}},
        {IZQMemAPI::SEND_STORE, {Cmd::XJ_SCENE_DUMP, Cmd::XJ_STORE}},
        {IZQMemAPI::SEND_ONLY, {Cmd::XJ_SCENE_DUMP}},
        {7, {Cmd::XJ_SCENE_DUMP}},
    };
    for (const Case& c : cases) {
        log->clear();
        // Moves the level away from the image's 103 in each pass, for example to 12 for mode 7.
        // Without this, the later passes would find 103 already there and prove nothing about the
        // load.
        ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 5 + c.mode));
        ASSERT_EQ(S_OK, memory->SetSceneData(image.data(), static_cast<uint32_t>(image.size()),
                                             static_cast<IZQMemAPI::SEND>(c.mode)));
        const auto sent = log->commands();
        // ASSERT stops here on a wrong count, which keeps the indexing of both lists below in
        // range.
        ASSERT_EQ(c.sent.size(), sent.size()) << "mode " << c.mode;
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(c.sent[i], sent[i].cmd) << "mode " << c.mode;
        if (!sent.empty()) {
            // In each case that sends, the dump comes first and carries the same bytes that were
            // passed in.
            EXPECT_EQ(image, sent[0].data);
        }
        EXPECT_EQ(1, memory->IsDirty()) << "mode " << c.mode;
        EXPECT_EQ(103u, get(ChSendMixBus1Level, 0));
    }
}

TEST_F(ImageTest, RefusedImagesKeepWhatTheyStoredKnown)
{
    MemObserverRecorder& level = watch(ChSendMixBus1Level, 0);
    const Bytes image = scene();
    // Cut off at 40 bytes, the image is refused before the watched level is told of anything; the
    // count of 1 at the end of the test includes this attempt.
    const Bytes truncated(image.begin(), image.begin() + 40);
    EXPECT_EQ(E_FAIL, memory->SetSceneData(truncated.data(), static_cast<uint32_t>(truncated.size()),
                                           IZQMemAPI::SEND_NONE));
    EXPECT_EQ(E_POINTER, memory->SetSceneData(nullptr, 10, IZQMemAPI::SEND_STORE));
    EXPECT_TRUE(log->commands().empty());
    EXPECT_EQ(E_FAIL, memory->SetAllData(image.data(), static_cast<uint32_t>(image.size())));  // no "All" in it

    // One value stored, then a width the reader refuses.
    image_test::SceneImage bad;
    // Each item has two directory words, its id and a format word. The first item takes the byte
    // 90. The second has 3 in the low byte of its format word, matching the three bytes 1, 2, 3
    // that follow.
    bad.directory = {ChSendMixBus1Level, 0x0101, ChSendMixBus2Level, 0x0103};
    bad.data = {90, 1, 2, 3};
    const Bytes partial = bad.build();
    EXPECT_EQ(1, memory->IsDirty());
    EXPECT_EQ(E_FAIL, memory->SetSceneData(partial.data(), static_cast<uint32_t>(partial.size()),
                                           IZQMemAPI::SEND_NONE));
    // A refused load is not rolled back. The 90 stored before the bad item stays, its observer is
    // told once and the scene becomes dirty, so observers and IsDirty agree with the memory even
    // though the call returned E_FAIL.
    EXPECT_EQ(90u, get(ChSendMixBus1Level, 0));
    ASSERT_EQ(1u, level.count());
    EXPECT_EQ(90u, level.calls()[0].value);
    EXPECT_EQ(0, memory->IsDirty());
}

TEST_F(ImageTest, ReducedSceneLeavesOutTheMasterLevelsAndFirstBalance)
{
    const Bytes full = scene(false);
    const Bytes reduced = scene(true);
    // Five one-byte items: two directory words and one value byte each.
    EXPECT_EQ(full.size() - 5 * 5, reduced.size());

    // Both values are changed after the images were taken. The master level is absent from the
    // reduced image and keeps its 20, while the second balance is still in it and goes from 3 back
    // to 0.
    ASSERT_EQ(S_OK, set(MasterMixBus1Level, 0, 20));
    ASSERT_EQ(S_OK, set(MasterMixBus2Bal, 0, 3));
    ASSERT_EQ(S_OK, memory->SetSceneData(reduced.data(), static_cast<uint32_t>(reduced.size()), IZQMemAPI::SEND_NONE));
    EXPECT_EQ(20u, get(MasterMixBus1Level, 0));
    EXPECT_EQ(0u, get(MasterMixBus2Bal, 0));
}

TEST_F(ImageTest, CustomPaneAndMorphTableHoldTheirOwnLists)
{
    // Both images are taken before any value is set, so they hold the starting values, such as 0
    // for the effect send and 100 for the drive.
    const Bytes pane = customPane();
    EXPECT_EQ("F_CurrentScene", tag(pane));
    const Bytes morph = morphTable();
    EXPECT_EQ("F_MorphingTable", tag(morph));

    // The pane holds the channels' high-pass, patches and effect send, and
    // the strips; not the send levels.
    ASSERT_EQ(S_OK, set(ChSendFxBusLevel, 3, 60));
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 3, 60));
    ASSERT_EQ(S_OK, set(FxCompDrive, 1, 10));
    ASSERT_EQ(S_OK, memory->SetSceneData(pane.data(), static_cast<uint32_t>(pane.size()), IZQMemAPI::SEND_NONE));
    EXPECT_EQ(0u, get(ChSendFxBusLevel, 3));
    EXPECT_EQ(60u, get(ChSendMixBus1Level, 3));
    EXPECT_EQ(100u, get(FxCompDrive, 1));

    // A morph table is no scene.
    EXPECT_EQ(E_FAIL, memory->SetSceneData(morph.data(), static_cast<uint32_t>(morph.size()), IZQMemAPI::SEND_NONE));
    // The size pointer is valid in both calls, so the missing data pointer alone accounts for
    // E_POINTER.
    uint32_t size = 1;
    EXPECT_EQ(E_POINTER, memory->GetMorphData(nullptr, &size));
    EXPECT_EQ(E_POINTER, memory->GetSceneData(nullptr, &size, false));
}

TEST_F(ImageTest, AllDataRecallsSystemSettingsWithoutSending)
{
    // A second, separate parameter memory plays the device. The values written to it can reach the
    // memory under test only through the image built from it.
    std::unique_ptr<ParamMemory> device = ParamMemory::make();
    ASSERT_TRUE(device);
    device->write(SMD_FLAG_CLIP, SMD_MODE_ALL, 0, 40, SysLineOut1Level, 0);
    device->write(SMD_FLAG_CLIP, SMD_MODE_ALL, 0, 7, PatchLineOut2Output, 0);
    device->write(SMD_FLAG_CLIP, SMD_MODE_ALL, 0, 1, HaP48VOnf, 3);
    CsmdFile file(device->core());
    uint32_t size = 0;
    // The size is asked for first, with the same version, item table and channel range as the call
    // that fills the buffer. If the two calls differed, the buffer might not fit the data. Both
    // return 0 on success.
    ASSERT_EQ(0, file.GetCnvFileDataSize(&size, SMD_DATA_VERSION, fileItemMemoryTbl_AllData, SMD_ALL_CH));
    Bytes all(size, 0);
    ASSERT_EQ(0, file.GetCnvFileData(all.data(), size, kDataNameAll, 0, SMD_DATA_VERSION, fileItemMemoryTbl_AllData,
                                     SMD_ALL_CH));

    MemObserverRecorder& phantom = watch(HaP48VOnf, 3);
    // The level is moved to 1 here but never written in the device memory, so the 103 read later
    // is the device's starting value brought in by the image.
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 1));
    ASSERT_EQ(S_OK, memory->SetAllData(all.data(), size));
    EXPECT_EQ(40u, get(SysLineOut1Level, 0));
    EXPECT_EQ(7u, get(PatchLineOut2Output, 0));
    EXPECT_EQ(103u, get(ChSendMixBus1Level, 0));
    EXPECT_EQ(1u, get(HaP48VOnf, 3));
    // The phantom power switch is told once, although nothing is sent to the device.
    EXPECT_EQ(1u, phantom.count());
    EXPECT_EQ(1, memory->IsDirty());
    EXPECT_TRUE(log->commands().empty());
    EXPECT_EQ(E_POINTER, memory->SetAllData(nullptr, size));
}

// Spot data for strip 1 as a channel-strip editor hands it over: name,
// id, the nine morph points, and the end record.
std::vector<T_SMD_PRMINFO> spotRecords(uint16_t strip, const char* name, uint32_t endValue)
{
    // Each record is {id, element, value, channel}; the list is read up to its end record, so it
    // carries no separate length.
    std::vector<T_SMD_PRMINFO> list;
    // All the name elements are written, with zeros after the text, so no letters of a longer
    // earlier name remain. A name longer than SMD_MORPH_NAME_LEN is cut.
    for (uint16_t e = 0; e < SMD_MORPH_NAME_LEN; ++e) {
        const uint32_t c = e < std::strlen(name) ? static_cast<uint8_t>(name[e]) : 0;
        list.push_back({MorphSystemName, e, c, strip});
    }
    for (uint16_t e = 0; e < 4; ++e)
        list.push_back({MorphSystemId, e, static_cast<uint32_t>('7'), strip});
    for (uint16_t p = 0; p < SMD_MORPH_POINT_NUM; ++p)
        for (int k = 0; k < SMD_MORPH_PRM_NUM; ++k) {
            const uint16_t id = smdMorphPointItemTbl[k];
            // Every point: attack 100 + point, the rest their minimum.
            const uint32_t v = id == MorphCompAttack ? 100u + p : smd_GetItem(id)->min.ULNG;
            // The points of all strips share one channel index, strip times nine plus point. Point
            // 0 of strip 1 is 9 and its point 8 is 17.
            list.push_back({id, 0, v, static_cast<uint16_t>(strip * SMD_MORPH_POINT_NUM + p)});
        }
    // The end record's value picks what SetMorphData does after storing: with 0 the strip is
    // recomputed from its morph value, with 1 the points are only stored.
    list.push_back({SMD_PRMINFO_END, 0, endValue, 0});
    return list;
}

TEST_F(ImageTest, MorphRecordsRecomputeTheStripAndSendTheTable)
{
    MemObserverRecorder& name = watch(MorphSystemName, 1);
    MemObserverRecorder& attack = watch(FxCompAttack, 1);
    // The morph value is set before the records arrive, so the strip has a position to be
    // recomputed at. The log and the attack recorder are then cleared to leave out whatever this
    // write caused.
    ASSERT_EQ(S_OK, set(FxMorphValue, 1, 15));
    log->clear();
    attack.clear();

    const auto list = spotRecords(1, "Warm Vox", 0);
    ASSERT_EQ(S_OK, memory->SetMorphData(list.data()));
    const auto sent = log->commands();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(Cmd::XJ_MORPH_DUMP, sent[0].cmd);
    // The table is read back after the call, so this compares the dump with what the memory now
    // holds, new points included.
    EXPECT_EQ(morphTable(), sent[0].data);
    EXPECT_EQ(Cmd::XJ_SET_PRM, sent[1].cmd);
    // After the table, the unchanged morph value 15 is sent again with the force flag, following
    // the recomputation of the strip.
    EXPECT_EQ(FxMorphValue, sent[1].record.prmId);
    EXPECT_EQ(1, sent[1].record.channel);
    EXPECT_EQ(15u, sent[1].record.value);
    EXPECT_EQ(kMemFlagForce, sent[1].record.flags);

    // Point 1 was given attack 100 + 1, and at 15 the result is exactly that point's value.
    EXPECT_EQ(101u, get(FxCompAttack, 1));  // point 1 at morph value 15
    ASSERT_EQ(1u, attack.count());
    EXPECT_EQ(101u, attack.calls()[0].value);
    ASSERT_FALSE(name.calls().empty());
    EXPECT_EQ(u"Warm Vox", name.calls().back().text);
    EXPECT_EQ(0, memory->IsDirty());
}

TEST_F(ImageTest, MorphRecordsWithAFlaggedEndOnlyStoreThePoints)
{
    // Index 9 is point 0 of strip 1, as 1 * 9 + 0, so the attack expected there is 100 + 0.
    MemObserverRecorder& point = watch(MorphCompAttack, 9);
    const uint32_t before = get(FxCompAttack, 1);
    const auto list = spotRecords(1, "Flat", 1);
    ASSERT_EQ(S_OK, memory->SetMorphData(list.data()));
    EXPECT_EQ(before, get(FxCompAttack, 1));
    EXPECT_EQ(100u, get(MorphCompAttack, 9));
    EXPECT_EQ(1u, point.count());
    // Only the table is sent here. The morph value does not follow it, because the strip's own
    // parameters were left as they were.
    ASSERT_EQ(1u, log->commands().size());
    EXPECT_EQ(Cmd::XJ_MORPH_DUMP, log->commands()[0].cmd);
    EXPECT_EQ(0, memory->IsDirty());

    // The casts name the overload meant: the record list answers null with E_POINTER, the byte
    // image with E_NOTIMPL.
    EXPECT_EQ(E_POINTER, memory->SetMorphData(static_cast<const T_SMD_PRMINFO*>(nullptr)));
    EXPECT_EQ(E_NOTIMPL, memory->SetMorphData(static_cast<const uint8_t*>(nullptr), 0, false));
}

}  // namespace
