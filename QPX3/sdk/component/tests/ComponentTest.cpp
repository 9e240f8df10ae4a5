// The processor bases: buses, bus queries, arrangements, the process setup
// and the interfaces a processor answers.
#include "ComponentTestUtil.h"

#include "sdk/component/audioeffect.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace comptest;

namespace {

// A processor with one stereo in, one stereo out, a mono side chain and a
// MIDI input, as a module processor sets itself up.
class Effect : public AudioEffect {
public:
    // Indexes count per type and direction in the order of these calls: the side chain is audio
    // input 1 although an output was added between the two inputs. The tests below rely on this
    // order.
    Effect()
    {
        addAudioInput(w(u"Stereo In"), SpeakerArr::kStereo);
        addAudioOutput(w(u"Stereo Out"), SpeakerArr::kStereo);
        // The flags of 0 leave out kDefaultActive, which the stereo input gets without asking.
        addAudioInput(w(u"SideChain In"), SpeakerArr::kMono, kAux, 0);
        addEventInput(w(u"Midi In"), 1);
    }
};

class EffectTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so changes to the buses do not carry over.
    // This release drops the creation reference; a test that takes further references must give
    // them back itself.
    void TearDown() override { effect->release(); }
    Effect* effect = new Effect;
};

std::u16string busName(const BusInfo& info)
{
    return u16(info.name);
}

} // namespace

// A type other than audio or event, such as 2 or -1, counts as having no buses instead of failing.
TEST_F(EffectTest, BusCountsPerTypeAndDirection)
{
    struct Case {
        int32 type, dir, count;
    } cases[] = {
        {kAudio, kInput, 2}, {kAudio, kOutput, 1}, {kEvent, kInput, 1},
        {kEvent, kOutput, 0}, {2, kInput, 0},      {-1, kOutput, 0},
        {kAudio, 7, 1},  // any direction but 0 is output
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, effect->getBusCount(c.type, c.dir)) << c.type << "/" << c.dir;
}

TEST_F(EffectTest, BusInfoReportsChannelsNameAndTheAskedTypeAndDirection)
{
    BusInfo info{};
    ASSERT_EQ(resultOk, effect->getBusInfo(kAudio, kInput, 0, info));
    EXPECT_EQ(2, info.channelCount);
    EXPECT_EQ(u"Stereo In", busName(info));
    EXPECT_EQ(kMain, info.busType);
    EXPECT_EQ(uint32(kDefaultActive), info.flags);

    ASSERT_EQ(resultOk, effect->getBusInfo(kAudio, kInput, 1, info));
    EXPECT_EQ(1, info.channelCount);  // 0x80000: one speaker
    EXPECT_EQ(kAux, info.busType);

    effect->addEventOutput(w(u"Midi Out"), 16);
    // Cleared because info still holds the side chain's values, which could otherwise pass for an
    // answer to the next query.
    std::memset(&info, 0, sizeof(info));
    // Direction 5 finds the output bus, and the record returns the 5 as asked rather than kOutput.
    // The 16 channels are the number given to addEventOutput, not a count of speakers.
    ASSERT_EQ(resultOk, effect->getBusInfo(kEvent, 5, 0, info));
    EXPECT_EQ(kEvent, info.mediaType);
    EXPECT_EQ(5, info.direction);
    EXPECT_EQ(16, info.channelCount);
}

TEST_F(EffectTest, BusInfoOfMissingBusesLeavesTheRecordUntouched)
{
    BusInfo info{};
    // The marker 77 would be overwritten by a query that cleared or filled the record before
    // finding the bus. The indexes tried lie on both sides of the only valid one, 0.
    info.channelCount = 77;
    EXPECT_EQ(resultFalse, effect->getBusInfo(kAudio, kOutput, 1, info));
    EXPECT_EQ(resultFalse, effect->getBusInfo(kAudio, kOutput, -1, info));
    EXPECT_EQ(resultFalse, effect->getBusInfo(2, kInput, 0, info));
    EXPECT_EQ(77, info.channelCount);
}

TEST_F(EffectTest, LongBusNamesAreCutTo127Characters)
{
    std::u16string name(200, u'n');
    effect->addAudioOutput(w(name.c_str()), SpeakerArr::kStereo);
    BusInfo info{};
    // Index 1, because the fixture's own output already has index 0. Of the 200 characters 127
    // arrive, and the query still succeeds.
    ASSERT_EQ(resultOk, effect->getBusInfo(kAudio, kOutput, 1, info));
    EXPECT_EQ(std::u16string(127, u'n'), busName(info));
}

