// The document object: binding the parameter memory, the strip layout that
// the sample rate and the digital modes give, the device settings it writes,
// and its own state with the signals it emits.
#include "EffectManager.h"
#include "FakeMemAPI.h"
#include "MasterEffectManager.h"
#include "MuteSolo.h"
#include "PluginManager.h"
#include "SceneMemory.h"
#include "SetupData.h"
#include "TestApp.h"
#include "TestDirs.h"
#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

namespace {

using zqtest::FakeMemAPI;
using zqtest::MemCall;

// Every signal of the document, by name, in order.
struct SignalLog {
    // The lambdas below hold the address of this log, so it must not be copied or moved once
    // built, and the document should emit nothing after the log is gone.
    explicit SignalLog(SetupData* d)
    {
        // The other lambdas capture note by copy, since this local ends with the constructor while
        // the connections live on.
        auto note = [this](const std::string& s) { names.push_back(s); };
        QObject::connect(d, &SetupData::dispSizeChanged, [note](int v) { note("dispSize " + std::to_string(v)); });
        QObject::connect(d, &SetupData::viewTypeChanged, [note](int v) { note("viewType " + std::to_string(v)); });
        QObject::connect(d, &SetupData::samplingFrequencyChanged, [note](int v) { note("fs " + std::to_string(v)); });
        QObject::connect(d, &SetupData::outputChannelChanged, [note](int v) { note("output " + std::to_string(v)); });
        QObject::connect(d, &SetupData::digitalLayoutChanged, [note] { note("layout"); });
        QObject::connect(d, &SetupData::assignPrmCh, [note] { note("assign"); });
        QObject::connect(d, &SetupData::blindEnabled, [note](bool b) { note(b ? "blind on" : "blind off"); });
    }
    // Hands over the names and empties the log in one swap, so each check sees just the signals
    // sent since the previous take.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(names);
        return out;
    }
    std::vector<std::string> names;
};

class SetupDataTest : public ::testing::Test {
protected:
    // The application object has to exist before the document is built. The cast picks which of
    // the fake's two interfaces is handed over; the document has to query the other one itself.
    void SetUp() override
    {
        zqtest::ensureApp();
        doc = std::make_unique<SetupData>(nullptr, static_cast<IZQMemAPI*>(&mem));
        ASSERT_TRUE(doc->isBound());
    }

    // The rate index and the digital modes (bit 1 port A, bit 0 port B).
    void layout(int fs, int mode)
    {
        // The mode goes into the memory first because calcLayout reads it there;
        // setSamplingFrequency alone does not recompute the layout.
        mem.preset(SysDigitalMode, 0, static_cast<uint32_t>(mode));
        doc->setSamplingFrequency(fs);
        doc->calcLayout();
    }

    // Declared before doc and therefore destroyed after it, so the document can still release its
    // interfaces on a live object.
    FakeMemAPI mem;
    std::unique_ptr<SetupData> doc;
};

// Covers the whole life of a good binding: both interfaces held, all services created, no error
// text, and Create as the very first call on the library.
TEST_F(SetupDataTest, BindsBothInterfacesAndOwnsTheServicesUntilItDies)
{
    EXPECT_EQ(doc->memApi(), static_cast<IZQMemAPI*>(&mem));
    EXPECT_EQ(doc->modelService(), static_cast<IModelService*>(&mem));
    EXPECT_NE(doc->muteSolo(), nullptr);
    EXPECT_NE(doc->effectManager(), nullptr);
    EXPECT_NE(doc->masterEffectManager(), nullptr);
    EXPECT_NE(doc->sceneMemory(), nullptr);
    EXPECT_TRUE(doc->bindErrorText().isEmpty());
    EXPECT_EQ(mem.calls().front().op, "Create");
    doc.reset();
    // The one reference left is the fake's own, so every reference the document took has been
    // given back.
    EXPECT_EQ(mem.refCount(), 1) << "both interfaces released";
}

