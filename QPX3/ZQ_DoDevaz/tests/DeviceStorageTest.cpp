// The channel-strip storage on the staged parameter-memory library: meter
// map, spot data to the memory, copying a strip, device texts as numbers,
// and the state chunk's writes.
#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "DeviceSession.h"
#include "ItemTable.h"
#include "RecordingMemAPI.h"
#include "SpotFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a strip storage against a staged parameter memory and checks both sides of the exchange.
// SetUp defines the parameters and creates the storage; a test then binds a memory and a channel
// with SetMemAPI, acts through the storage and reads the result straight from the memory. Where
// the order or kind of access matters, a RecordingMemAPI is put in between and its call log is
// examined. Bindings are plain pointers, so a test that binds a local recorder unbinds it before
// the recorder goes out of scope.
class DeviceStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // memory that failed to load.
        ASSERT_TRUE(mem.ok()) << "staged MemAPI_ZQ640.bundle not usable";
        QRP_ParameterDefine defines[kDD_NumParams];
        ChannelStripParameterDefines(defines);
        storage.Create(defines, ProgramDefault, 1, kDD_NumParams);
    }
    void TearDown() override
    {
        // Tests may leave the fixture's own memory bound; it is let go here, while both objects
        // still exist.
        storage.SetMemAPI(nullptr, 0, false);
        storage.SetTempMemAPI(nullptr);
    }
    SpotFolder folder{false};
    devsim::StagedMemory mem;
    YChannel_StripStorage storage;
};

}  // namespace