TEST_F(EffectTest, ActivateBusOnlyStoresTheFlag)
{
    // kDefaultActive is only a hint in the bus info: this bus reports it, yet stays inactive until
    // activateBus is called.
    EXPECT_FALSE(effect->getAudioInput(0)->isActive());
    EXPECT_EQ(resultOk, effect->activateBus(kAudio, kInput, 0, true));
    EXPECT_TRUE(effect->getAudioInput(0)->isActive());
    // Two audio inputs make index 2 the first invalid one; an unknown type such as 3 fails the
    // same way.
    EXPECT_EQ(resultFalse, effect->activateBus(kAudio, kInput, 2, true));
    EXPECT_EQ(resultFalse, effect->activateBus(3, kInput, 0, true));
}

// Access outside the list gives null, at -1 as well as one past the end, so callers can test the
// pointer instead of asking for the count first.
TEST_F(EffectTest, TypedBusAccessOnlyAnswersBusesOfThatKind)
{
    EXPECT_NE(nullptr, effect->getAudioInput(1));
    EXPECT_EQ(nullptr, effect->getAudioInput(2));
    EXPECT_EQ(nullptr, effect->getAudioInput(-1));
    EXPECT_NE(nullptr, effect->getEventInput(0));
    EXPECT_EQ(nullptr, effect->getEventOutput(0));
    EXPECT_EQ(nullptr, effect->getAudioOutput(1));
}

TEST_F(EffectTest, ArrangementsGoToTheAudioBusesInOrder)
{
    // The two inputs swap their layouts: the stereo input becomes mono and the mono side chain
    // stereo. With two buses, the third entry has nowhere to go.
    SpeakerArrangement ins[] = {SpeakerArr::kMono, SpeakerArr::kStereo, 0xFF};  // surplus ignored
    SpeakerArrangement outs[] = {SpeakerArr::kMono};
    EXPECT_EQ(resultOk, effect->setBusArrangements(ins, 3, outs, 1));
    SpeakerArrangement arr = 0;
    EXPECT_EQ(resultOk, effect->getBusArrangement(kInput, 0, arr));
    EXPECT_EQ(SpeakerArr::kMono, arr);
    EXPECT_EQ(resultOk, effect->getBusArrangement(kInput, 1, arr));
    EXPECT_EQ(SpeakerArr::kStereo, arr);
    EXPECT_EQ(resultOk, effect->getBusArrangement(kOutput, 0, arr));
    EXPECT_EQ(SpeakerArr::kMono, arr);

    // No entries: nothing changes, still resultOk.
    EXPECT_EQ(resultOk, effect->setBusArrangements(nullptr, 0, nullptr, 0));
    EXPECT_EQ(resultOk, effect->getBusArrangement(kInput, 0, arr));
    EXPECT_EQ(SpeakerArr::kMono, arr);

    // The marker 42 shows that a failed query leaves the caller's variable alone.
    arr = 42;
    EXPECT_EQ(resultFalse, effect->getBusArrangement(kOutput, 3, arr));
    EXPECT_EQ(42u, arr);
}

TEST_F(EffectTest, SetupFor64BitSamplesIsRefusedAndTheOldSetupKept)
{
    const ProcessSetup& initial = effect->getProcessSetup();
    EXPECT_EQ(1024, initial.maxSamplesPerBlock);
    EXPECT_EQ(44100.0, initial.sampleRate);

    // Block size and rate differ from the defaults 1024 and 44100, so a setup stored before the
    // check, even in part, would show below. The next setup has the same two values with 32-bit
    // samples and is taken.
    ProcessSetup wide{kRealtime, kSample64, 256, 96000.0};
    EXPECT_EQ(resultFalse, effect->setupProcessing(wide));
    EXPECT_EQ(1024, effect->getProcessSetup().maxSamplesPerBlock);
    EXPECT_EQ(44100.0, effect->getProcessSetup().sampleRate);

    ProcessSetup good{kOffline, kSample32, 256, 96000.0};
    EXPECT_EQ(resultOk, effect->setupProcessing(good));
    EXPECT_EQ(kOffline, effect->getProcessSetup().processMode);
    EXPECT_EQ(256, effect->getProcessSetup().maxSamplesPerBlock);
    EXPECT_EQ(96000.0, effect->getProcessSetup().sampleRate);
}

// Effect overrides none of these methods, so the answers are those of AudioEffect and its bases. A
// real processor has to supply process itself, since the inherited one returns notImplemented.
TEST_F(EffectTest, DefaultAnswersOfProcessing)
{
    EXPECT_EQ(resultOk, effect->canProcessSampleSize(kSample32));
    EXPECT_EQ(resultFalse, effect->canProcessSampleSize(kSample64));
    EXPECT_EQ(notImplemented, effect->setProcessing(true));
    ProcessData data{};
    EXPECT_EQ(notImplemented, effect->process(data));
    EXPECT_EQ(0u, effect->getLatencySamples());
    EXPECT_EQ(0u, effect->getTailSamples());
    EXPECT_EQ(notImplemented, effect->setIoMode(1));
    RoutingInfo in{}, out{};
    EXPECT_EQ(notImplemented, effect->getRoutingInfo(in, out));
    EXPECT_EQ(resultOk, effect->setActive(true));
    EXPECT_EQ(notImplemented, effect->setState(nullptr));
    EXPECT_EQ(notImplemented, effect->getState(nullptr));
}