// Runs all eight layouts on a fresh document each time. The kind is the mode, plus 4 when the rate
// index is 2 or 3; the strips are 8 analog ones plus both ports. A port in ADAT has 8 strips at
// the low rates and 4 at the high ones, a port in S/PDIF has 2. So index 3 with mode 1 gives kind
// 5 and 8 + 4 + 2 = 14 strips.
TEST_F(SetupDataTest, LayoutFollowsTheRateAndTheDigitalModes)
{
    struct Case {
        int fs, mode;
        unsigned int kind;
        int a, b, strips, dispSize;
    };
    // Modes: bit 1 = port A in S/PDIF, bit 0 = port B in S/PDIF.
    const Case cases[] = {
        {0, 0, 0, 8, 8, 24, 2}, {1, 1, 1, 8, 2, 18, 2}, {0, 2, 2, 2, 8, 18, 2}, {1, 3, 3, 2, 2, 12, 0},
        {2, 0, 4, 4, 4, 16, 2}, {3, 1, 5, 4, 2, 14, 1}, {2, 2, 6, 2, 4, 14, 1}, {3, 3, 7, 2, 2, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fs " + std::to_string(c.fs) + " mode " + std::to_string(c.mode));
        FakeMemAPI m;
        SetupData d(nullptr, static_cast<IZQMemAPI*>(&m));
        SignalLog log(&d);
        m.preset(SysDigitalMode, 0, static_cast<uint32_t>(c.mode));
        d.setSamplingFrequency(c.fs);
        // calcChannelStripNums works the count out afresh from the rate and the modes, while
        // channelStripNums returns the stored count, which is still the initial 24 here.
        EXPECT_EQ(d.calcChannelStripNums(), c.strips) << "computed before anything is stored";
        EXPECT_EQ(d.channelStripNums(), 24) << "nothing stored before calcLayout";
        d.calcLayout();
        EXPECT_EQ(d.layoutKind(), c.kind);
        EXPECT_EQ(d.digitalAStripNums(), c.a);
        EXPECT_EQ(d.digitalBStripNums(), c.b);
        EXPECT_EQ(d.channelStripNums(), c.strips);
        EXPECT_EQ(d.dispSize(), c.dispSize);
        std::vector<std::string> expected;
        // A signal is expected only where a value leaves its initial 0. Index 3 with mode 1 says
        // "fs 3", "layout", "assign", "dispSize 1" in that order; index 0 with mode 0 says only
        // "dispSize 2".
        if (c.fs != 0)
            expected.push_back("fs " + std::to_string(c.fs));
        if (c.kind != 0) {
            expected.push_back("layout");
            expected.push_back("assign");
        }
        if (c.dispSize != 0)
            expected.push_back("dispSize " + std::to_string(c.dispSize));
        EXPECT_EQ(log.take(), expected);
    }
}

// Both layouts show 12 strips at display size 0, yet the kind goes from 3 to 7. The layout signals
// must therefore follow the kind: comparing strip counts would miss this change.
TEST_F(SetupDataTest, SameStripsAtAnotherRateStillChangeTheLayout)
{
    layout(0, 3);
    SignalLog log(doc.get());
    doc->setSamplingFrequency(3);
    EXPECT_EQ(doc->layoutKind(), 3u) << "the rate alone changes nothing until calcLayout";
    EXPECT_EQ(log.take(), (std::vector<std::string>{"fs 3"}));
    doc->calcLayout();
    EXPECT_EQ(doc->layoutKind(), 7u);
    EXPECT_EQ(doc->channelStripNums(), 12);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"layout", "assign"}));
    doc->calcLayout();
    EXPECT_TRUE(log.take().empty()) << "nothing changed, nothing said";
}

// View type 2 forces display size 2 although 12 strips alone would give 0, and it repeats the
// signal on each calcLayout even when the size is unchanged. Back in view type 0, the size falls
// to 0 again.
TEST_F(SetupDataTest, SetupAndAboutPagesAreWideOnEveryCall)
{
    layout(0, 3);
    SignalLog log(doc.get());
    doc->setViewType(2);
    doc->calcLayout();
    doc->calcLayout();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"viewType 2", "dispSize 2", "dispSize 2"}));
    doc->setViewType(0);
    doc->calcLayout();
    EXPECT_EQ(doc->dispSize(), 0);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"viewType 0", "dispSize 0"}));
}

