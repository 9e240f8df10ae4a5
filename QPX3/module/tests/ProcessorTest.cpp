// The framework processor: blocks, MIDI, buses, offline flag and state.
#include "SpyFactory.h"
#include "StereoBlock.h"

#include "module/YQpx3EffectWrapper.h"

#include "HostApplication.h"
#include "MemoryStream.h"
#include "ParameterChanges.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace moduletest;

namespace {

// Each test drives a real YQpx3EffectWrapper with a SpyEffect behind it and reads the outcome from
// the spy's records. SetUp installs the spy factory before the wrapper is made and initialized, so
// that the wrapper's effect comes from it. Tests then send blocks through run() or call the
// processor directly. TearDown goes the other way: the processor ends first, then the factory's
// last reference is dropped, and the host object goes last.
class ProcessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = installSpyFactory();
        host = new qpx3host::HostApplication;
        processor = new YQpx3EffectWrapper;
        ASSERT_EQ(resultOk, processor->initialize(static_cast<IHostApplication*>(host)));
        // The factory notes the effect it made during set-up; the fixture only borrows this
        // pointer and never deletes it.
        effect = factory->lastEffect;
        ASSERT_NE(nullptr, effect);
        ProcessSetup setup{kRealtime, kSample32, 512, 48000.};
        processor->setupProcessing(setup);
    }
    void TearDown() override
    {
        processor->terminate();
        processor->release();
        factory->Release();  // the installer's reference
        // The global is cleared only with the last reference, so a wrapper that kept one would
        // show up here.
        EXPECT_EQ(nullptr, YQrpFactory::sQrpFactory);
        host->release();
    }

    // One block of silence with the given changes in and out.
    ResultCode run(int32 samples, int32 mode, qpx3host::ParameterChanges* in, qpx3host::ParameterChanges* out)
    {
        return processStereoSilence(processor, samples, mode, in, out);
    }

    SpyFactory* factory = nullptr;
    qpx3host::HostApplication* host = nullptr;
    YQpx3EffectWrapper* processor = nullptr;
    SpyEffect* effect = nullptr;
};

TEST_F(ProcessorTest, ZeroSampleBlockWritesMetersWithoutTheEffect)
{
    auto* out = new qpx3host::ParameterChanges;
    EXPECT_EQ(resultOk, run(0, kRealtime, nullptr, out));
    EXPECT_EQ(0, effect->processCalls);
    const auto values = out->lastValues();
    // This stops the test before the loop below could index past the end.
    ASSERT_EQ(size_t(TheEffectBuild().identity.numVuChannels.get()), values.size());
    // Meter ids are consecutive: channel 0 has the base id, channel 1 the base plus 1.
    for (long i = 0; i < TheEffectBuild().identity.numVuChannels.get(); ++i)
        EXPECT_EQ(kQpx3MeterIdBase + uint32(i), values[size_t(i)].first);
    EXPECT_EQ(resultOk, run(64, kRealtime, nullptr, out));
    // A count of 1 after both blocks confirms that only the 64-sample one reached the effect.
    EXPECT_EQ(1, effect->processCalls);
    out->release();
}