TEST_F(EffectTest, ControllerClassIdOnlyOnceAssigned)
{
    TUID id;
    // The 0x5A filling reveals whether a refused call writes to the caller's id, which it must not
    // do before a class is assigned.
    std::memset(id, 0x5A, sizeof(id));
    EXPECT_EQ(resultFalse, effect->getControllerClassId(id));
    EXPECT_EQ(0x5A, id[0]);
    const FUID controller(1, 2, 3, 4);
    effect->setControllerClass(controller);
    EXPECT_EQ(resultOk, effect->getControllerClassId(id));
    EXPECT_EQ(controller, FUID(id));
}

TEST_F(EffectTest, TerminateReleasesEveryBus)
{
    AudioBus* bus = effect->getAudioInput(0);
    // The extra reference keeps the bus alive past terminate; without it, reading the count
    // afterwards would touch a deleted object. Of the 2 references, terminate drops the
    // component's and the last line the test's.
    bus->addRef();
    EXPECT_EQ(2, bus->getRefCount());
    EXPECT_EQ(resultOk, effect->terminate());
    EXPECT_EQ(1, bus->getRefCount());
    for (int32 type : {kAudio, kEvent})
        for (int32 dir : {kInput, kOutput})
            EXPECT_EQ(0, effect->getBusCount(type, dir));
    bus->release();
}

TEST_F(EffectTest, InterfacesAndTypeNames)
{
    struct Case {
        const FUID& iid;
        bool answered;
    } cases[] = {
        {IAudioProcessor::iid, true}, {IComponent::iid, true}, {IPluginBase::iid, true},
        {IConnectionPoint::iid, true}, {FUnknown::iid, true}, {IDependent::iid, true},
        {FObject::iid, true}, {IBStream::iid, false},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so finding null after a refused query proves that
        // queryInterface wrote it.
        void* obj = reinterpret_cast<void*>(1);
        ResultCode result = effect->queryInterface(c.iid, &obj);
        EXPECT_EQ(c.answered ? resultOk : noInterface, result);
        if (c.answered) {
            ASSERT_NE(nullptr, obj);
            // A successful query adds a reference; if it were kept, the release in TearDown would
            // not delete the effect.
            static_cast<FUnknown*>(obj)->release();
        } else {
            EXPECT_EQ(nullptr, obj);
        }
    }
    EXPECT_STREQ("AudioEffect", effect->isA());
    // With true the search includes the base classes, with false it looks at the object's own
    // class alone, so "Component" matches only the first time.
    EXPECT_TRUE(effect->isTypeOf("Component", true));
    EXPECT_FALSE(effect->isTypeOf("Component", false));
    EXPECT_TRUE(effect->isTypeOf("ComponentBase", true));
    EXPECT_TRUE(effect->isTypeOf("FObject", true));
    EXPECT_TRUE(effect->getAudioInput(0)->isTypeOf("Qpx::Bus", true));
    EXPECT_FALSE(effect->getEventInput(0)->isTypeOf("Qpx::AudioBus", true));
}

// The channel is the number of set bits in arr below the speaker's bit. For 0b1011 and 0b1000
// these are 0b0011, so the channel is 2. A speaker whose bit is not in arr, such as 0b0100, has no
// channel.
TEST(SpeakerChannelIndex, CountsTheSpeakersBelow)
{
    struct Case {
        SpeakerArrangement arr;
        uint64 speaker;
        ResultCode result;
        int32 channel;
    } cases[] = {
        {0b1011, 0b1000, resultOk, 2},
        {0b1011, 0b0100, resultFalse, -1},
        {0b1011, 0b0001, resultOk, 0},
        {0b1011, 0b0010, resultOk, 1},
        {SpeakerArr::kMono, SpeakerArr::kMono, resultOk, 0},
        {0, 1, resultFalse, -1},
    };
    for (const Case& c : cases) {
        // 99 is no expected result, so the -1 of the failing cases must have been written by the
        // call.
        int32 channel = 99;
        EXPECT_EQ(c.result, getSpeakerChannelIndex(c.arr, c.speaker, channel)) << c.arr << " " << c.speaker;
        EXPECT_EQ(c.channel, channel) << c.arr << " " << c.speaker;
    }
}