TEST_F(SetupDataTest, PositionsStripsAndChannels)
{
    layout(0, 3);  // both ports in S/PDIF
    // Strip numbers are fixed per input, so with both ports in S/PDIF the ADAT strips 8 to 23 are
    // skipped: position 8 shows strip 24, and positions 12 and up are empty.
    const int shown[] = {0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 26, 27};
    for (int pos = 0; pos < 12; ++pos)
        EXPECT_EQ(doc->getDoDevazNumber(pos), shown[pos]) << pos;
    for (int pos = 12; pos < 24; ++pos)
        EXPECT_EQ(doc->getDoDevazNumber(pos), -1) << pos;
    EXPECT_EQ(doc->getDoDevazNumber(24), -1);
    EXPECT_EQ(doc->getDoDevazNumber(-1), -1);

    // Strips and channels are numbered differently. Strips 0 to 15 keep their number, the port B
    // ADAT strips 16 to 23 move up by 2, and S/PDIF A (24, 25) takes channels 16 and 17 in
    // between. Strips from 28 up and negative ones fall back to channel 0, so a result of 0 does
    // not prove that the strip was 0.
    struct Ch {
        int strip, channel;
    };
    for (Ch c : {Ch{0, 0}, Ch{15, 15}, Ch{16, 18}, Ch{23, 25}, Ch{24, 16}, Ch{25, 17}, Ch{26, 26}, Ch{28, 0},
                 Ch{31, 0}, Ch{32, 0}, Ch{-1, 0}})
        EXPECT_EQ(SetupData::prmChFromChNum(c.strip), c.channel) << c.strip;

    EXPECT_EQ(SetupData::doDevazType(7), 0);
    EXPECT_EQ(SetupData::doDevazType(8), 2);
    EXPECT_EQ(SetupData::doDevazType(24), 3);
    EXPECT_EQ(SetupData::doDevazType(28), -1);
    // A value the function would not produce, so the check after the refused strip 8 shows that
    // the output is left untouched when the answer is false.
    int group = -7;
    EXPECT_FALSE(SetupData::isValidP48V(8, &group));
    EXPECT_EQ(group, -7);
    EXPECT_TRUE(SetupData::isValidP48V(5, &group));
    EXPECT_EQ(group, 2);
}

// Strips count from 0 and names from 1. With the flag set, either half of a pair gives the name of
// both, left one first: strip 1 is "ANLG1 + ANLG2", not a pair starting at 2. DAW strips have one
// name either way, and numbers out of range give an empty name.
TEST_F(SetupDataTest, ChannelNames)
{
    EXPECT_EQ(doc->GetChannelName(1, false), "ANLG 2");
    EXPECT_EQ(doc->GetChannelName(1, true), "ANLG1 + ANLG2");
    EXPECT_EQ(doc->GetChannelName(16, true), "ADAT B1 + ADAT B2");
    EXPECT_EQ(doc->GetChannelName(25, true), "SPDIF A1 + SPDIF A2");
    EXPECT_EQ(doc->GetChannelName(29, true), "DAW");
    EXPECT_EQ(SetupData::getMixerChannelName(26), "SPDIF B1");
    EXPECT_EQ(SetupData::getMixerChannelName(31), "MASTER");
    EXPECT_EQ(SetupData::getMixerChannelName(32), "");
    EXPECT_EQ(doc->GetChannelName(-1, true), "");
}

TEST_F(SetupDataTest, StereoIsThePairSwitchOfTheStripsChannel)
{
    // Strip 16 is chosen because its channel differs from its number: a lookup by strip number
    // would read channel 16 and miss the switch.
    mem.preset(0, 18, 1);  // strip 16 (ADAT B1) is on channel 18
    EXPECT_TRUE(doc->isStereo(16));
    EXPECT_FALSE(doc->isStereo(17));
    // Strip 28 falls back to channel 0, so with this switch on, a lookup by channel alone would
    // wrongly report it as stereo.
    mem.preset(0, 0, 1);
    EXPECT_FALSE(doc->isStereo(28)) << "the DAW strips use channel 0 but are never stereo";
}