TEST_F(DeviceStorage, MeterMapByChannel)
{
    // Gain reduction sits at 64 + 2 * channel. The level meters are shared by a channel pair: left
    // is 80 + 4 * (channel / 2) and right is left + 2, so channels 2 and 3 both give 84 and 86.
    // Channel 8 is past the last one and yields 0xFFFF throughout.
    const struct {
        uint16_t channel, gr, left, right;
    } kCases[] = {
        {0, 64, 80, 82}, {1, 66, 80, 82}, {2, 68, 84, 86}, {3, 70, 84, 86}, {7, 78, 92, 94}, {8, 0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const auto& c : kCases) {
        storage.SetMemAPI(mem.memory, c.channel, false);
        EXPECT_EQ(c.gr, storage.MeterQRPIndexToM7QIndex(0)) << c.channel;
        EXPECT_EQ(c.left, storage.MeterQRPIndexToM7QIndex(1)) << c.channel;
        EXPECT_EQ(c.right, storage.MeterQRPIndexToM7QIndex(2)) << c.channel;
        EXPECT_EQ(0xFFFF, storage.MeterQRPIndexToM7QIndex(3));
    }
    // The loop leaves channel 8 bound, so the meter list and the parameter maps are shown not to
    // need a valid channel.
    EXPECT_EQ(3u, storage.ConstGetMeterParameterList().size());
    EXPECT_EQ(1, storage.GetType());
    EXPECT_EQ(FxMorphValue, storage.QRPIndexToM7QIndex(kDD_Morph));
    EXPECT_EQ(kDD_Bypass, storage.M7QIndexToQRPIndex(kM7Q_BypassDeviceId));
}

TEST_F(DeviceStorage, SendMorphDataFillsTheMemoryForTheChannel)
{
    // A well-formed block without a bound memory gets its own result code, which callers can tell
    // from a refused block.
    EXPECT_EQ(kSendMorph_NoMemory, storage.SendMorphData("x", SpotFolder::block(1).data(), 512));
    RecordingMemAPI rec(mem.memory);
    storage.SetMemAPI(&rec, 2, false);

    auto b = SpotFolder::block(-50);
    EXPECT_EQ(kSendMorph_BadSize, storage.SendMorphData("x", b.data(), 511));
    EXPECT_TRUE(rec.lastMorphList.empty()) << "nothing reaches the memory";
    std::memcpy(b.data(), "FBLX", 4);
    EXPECT_EQ(kSendMorph_BadMagic, storage.SendMorphData("x", b.data(), 512));

    const unsigned char id[4] = {0x11, 0x22, 0x33, 0x44};
    b = SpotFolder::block(100, id);
    ASSERT_EQ(kSendMorph_OK, storage.SendMorphData("Bright Vocal", b.data(), 512));
    // The count fits 256 name characters, 9 * 17 = 153 spot values, 4 id bytes and the end entry:
    // 256 + 153 + 4 + 1 = 414.
    ASSERT_EQ(414u, rec.lastMorphList.size());
    EXPECT_EQ(SMD_PRMINFO_END, rec.lastMorphList.back().prmId);

    char name[256];
    // Filling the buffer first means the terminator has to come from the getter.
    std::memset(name, 'z', sizeof name);
    storage.GetMorphDataName(name);
    EXPECT_STREQ("Bright Vocal", name);
    unsigned char got[4] = {};
    storage.GetMorphUniqueID(got);
    EXPECT_EQ(0, std::memcmp(id, got, 4));
    // A channel's nine spots lie side by side at 9 * channel + spot, so channel 2 uses 18 to 26.
    // The first, middle and last are read back. Release is the second entry of a spot, hence the +
    // 1: spot 4 holds 100 + 40 + 1 = 141.
    for (uint16_t spot : {0, 4, 8}) {
        uint32_t v = 0;
        ASSERT_EQ(S_OK, mem.memory->GetPrm(MorphCompRelease, uint16_t(2 * 9 + spot), &v, 0));
        EXPECT_EQ(uint32_t(100 + 10 * spot + 1), v) << spot;
    }
    // The name is cut to 255 characters, which with the terminator just fills the 256-byte buffer.
    std::string longName(300, 'L');
    ASSERT_EQ(kSendMorph_OK, storage.SendMorphData(longName.c_str(), b.data(), 512));
    storage.GetMorphDataName(name);
    EXPECT_EQ(255u, std::strlen(name));
    // The recorder is a local and is gone before TearDown runs, so the storage has to drop it
    // here.
    storage.SetMemAPI(nullptr, 0, false);
}

TEST_F(DeviceStorage, CopyMemAPIOrderSourceAndFailedReads)
{
    devsim::StagedMemory target;
    ASSERT_TRUE(target.ok());
    RecordingMemAPI from(mem.memory);
    RecordingMemAPI to(target.memory);
    ASSERT_EQ(S_OK, mem.memory->SetPrm(FxCompRatio, 1, 33, 0, 0, false));
    ASSERT_EQ(S_OK, mem.memory->SetPrm(FxCompRelease, 1, 44, 0, 0, false));

    // Source and target agree in both memory and channel. The log stays empty, so the copy returns
    // before its first read.
    storage.CopyMemAPI(&from, 1, &from, 1, true);
    EXPECT_TRUE(from.calls.empty()) << "a memory onto itself copies nothing";

    // With release unreadable, the copy has to skip that one parameter and still carry on with
    // those after it.
    from.failingReads = {FxCompRelease};
    storage.CopyMemAPI(&from, 1, &to, 6, false);
    std::vector<uint16_t> order;
    for (const auto& c : to.calls) {
        ASSERT_EQ('s', c.kind);
        // Runs of one id collapse to a single entry: 256 name characters or nine spots become one
        // step, and what remains is the order of the ids.
        if (order.empty() || order.back() != c.id)
            order.push_back(c.id);
    }
    std::vector<uint16_t> expected = {MorphSystemName};
    for (uint16_t id = MorphCompAttack; id <= MorphEqPeqGain; ++id)
        expected.push_back(id);
    // The morph value goes out ahead of the other strip parameters, so the loop below leaves it
    // out of its place in the id range.
    expected.push_back(FxMorphValue);
    for (uint16_t id = FxCompBypass; id <= FxEqPeqGain; ++id) {
        if (id != FxMorphValue && id != FxCompRelease)
            expected.push_back(id);
    }
    EXPECT_EQ(expected, order) << "the failed read writes nothing";
    // Name 256, spots 17 * 9 = 153, morph 1, compressor 11 less the unreadable release, equalizer
    // 9: 429 writes.
    EXPECT_EQ(256 + 17 * 9 + 1 + 11 - 1 + 9, int(to.calls.size()));
    for (const auto& c : to.calls) {
        // Spot values for strip 6 start at channel 54, while the name and the strip parameters use
        // the strip number itself.
        if (c.id >= MorphCompAttack && c.id <= MorphEqPeqGain)
            EXPECT_GE(c.channel, 6 * 9);
        else
            EXPECT_EQ(6, c.channel);
    }
    EXPECT_EQ(33u, target.get(FxCompRatio, 6));
    for (const auto& c : from.calls)
        EXPECT_EQ('g', c.kind) << "port closed: the direct read";

    // The first copy's reads must go, or front() would show one of them instead of the first read
    // of the second copy.
    from.calls.clear();
    from.failingReads.clear();
    // 0 is S_OK, so the recorder reports an open port whatever the real memory says.
    from.portOpen = 0;
    storage.CopyMemAPI(&from, 1, &to, 6, true);
    ASSERT_FALSE(from.calls.empty());
    EXPECT_EQ('c', from.calls.front().kind) << "port open and cache asked for";
}

TEST_F(DeviceStorage, BindingCopiesTheStripAndTheTemporaryMemorySetsTheLink)
{
    devsim::StagedMemory temp;
    ASSERT_TRUE(temp.ok());
    // The link starts at 0, so the 1 read after binding can only come from SetTempMemAPI.
    ASSERT_EQ(S_OK, temp.memory->SetPrm(FxStereoLinkOnf, 0, 0, 0, 0, false));
    ASSERT_EQ(S_OK, temp.memory->SetPrm(FxEqMidGain, 0, 250, 0, 0, false));
    storage.SetTempMemAPI(temp.memory);
    EXPECT_EQ(1u, temp.get(FxStereoLinkOnf, 0)) << "stereo build links the pair";
    EXPECT_FLOAT_EQ(250.0f, storage.GetYLibValue(kDD_MidGain));
    // No copy is asked for here: binding a real memory carries the strip over from the temporary
    // one, channel 0 to channel 3.
    storage.SetMemAPI(mem.memory, 3, false);
    EXPECT_EQ(250u, mem.get(FxEqMidGain, 3)) << "the strip travels to the new memory and channel";
    storage.SetMemAPI(nullptr, 0, false);
}

TEST_F(DeviceStorage, DeviceTextsBecomeRealValues)
{
    // Conversion goes through the memory's own texts; with none bound, the number comes back as it
    // went in.
    EXPECT_EQ(112.0, storage.MemApiValueToRealValue(kDD_HighFreq, 112)) << "no memory: the raw value";
    storage.SetMemAPI(mem.memory, 0, false);
    EXPECT_EQ(3000.0, storage.MemApiValueToRealValue(kDD_Ratio, 120)) << "the infinite ratio";
    EXPECT_EQ(10000.0, storage.MemApiValueToRealValue(kDD_HighFreq, 112));
    EXPECT_EQ(1000.0, storage.MemApiValueToRealValue(kDD_MidFreq, 72));
    EXPECT_EQ(500.0, storage.MemApiValueToRealValue(kDD_SideChainFreq, 60));
    EXPECT_NEAR(-18.0, storage.MemApiValueToRealValue(kDD_LowGain, 0), 1e-9);
}

TEST_F(DeviceStorage, StateChunkSendsItsTablesAndWritesTheMorphFirst)
{
    // The deleter disposes before it deletes, and does so on an early return from a failed ASSERT
    // too.
    std::unique_ptr<YChannel_StripEffect, void (*)(YChannel_StripEffect*)> effect(
        CreateChannelStripEffect(nullptr), [](YChannel_StripEffect* e) {
            e->DoDispose();
            delete e;
        });
    auto* s = effect->GetChannelStripStorage();
    RecordingMemAPI rec(mem.memory);
    s->SetMemAPI(&rec, 5, false);

    effect->SetTableName("My Spots");
    std::vector<unsigned char> bytes(1024);
    YMemoryStream out(bytes.data(), 1024, 0);
    effect->GetChunk(out);
    // The buffer shrinks to the length written, so that reading the chunk back meets no unused
    // tail.
    bytes.resize(size_t(out.GetLength()));

    // Binding may log calls of its own; after this the log belongs to SetChunk.
    rec.calls.clear();
    YMemoryStream in(bytes.data(), long(bytes.size()), long(bytes.size()));
    effect->SetChunk(in);
    ASSERT_EQ(414u, rec.lastMorphList.size()) << "the tables go to the memory under the chunk's name";
    // The list opens with the table name, one character per entry: 'M' of "My Spots".
    EXPECT_EQ(uint32_t('M'), rec.lastMorphList[0].value);
    std::vector<uint16_t> writes;
    for (const auto& c : rec.calls) {
        if (c.kind == 's' && c.channel == 5 && c.id >= FxCompBypass && c.id <= FxEqPeqGain)
            writes.push_back(c.id);
    }
    // Morph plus 20 parameters make 21 writes. The writes before them are ignored, and std::min
    // keeps the start inside the vector when there are fewer.
    const std::vector<uint16_t> tail(writes.end() - std::min<long>(21, long(writes.size())), writes.end());
    const std::vector<uint16_t> expected = {FxMorphValue, FxCompDrive,  FxCompAttack, FxCompRelease, FxCompRatio,
                                            FxCompKnee,   FxCompThreshOfst, FxCompMakeupOfst, FxCompScFreq,
                                            FxCompScGain, FxCompScQual, FxEqHsvFreq,  FxEqHsvGain,  FxEqMidFreq,
                                            FxEqMidGain,  FxEqMidQual,  FxEqLsvFreq,  FxEqLsvGain,  FxEqPeqGain,
                                            FxEqBypass,   FxCompBypass};
    EXPECT_EQ(expected, tail) << "morph first, then parameters 0..19 in index order";
    // This storage belongs to the effect, which TearDown does not touch. The recorder is destroyed
    // before the effect, so it is unbound first.
    s->SetMemAPI(nullptr, 0, false);
}

TEST_F(DeviceStorage, TheMemorysSpotDataNameFindsItsFile)
{
    SpotFolder files;
    const unsigned char id[4] = {5, 6, 7, 8};
    const auto block = SpotFolder::block(120, id);
    files.write("Bright Vocal.zbd", block);
    // Same id and same values under a longer name: just the full name tells this file from the
    // wanted one.
    files.write("Bright Vocal 2.zbd", SpotFolder::block(120, id));
    YChannel_StripStorage s;
    FBLD_Manager* m = s.GetFBLDManager();
    EXPECT_EQ(nullptr, m->ChangeSelectData()) << "no memory";
    s.SetMemAPI(mem.memory, 4, false);
    // Sending puts the name and id into the memory; ChangeSelectData reads them back from there
    // and looks for the matching file.
    ASSERT_EQ(kSendMorph_OK, m->SendMorphData("Bright Vocal", block.data(), 512));
    FBLD_Data* found = m->ChangeSelectData();
    ASSERT_NE(nullptr, found);
    EXPECT_STREQ("Bright Vocal", found->GetName());
    EXPECT_EQ(nullptr, m->GetSelectData()) << "the caller selects";
    s.SetMemAPI(nullptr, 0, false);
}