TEST_F(ProcessorTest, MidiIdsBecomeEvents)
{
    struct Case {
        const char* why;
        ParamID id;
        double value;
        bool event;
        MidiCall expected;
    };
    // Controller ids are 0x20000000 plus the controller number. Values are cut, not rounded: 0.5
    // of 127 is 63.5 and gives 63. Pitch bend has 14 bits: 0.5 of 16383 gives 8191, sent as low
    // seven bits 0x7F and high seven bits 0x3F.
    const Case cases[] = {
        {"controller 7 at 1.0", 0x20000007, 1.0, true, {0xB0, 7, 127, 5}},
        {"controller 127 at 0.5 truncates", 0x2000007F, 0.5, true, {0xB0, 127, 63, 5}},
        {"0x20000080 is ignored", 0x20000080, 1.0, false, {}},
        {"pitch bend 0.5", 0x20000081, 0.5, true, {0xE0, 0x7F, 0x3F, 5}},
        {"beyond the table is ignored", 0x20000082, 1.0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // All cases share one effect, so events from the case before must go first.
        effect->midi.clear();
        auto* in = new qpx3host::ParameterChanges;
        int32 index = 0;
        // The point's offset of 5 is what must come back as the event's frame.
        in->addParameterData(c.id, index)->addPoint(5, c.value, index);
        run(16, kRealtime, in, nullptr);
        in->release();
        ASSERT_EQ(c.event ? 1u : 0u, effect->midi.size());
        if (c.event) {
            EXPECT_EQ(c.expected.status, effect->midi[0].status);
            EXPECT_EQ(c.expected.data1, effect->midi[0].data1);
            EXPECT_EQ(c.expected.data2, effect->midi[0].data2);
            EXPECT_EQ(c.expected.frame, effect->midi[0].frame);
        }
    }
}

TEST_F(ProcessorTest, BypassPointReachesTheEffect)
{
    auto* in = new qpx3host::ParameterChanges;
    int32 index = 0;
    // Parameter 2 is the entry kSpyDefines flags as bypass. Both the storage and the point say on.
    effect->GetParameterStorage()->SetNormalizedValue(2, 1.f);
    in->addParameterData(2, index)->addPoint(0, 1.0, index);
    run(16, kRealtime, in, nullptr);
    in->release();
    // Only the last call is checked, so repeated calls are allowed, but back() needs at least one.
    ASSERT_FALSE(effect->bypassCalls.empty());
    EXPECT_TRUE(effect->bypassCalls.back());
    EXPECT_TRUE(processor->GetBypassState());
}

TEST_F(ProcessorTest, StereoBuildTakesOnlyStereo)
{
    // The answers below hold only for a build whose monoStereo is 1.
    ASSERT_EQ(1, TheEffectBuild().identity.monoStereo.get());
    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    EXPECT_EQ(resultOk, processor->setBusArrangements(&stereo, 1, &stereo, 1));
    EXPECT_EQ(resultFalse, processor->setBusArrangements(&mono, 1, &mono, 1));
    EXPECT_EQ(resultFalse, processor->setBusArrangements(&stereo, 1, &mono, 1));
}

TEST_F(ProcessorTest, OfflineFlagLastsOneBlockBeyondOffline)
{
    // The modes sent are offline, realtime, realtime; the effect must see offline, offline,
    // realtime.
    run(8, kOffline, nullptr, nullptr);
    EXPECT_EQ(kQRP_ProcessMode_Offline, effect->lastMode);
    run(8, kRealtime, nullptr, nullptr);
    EXPECT_EQ(kQRP_ProcessMode_Offline, effect->lastMode) << "the first realtime block still runs offline";
    run(8, kRealtime, nullptr, nullptr);
    EXPECT_EQ(kQRP_ProcessMode_Realtime, effect->lastMode);
}

TEST_F(ProcessorTest, StateRoundTripWithBigEndianFloatsAndChunk)
{
    YParameterStorageBase* storage = effect->GetParameterStorage();
    storage->SetNormalizedValue(0, 0.25f);
    storage->SetNormalizedValue(1, 1.0f);
    auto* stream = new qpx3host::MemoryStream;
    ASSERT_EQ(resultOk, processor->getState(stream));
    const std::vector<char>& b = stream->bytes();
    // Twenty bytes: the four-character tag, three floats with the high byte first (0.25 is
    // 3E800000, 1.0 is 3F800000, the untouched bypass is 0), then the four bytes
    // SpyEffect::GetChunk writes.
    const unsigned char expected[] = {'2', '6', '2', '0', 0x3E, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0,
                                      'C', 'H', 'N', 'K'};
    ASSERT_EQ(sizeof expected, b.size());
    EXPECT_EQ(0, std::memcmp(expected, b.data(), b.size()));

    // Changing the value first proves that the 0.25 read later came from the stream. The seek is
    // needed because getState left the position at the end.
    storage->SetNormalizedValue(0, 0.f);
    stream->seek(0, IBStream::kIBSeekSet);
    ASSERT_EQ(resultOk, processor->setState(stream));
    EXPECT_FLOAT_EQ(0.25f, storage->GetNormalizedValue(0));
    EXPECT_EQ(1, effect->setChunkCalls);
    // The spy asks for 16 bytes, but only four are left after the tag and floats.
    EXPECT_EQ(4, effect->chunkBytes);
    stream->release();
}

TEST_F(ProcessorTest, TagOnlyStreamStillCallsSetChunk)
{
    YParameterStorageBase* storage = effect->GetParameterStorage();
    storage->SetNormalizedValue(0, 0.5f);
    auto* stream = new qpx3host::MemoryStream(std::vector<char>{'2', '6', '2', '0'});
    EXPECT_EQ(resultOk, processor->setState(stream));
    // With no floats to read, the parameter keeps its value.
    EXPECT_FLOAT_EQ(0.5f, storage->GetNormalizedValue(0));
    EXPECT_EQ(1, effect->setChunkCalls);
    // chunkBytes starts at -1, so 0 means SetChunk did read and found nothing.
    EXPECT_EQ(0, effect->chunkBytes);
    stream->release();

    auto* empty = new qpx3host::MemoryStream;
    EXPECT_NE(resultOk, processor->setState(empty)) << "no tag";
    empty->release();
}

} // namespace