TEST_F(SetupDataTest, OutputMixIsOneOfFourAndMovesTheDeviceMeters)
{
    SignalLog log(doc.get());
    // Drops the calls made while binding, so the writes counted below come from setOutputChannel
    // alone.
    mem.clearCalls();
    doc->setOutputChannel(2);
    const std::vector<MemCall> w = mem.writes();
    // One change makes two writes with the same value, id 71 before id 70, and one signal.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].prmId, 71);
    EXPECT_EQ(w[1].prmId, 70);
    EXPECT_EQ(w[0].value, 2u);
    EXPECT_EQ(w[1].value, 2u);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"output 2"}));

    mem.clearCalls();
    // 2 is refused because it is already the current mix, the others because they lie outside 0 to
    // 3. A refusal leaves no write and no signal.
    for (int refused : {2, 4, 5, -1}) {
        doc->setOutputChannel(refused);
        EXPECT_EQ(doc->outputChannel(), 2) << refused;
    }
    EXPECT_TRUE(mem.writes().empty());
    EXPECT_TRUE(log.take().empty());
}

// Reads of one (id, channel) fail.
class UnreadableMem : public FakeMemAPI {
public:
    // Fails without touching the output, so a caller that ignores the result would go on with
    // whatever its variable held.
    HRESULT GetPrm(uint16_t prmId, uint16_t channel, uint32_t* value, uint16_t index) override
    {
        if (prmId == badId && channel == badChannel)
            return E_FAIL;
        return FakeMemAPI::GetPrm(prmId, channel, value, index);
    }
    // Matches none of the ids used here, so all reads pass through until a test sets the pair to
    // fail.
    uint16_t badId = 0xFFFF;
    uint16_t badChannel = 0;
};

// Each parameter has one id per mix, counted up from the first: levels from 16, master from 48,
// reverb return from 121. Copying mix 0 to mix 2 therefore reads 16, 48 and 121 and writes 18, 50
// and 123. The arguments count mixes from 0, the notes below from 1.
TEST_F(SetupDataTest, CopyingAMixCopiesEveryShownStripTheMasterAndTheSavedMutes)
{
    UnreadableMem m;
    SetupData d(nullptr, static_cast<IZQMemAPI*>(&m));
    m.preset(SysDigitalMode, 0, 3);
    d.calcLayout();  // strips 0-7 and the four S/PDIF strips
    // Each strip gets its own value, so a mix-up shows: strip 24 sits on channel 16 with 64, and
    // 64 must turn up under id 18 on channel 16.
    for (int strip : {0, 7, 24, 27})
        m.preset(16, static_cast<uint16_t>(SetupData::prmChFromChNum(strip)), static_cast<uint32_t>(40 + strip));
    m.preset(48, 0, 99);  // master level of mix 1
    m.preset(121, 0, 77);  // reverb return of mix 1
    m.preset(18, 8, 5);  // ADAT A1 is not shown: its mix 3 level stays
    // Gives the hidden strip a source level too, so that its kept 5 proves the strip was skipped
    // rather than that there was nothing to copy.
    m.preset(16, 8, 60);
    m.badId = 16;
    m.badChannel = 1;  // strip 1's level cannot be read
    m.preset(18, 1, 33);
    // Four mixes of 30 entries each. The 0xFF bytes read back as -1, which is how the untouched
    // mix 2 is told apart from the copied mutes.
    std::vector<unsigned char> mutes(120, 0xFF);
    std::fill(mutes.begin(), mutes.begin() + 30, 1);  // saved mutes of mix 1 only
    d.muteSolo()->replaceMuteStatus(mutes.data());
    m.clearCalls();

    d.CopyChannelParams(0, 2);
    for (int strip : {0, 7, 24, 27})
        EXPECT_EQ(m.value(18, static_cast<uint16_t>(SetupData::prmChFromChNum(strip))),
                  static_cast<uint32_t>(40 + strip))
            << strip;
    EXPECT_EQ(m.value(50, 0), 99u);
    EXPECT_EQ(m.value(123, 0), 77u);
    EXPECT_EQ(m.value(18, 8), 5u);
    EXPECT_EQ(m.value(18, 1), 33u) << "an unreadable value is not copied";
    // The unchanged 33 alone would not rule out a write of the same value, so the call log is
    // searched as well.
    for (const MemCall& c : m.writes())
        EXPECT_FALSE(c.prmId == 18 && c.channel == 1) << "nothing written for it";
    EXPECT_EQ(d.muteSolo()->getMuteState(5, 2), 1);
    EXPECT_EQ(d.muteSolo()->getMuteState(5, 1), -1);

    m.clearCalls();
    d.CopyChannelParams(0, 4);
    d.CopyChannelParams(-1, 2);
    EXPECT_TRUE(m.writes().empty()) << "mixes outside 0..3 are refused";
}

// Several settings share one word, so each setter must read it, change its own bit and write the
// rest back. From mode 1, port A on gives 3, then port B off gives 2.
TEST_F(SetupDataTest, DeviceSettingsKeepTheOtherBits)
{
    mem.preset(SysDigitalMode, 0, 1);
    doc->setDigitalModeA(1, true);
    EXPECT_EQ(mem.value(SysDigitalMode, 0), 3u);
    EXPECT_EQ(mem.writes().back().index, 1) << "the flag travels in the element";
    doc->setDigitalModeB(0, false);
    EXPECT_EQ(mem.value(SysDigitalMode, 0), 2u);
    EXPECT_EQ(doc->digitalModeA(), 1);
    EXPECT_EQ(doc->digitalModeB(), 0);

    mem.preset(78, 0, 0b1001);
    EXPECT_EQ(doc->setOutputLevelKnob(2, 1, true), 0b1101);
    EXPECT_EQ(mem.value(78, 0), 0b1101u);
    mem.clearCalls();
    // Knob 4 is out of range: the current mask comes back unchanged and nothing is written.
    EXPECT_EQ(doc->setOutputLevelKnob(4, 1, true), 0b1101);
    EXPECT_TRUE(mem.writes().empty());

    mem.clearCalls();
    doc->setHpf(3);
    const std::vector<MemCall> w = mem.writes();
    // The filter setting is written to all 24 channels in ascending order, not just to those the
    // layout shows.
    ASSERT_EQ(w.size(), 24u);
    for (uint16_t ch = 0; ch < 24; ++ch) {
        EXPECT_EQ(w[ch].prmId, 4);
        EXPECT_EQ(w[ch].channel, ch);
        EXPECT_EQ(w[ch].value, 3u);
    }

    // The stored mode is 2 at this point, so the 0 can only come from the failed read.
    mem.setFailing("GetPrm", true);
    EXPECT_EQ(doc->digitalMode(), 0) << "a failed read counts as 0";
}

TEST_F(SetupDataTest, BlindIsSaidBeforeItIsStoredAndNotAtAllWhileUpdating)
{
    // Starts as true so that the false expected below also proves that the slot ran.
    bool seenStored = true;
    QObject::connect(doc.get(), &SetupData::blindEnabled, [&](bool) { seenStored = doc->isBlindEnabled(); });
    doc->setBlindEnabled(true);
    EXPECT_FALSE(seenStored) << "the slot reads the old flag";
    EXPECT_TRUE(doc->isBlindEnabled());

    SignalLog log(doc.get());
    // While the update flag is on, setBlindEnabled is dropped whole: no signal, and the stored
    // flag stays true.
    doc->setUpdateApp(true);
    doc->setBlindEnabled(false);
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(doc->isBlindEnabled());
}

// The blocks hold one byte for each of 28 strips. With the second argument false the bytes are
// taken over; with true every entry is set to 0 and the input is not needed, which is why a null
// pointer is passed there.
TEST_F(SetupDataTest, EffectStatusBlocksRoundTripWithASignalPerStrip)
{
    QSignalSpy points(doc.get(), &SetupData::fxInsPointChanged);
    QSignalSpy types(doc.get(), &SetupData::chFxTypeChanged);
    unsigned char in[28];
    for (int i = 0; i < 28; ++i)
        in[i] = static_cast<unsigned char>(i % 2);
    doc->replaceFxInsPosStatus(in, false);
    ASSERT_EQ(points.count(), 28);
    EXPECT_EQ(points.at(3), (QList<QVariant>{3, 1}));
    // The array is allocated for the caller, who must free it with delete[]; the overload below
    // appends to a byte array instead, giving 1 + 28 = 29 bytes.
    std::unique_ptr<unsigned char[]> out(doc->getFxInsPosStatus());
    EXPECT_EQ(std::vector<unsigned char>(out.get(), out.get() + 28), std::vector<unsigned char>(in, in + 28));
    QByteArray appended("x");
    doc->getFxInsPosStatus(appended);
    EXPECT_EQ(appended.size(), 29);

    points.clear();
    doc->replaceFxInsPosStatus(in, true);
    doc->replaceChFxTypeStatus(nullptr, true);
    ASSERT_EQ(points.count(), 28) << "every entry said, also those already 0";
    EXPECT_EQ(points.at(0), (QList<QVariant>{0, 0}));
    EXPECT_EQ(types.count(), 28);
    EXPECT_EQ(doc->fxInsPosStatus(3), 0);
}

// --- binding ---

// An object that answers no interface of the library.
class Stranger : public IUnknown {
public:
    // Clears the output as COM expects on failure, so the document is left with no pointer to use
    // by mistake.
    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the object lives on the test's stack and must not delete
    // itself.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// With no second argument the document looks for the library itself. When that fails it keeps null
// services, yet its own state still works: the output mix is stored without any memory to write
// to.
TEST(SetupDataBinding, WithoutTheLibraryTheDocumentSaysSoAndOwnsNothing)
{
    zqtest::ensureApp();
    SetupData doc(nullptr);  // nothing registered in this process
    EXPECT_EQ(doc.bindState(), SetupData::BIND_NO_LIBRARY);
    EXPECT_EQ(doc.memApi(), nullptr);
    EXPECT_EQ(doc.muteSolo(), nullptr);
    EXPECT_EQ(doc.sceneMemory(), nullptr);
    EXPECT_TRUE(doc.bindErrorText().contains("MemAPI_ZQ640")) << doc.bindErrorText().toStdString();
    // Still usable as a document.
    doc.calcLayout();
    doc.setOutputChannel(1);
    doc.CopyChannelParams(0, 1);
    EXPECT_EQ(doc.outputChannel(), 1);
    EXPECT_FALSE(doc.isStereo(0));
}

// Binding needs both interfaces, and each missing one has its own state. The first object offers
// neither; the second has the memory interface but no model service.
TEST(SetupDataBinding, ALibraryWithoutItsInterfacesIsRefused)
{
    zqtest::ensureApp();
    Stranger stranger;
    SetupData strange(nullptr, &stranger);
    EXPECT_EQ(strange.bindState(), SetupData::BIND_NO_MEMAPI);
    EXPECT_FALSE(strange.bindErrorText().isEmpty());

    zqtest::NoServiceMemAPI mem;
    {
        SetupData doc(nullptr, static_cast<IZQMemAPI*>(&mem));
        EXPECT_EQ(doc.bindState(), SetupData::BIND_NO_MODEL_SERVICE);
        EXPECT_EQ(doc.muteSolo(), nullptr);
        EXPECT_FALSE(doc.bindErrorText().isEmpty());
    }
    // The memory interface had already been obtained when the model service was refused, so this
    // checks that a half-done binding releases it again.
    EXPECT_EQ(mem.refCount(), 1);
}

// Builds a small application folder with the fake library in its plugins folder, then lets the
// document find it there. The library writes its calls to a log file, the only way to watch an
// object the test does not hold.
TEST(SetupDataBinding, BindsTheLibraryFromTheApplicationsPluginsFolder)
{
    zqtest::ensureApp();
    TempDir dir;
    const std::string bundle = envOr("ZQ640_TEST_STAGE_DIR", "") + "/app-plugins/FakeMemAPI.bundle";
    ASSERT_EQ(std::system(("mkdir -p '" + dir / "Test.app/contents/plugins" + "' && cp -r '" + bundle + "' '" +
                           dir / "Test.app/contents/plugins/" + "'")
                              .c_str()),
              0);
    // Set before the plugin is loaded, so that the creation of its object is already logged.
    setenv("ZQ640_FAKE_MEMAPI_LOG", (dir / "memapi.log").c_str(), 1);
    // The plugin manager has to come before the document, which can bind only a library that is
    // already registered.
    PluginManager plugins(QString::fromStdString(dir / "Test.app"));
    {
        SetupData doc(nullptr);
        EXPECT_EQ(doc.bindState(), SetupData::BIND_OK);
        EXPECT_NE(doc.modelService(), nullptr);
        EXPECT_EQ(readTextFile(dir / "memapi.log"), "Made\nCreate\n");
    }
    // Read after the inner scope, because the release happens in the document's destructor.
    EXPECT_EQ(readTextFile(dir / "memapi.log"), "Made\nCreate\nReleased\n");
    unsetenv("ZQ640_FAKE_MEMAPI_LOG");
}

}  // namespace
