// The simulated device without the socket: what it stores, what it
// answers, its meter stream, its front panel, and the faults it can put on
// what it says. Messages go in as the library builds them and come out
// through a recording output, read back with the library's decoders.
#include "BulkDump.h"
#include "Device.h"
#include "FaultShaper.h"
#include "ItemTable.h"
#include "SysExCodec.h"
#include "SysExFormat.h"
#include "SysExFramer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace devsim;
using Bytes = std::vector<uint8_t>;
using PRM_INFO = IModelService::PRM_INFO;

// Holds each message and its dump flag at the same index, so out.sent[0] and out.dumps[0] belong
// together. Tests look at `sent` directly and call take() to start afresh.
class RecordingOutput : public DeviceOutput {
public:
    void toHost(Bytes msg, bool isDump) override
    {
        sent.push_back(std::move(msg));
        dumps.push_back(isDump);
    }
    bool hostListening() override { return true; }
    std::vector<Bytes> take()
    {
        std::vector<Bytes> s = std::move(sent);
        // The standard does not promise that a moved-from vector is empty, hence the clear(). The
        // flags are cleared with it to stay in step.
        sent.clear();
        dumps.clear();
        return s;
    }
    std::vector<Bytes> sent;
    std::vector<bool> dumps;
};

// gtest builds a new fixture for each test, so no stored value carries over. host() and set() go
// the way of a real message; get() and image() look into the device directly and add nothing to
// `out`.
class DeviceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.valid()); }

    void host(const Bytes& msg) { device.hostBytes(msg.data(), msg.size(), now); }
    // An ASSERT leaves only this helper. If encoding fails, nothing reaches the device, and the
    // test body goes on with the failure recorded.
    void host(IModelService::XJ_COMMAND cmd, const void* data = nullptr, int size = 0)
    {
        Bytes msg;
        ASSERT_TRUE(SysEx::encodeCommand(cmd, data, size, msg, nullptr));
        host(msg);
    }
    void set(uint16_t id, uint16_t ch, uint32_t value, uint16_t flags = 0)
    {
        const PRM_INFO info{id, ch, value, flags};
        host(IModelService::XJ_SET_PRM, &info);
    }
    uint32_t get(uint16_t id, uint16_t ch, uint16_t index = 0)
    {
        // A start value that no test expects, so a read that stores nothing cannot pass for a
        // right answer.
        uint32_t v = 0xDEADBEEF;
        EXPECT_TRUE(device.read(id, ch, index, &v)) << id << "/" << ch;
        return v;
    }
    Bytes image(Device::ImageKind kind)
    {
        Bytes b;
        EXPECT_TRUE(device.image(kind, b));
        return b;
    }
    // A dump message carrying `image`, as the library sends it.
    static Bytes dumpOf(const Bytes& image, uint32_t type)
    {
        Bytes msg;
        EXPECT_TRUE(SysEx::encodeBulkDump(image.data(), static_cast<int>(image.size()), type, msg));
        return msg;
    }
    static SysEx::MemoryChange change(const Bytes& msg)
    {
        SysEx::MemoryChange c;
        EXPECT_TRUE(SysEx::decodeMemory(msg.data() + 6, static_cast<int>(msg.size() - 6), c));
        return c;
    }

    // The order matters: members are built as declared and destroyed in reverse, so the output and
    // the log exist as long as the device that uses them.
    RecordingOutput out;
    TrafficLog log;
    Device device{out, log};
    // The tests hand the time to the device and pass now + n instead of moving this, so their sums
    // start from 1000.
    int64_t now = 1000;
};

TEST_F(DeviceTest, StoresChangesWithTheRulesAndEchoesNothing)
{
    set(ChPairOnf, 4, 1);
    set(ChSendMixBus1Level, 4, 90);         // the pair's fader link carries it to 5
    set(ChSendMixBus2Level, 6, 200);        // clipped
    set(ChHpfOnf, SMD_ALL_CH, 1);           // every channel
    set(FxRevType, 0, 1);                   // Room loads its preset
    set(300, 0, 1);                         // no such parameter: refused
    // Pairing channel 4 switches its partner 5 as well. It is sent before the level, which is to
    // reach 5 through that link.
    EXPECT_EQ(1u, get(ChPairOnf, 5));
    EXPECT_EQ(90u, get(ChSendMixBus1Level, 5));
    EXPECT_EQ(127u, get(ChSendMixBus2Level, 6));
    for (uint16_t ch = 0; ch < 28; ++ch)
        EXPECT_EQ(1u, get(ChHpfOnf, ch)) << ch;
    EXPECT_EQ(6u, get(FxRevTime, 0));
    // This covers the clipped and the refused set too: the host is not told that its 200 became
    // 127 or that item 300 was turned down.
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(DeviceTest, AnswersParameterRequestsWithTheStoredValue)
{
    set(ChSendMixBus1Pan, 3, static_cast<uint32_t>(-5));
    // `answers` counts messages: one for a single value, one for each channel with SMD_ALL_CH, one
    // for each element of an array.
    struct Case {
        const char* name;
        uint16_t id, ch;
        size_t answers;
        bool refused;  // the log says it was not answered
    };
    const Case cases[] = {
        {"one value", ChSendMixBus1Pan, 3, 1, false},
        {"every head amp", HaP48VOnf, SMD_ALL_CH, 4, false},
        {"every input channel", ChSendMixBus1Pan, SMD_ALL_CH, 28, false},
        {"an array: each element, indexed", MorphSystemId, 2, 4, false},
        {"no such parameter", 200, 0, 0, true},
        {"a channel the item lacks", MasterMixBus1Level, 1, 0, true},
    };
    for (const Case& c : cases) {
        // The search below accepts a match in any line, so a refusal left from an earlier case
        // would count for this one.
        log.clear();
        const PRM_INFO req{c.id, c.ch, 0, 0};
        host(IModelService::XJ_REQUEST_PRM, &req);
        EXPECT_EQ(c.answers, out.sent.size()) << c.name;
        bool refused = false;
        for (const std::string& line : log.lines())
            refused = refused || line.find("not answered") != std::string::npos;
        EXPECT_EQ(c.refused, refused) << c.name;
        out.take();
    }
    const PRM_INFO req{ChSendMixBus1Pan, 3, 0, 0};
    host(IModelService::XJ_REQUEST_PRM, &req);
    ASSERT_EQ(1u, out.sent.size());
    SysEx::MemoryChange c = change(out.sent[0]);
    EXPECT_EQ(ChSendMixBus1Pan, c.prmId);
    EXPECT_EQ(3, c.channel);
    // -5 travels as FFFFFFFB and has to come back with all 32 bits, not cut to the size of the
    // stored item.
    EXPECT_EQ(static_cast<uint32_t>(-5), c.value);

    out.take();
    const PRM_INFO ids{MorphSystemId, 2, 0, 0};
    host(IModelService::XJ_REQUEST_PRM, &ids);
    ASSERT_EQ(4u, out.sent.size());
    // The four answers come in the order of their elements, each with its own index.
    for (uint16_t e = 0; e < 4; ++e) {
        c = change(out.sent[e]);
        EXPECT_EQ(e, c.index);
        EXPECT_EQ(get(MorphSystemId, 2, e), c.value);  // "0001"
    }
}

TEST_F(DeviceTest, AnswersDumpRequestsWithItsOwnImages)
{
    set(MasterMixBus3Level, 0, 11);
    const struct {
        IModelService::XJ_COMMAND cmd;
        uint32_t type;
        Device::ImageKind kind;
    } cases[] = {
        {IModelService::XJ_REQUEST_SCENE, 1, Device::kScene},
        {IModelService::XJ_REQUEST_MORPH, 2, Device::kMorphTable},
        {IModelService::XJ_REQUEST_ALL, 3, Device::kAllData},
    };
    for (const auto& c : cases) {
        host(c.cmd);
        ASSERT_EQ(1u, out.sent.size()) << c.type;
        EXPECT_TRUE(out.dumps[0]);
        unsigned int type = 0;
        Bytes data;
        const Bytes& msg = out.sent[0];
        // The dump decoder starts at offset 2, behind F0 and the maker, and not at the sub-id like
        // the decoders of short messages.
        ASSERT_TRUE(SysEx::decodeBulkDump(msg.data() + 2, static_cast<int>(msg.size() - 2), &type, data));
        EXPECT_EQ(c.type, type);
        const Bytes img = image(c.kind);
        // The image, then the zero padding of the last 7-byte group.
        ASSERT_GE(data.size(), img.size());
        // An image of 10 bytes, for example, travels as two groups of 7 with 4 bytes of padding. A
        // surplus of 7 or more would be a whole group too many.
        EXPECT_LT(data.size() - img.size(), 7u);
        EXPECT_TRUE(std::equal(img.begin(), img.end(), data.begin())) << c.type;
        out.take();
    }
}

TEST_F(DeviceTest, LoadsGoodDumpsWholeAndRefusesBadOnesWhole)
{
    // A second device stands for the library's memory with other values.
    RecordingOutput otherOut;
    TrafficLog otherLog;
    Device other(otherOut, otherLog);
    uint32_t stored = 0;
    std::string error;
    ASSERT_TRUE(other.panelSet(MasterMixBus1Level, 0, 0, 40, Device::PanelForm::kPlain, 0, &stored, &error));
    ASSERT_TRUE(other.panelSet(ChSendMixBus4Pan, 9, 0, 7, Device::PanelForm::kPlain, 0, &stored, &error));
    Bytes scene;
    ASSERT_TRUE(other.image(Device::kScene, scene));
    const Bytes before = image(Device::kScene);
    // If the two scenes were equal, the comparisons with `before` would hold even after a dump had
    // been loaded.
    ASSERT_NE(before, scene);

    // A bad checksum: refused, memory untouched.
    Bytes bad = dumpOf(scene, 1);
    // Changes the checksum, the byte before F7, and keeps it below 80: the message still arrives
    // as valid SysEx and is refused as a dump.
    bad[bad.size() - 2] = static_cast<uint8_t>((bad[bad.size() - 2] + 1) & 0x7F);
    host(bad);
    EXPECT_EQ(before, image(Device::kScene));
    EXPECT_EQ(1, device.status().dumpsRefused);

    // Well framed, but the image's data is shorter than its directory
    // promises: the reader stores values before it notices; the device
    // keeps none of them.
    Bytes cut = scene;
    // The length of the directory stands in the last 4 bytes of a 32-byte block, and the length of
    // the data likewise in a second block behind the directory. With a directory of 64 bytes the
    // second length is at 32 + 64 + 28 = 124. memcpy is used because that offset need not be
    // aligned.
    uint32_t dirLen = 0, dataLen = 0;
    std::memcpy(&dirLen, &cut[28], 4);
    std::memcpy(&dataLen, &cut[32 + dirLen + 28], 4);
    dataLen /= 2;
    std::memcpy(&cut[32 + dirLen + 28], &dataLen, 4);
    // dumpOf() works out a new checksum for the cut image, so the refusal has to come from reading
    // the image itself.
    host(dumpOf(cut, 1));
    EXPECT_EQ(before, image(Device::kScene));
    EXPECT_EQ(2, device.status().dumpsRefused);

    // A dump of a type the device does not know.
    host(dumpOf(scene, 9));
    EXPECT_EQ(3, device.status().dumpsRefused);

    host(dumpOf(scene, 1));
    // The scene refused as type 9 loads as type 1. Comparing whole images shows that no old value
    // is left among the new ones.
    EXPECT_EQ(scene, image(Device::kScene));
    EXPECT_EQ(1, device.status().dumpsLoaded);
    EXPECT_EQ(40u, get(MasterMixBus1Level, 0));
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(DeviceTest, StoreKeepsTheSceneAndAnswersWithTheFunctionMessage)
{
    set(MasterMixBus2Level, 0, 20);
    host(IModelService::XJ_STORE2);
    ASSERT_EQ(1u, out.sent.size());
    unsigned int value = 0;
    const Bytes& msg = out.sent[0];
    ASSERT_TRUE(SysEx::decodeFunction(msg.data() + 6, static_cast<int>(msg.size() - 6), &value));
    // The function message carries the number of the scene that was stored, 2 for XJ_STORE2.
    EXPECT_EQ(2u, value);
    EXPECT_EQ(std::vector<uint32_t>{2}, device.status().storedScenes);
}

TEST_F(DeviceTest, MetersRunEveryIntervalUntilStopped)
{
    device.tick(now + 1000);
    EXPECT_TRUE(out.sent.empty()) << "no meters before they are started";
    host(IModelService::XJ_START_METER);
    // Started at 1000, the first block is due at 1050: the tick at 1049 sends nothing, the one at
    // 1050 sends one, and a second tick at 1050 finds nothing due.
    EXPECT_EQ(now + 50, device.meterDue());
    device.tick(now + 49);
    EXPECT_TRUE(out.sent.empty());
    device.tick(now + 50);
    ASSERT_EQ(1u, out.sent.size());
    std::vector<unsigned int> words;
    ASSERT_TRUE(SysEx::decodeMeter(out.sent[0].data() + 7, static_cast<int>(out.sent[0].size() - 7), words));
    EXPECT_EQ(MeterSignal::kWords, words.size());
    device.tick(now + 50);
    EXPECT_EQ(1u, out.sent.size()) << "one block per interval";
    // 1900 is 17 intervals after the block at 1050, yet the missed blocks are not made up for.
    device.tick(now + 900);
    EXPECT_EQ(2u, out.sent.size()) << "a late tick sends one block, not a burst";
    host(IModelService::XJ_STOP_METER);
    EXPECT_EQ(-1, device.meterDue());
    device.tick(now + 2000);
    EXPECT_EQ(2u, out.sent.size());

    // The meters have to run again first; a close with stopped meters would show -1 in any case.
    host(IModelService::XJ_START_METER);
    device.portClosed(now);
    EXPECT_EQ(-1, device.meterDue()) << "a closed port stops the meters";
}

TEST_F(DeviceTest, ReportsItsVersionsAndRecordsWhatTheClientSays)
{
    host(IModelService::XJ_REQUEST_VERSION);
    ASSERT_EQ(1u, out.sent.size());
    SysEx::VersionReport report;
    ASSERT_TRUE(SysEx::decodeVersion(out.sent[0].data() + 6, static_cast<int>(out.sent[0].size() - 6), report));
    ASSERT_EQ(3, report.count);
    EXPECT_EQ("V1.00", report.texts[0]);
    EXPECT_EQ("V1.02", report.texts[1]);
    EXPECT_EQ("V1.00", report.texts[2]);

    const char id[] = "EDITOR\n1.0.4";
    // sizeof takes in the closing zero, 13 bytes in all. The recorded text has its line feed back
    // and no zero at the end.
    host(IModelService::XJ_SEND_VERSION, id, sizeof id);
    // The mode travels in the `size` argument, here 0, with no data behind it.
    host(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 0);
    for (int i = 0; i < 3; ++i)
        host(Bytes(std::begin(SysEx::kPortOpenMessage), std::end(SysEx::kPortOpenMessage)));
    const Device::Status s = device.status();
    EXPECT_EQ("EDITOR\n1.0.4", s.identification);
    EXPECT_EQ(0, s.monitorMatrixMode);
    EXPECT_EQ(3, s.portOpenMessages);
}

TEST_F(DeviceTest, EffectAssignmentIsApplied)
{
    // Flags 1 means post and 0 pre; a patch holds the strip's number from 1, or 0 for none.
    // Channel 3 gets strip 1, channel 7 then takes strip 1 and moves channel 3 to 2, and the
    // removal moves it back to 1.
    const PRM_INFO post{0, 3, 0, 1};
    host(IModelService::XJ_FX_ASSIGN, &post);
    EXPECT_EQ(1u, get(ChFxInsPostPatch, 3));
    // A single channel goes in front of the single ones already there.
    const PRM_INFO pre{0, 7, 0, 0};
    host(IModelService::XJ_FX_ASSIGN, &pre);
    EXPECT_EQ(1u, get(ChFxInsPrePatch, 7));
    EXPECT_EQ(2u, get(ChFxInsPostPatch, 3));
    const PRM_INFO removal{0, 7, 0, 0};
    host(IModelService::XJ_FX_RESET, &removal);
    EXPECT_EQ(0u, get(ChFxInsPrePatch, 7));
    EXPECT_EQ(1u, get(ChFxInsPostPatch, 3)) << "the strips move down";
}

TEST_F(DeviceTest, FrontPanelEditsAreStoredAndReportedInEachForm)
{
    // `subId` is the byte at offset 6, which tells the forms apart on the wire: 01 plain, 02
    // indexed, 03 forced. The value read back is the same for all three.
    struct Case {
        const char* name;
        uint16_t id, ch, index;
        uint32_t value;
        Device::PanelForm form;
        uint32_t stored;
        uint8_t subId;
    };
    const Case cases[] = {
        {"plain, at its end", ChSendMixBus1Level, 2, 0, 127, Device::PanelForm::kPlain, 127, 0x01},
        {"forced", MasterMixBus1Level, 0, 0, 103, Device::PanelForm::kForced, 103, 0x03},
        {"indexed", MorphSystemName, 1, 5, 'Q', Device::PanelForm::kIndexed, 'Q', 0x02},
    };
    for (const Case& c : cases) {
        uint32_t stored = 0;
        std::string error;
        ASSERT_TRUE(device.panelSet(c.id, c.ch, c.index, c.value, c.form, now, &stored, &error)) << c.name;
        EXPECT_EQ(c.stored, stored) << c.name;
        EXPECT_EQ(c.stored, get(c.id, c.ch, c.index)) << c.name;
        ASSERT_EQ(1u, out.sent.size()) << c.name;
        EXPECT_EQ(c.subId, out.sent[0][6]) << c.name;
        SysEx::MemoryChange m = change(out.sent[0]);
        EXPECT_EQ(c.id, m.prmId);
        EXPECT_EQ(c.ch, m.channel);
        EXPECT_EQ(c.index, m.index);
        EXPECT_EQ(c.stored, m.value);
        out.take();
    }
    uint32_t stored = 0;
    std::string error;
    // Input channels run from 0 to 27, so 28 is the first one refused.
    EXPECT_FALSE(device.panelSet(ChSendMixBus1Level, 28, 0, 1, Device::PanelForm::kPlain, now, &stored, &error));
    EXPECT_EQ("no parameter " + std::to_string(ChSendMixBus1Level) + " on channel 28", error);
    // Past its end the panel turns no further: refused, not clipped.
    error.clear();
    EXPECT_FALSE(device.panelSet(ChSendMixBus1Level, 2, 0, 200, Device::PanelForm::kPlain, now, &stored, &error));
    EXPECT_EQ("parameter " + std::to_string(ChSendMixBus1Level) + " takes 0..127, not 200", error);
    // 127 is what the first case of the loop stored, so the refused 200 changed nothing.
    EXPECT_EQ(127u, get(ChSendMixBus1Level, 2));
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(DeviceTest, ASampleRateChangeMovesTheRateCodeAndTellsTheHost)
{
    std::string error;
    // A message is expected here, so this relies on the fixture's device starting at another rate
    // than 96000.
    ASSERT_TRUE(device.setSampleRate(96000, now, &error));
    EXPECT_EQ(96000u, device.sampleRate());
    EXPECT_EQ(3u, get(SysFsCode, 0));
    ASSERT_EQ(1u, out.sent.size());
    SysEx::MemoryChange m = change(out.sent[0]);
    EXPECT_EQ(SysFsCode, m.prmId);
    EXPECT_EQ(3u, m.value);
    out.take();
    ASSERT_TRUE(device.setSampleRate(96000, now, &error));
    EXPECT_TRUE(out.sent.empty()) << "an unchanged code is not reported";
    EXPECT_FALSE(device.setSampleRate(176400, now, &error));
    EXPECT_EQ(96000u, device.sampleRate());

    RecordingOutput o;
    TrafficLog l;
    Device at48k(o, l, 48000);
    uint32_t code = 0;
    ASSERT_TRUE(at48k.read(SysFsCode, 0, 0, &code));
    EXPECT_EQ(1u, code) << "the memory starts at the rate the device runs at";
}

TEST_F(DeviceTest, TakesMessagesInAnyPieces)
{
    Bytes stream, msg;
    SysEx::encodeSetPrm(PRM_INFO{MasterMixBus4Level, 0, 9, 0}, msg);
    stream.insert(stream.end(), msg.begin(), msg.end());
    SysEx::encodeSetPrm(PRM_INFO{MasterMixBus4Bal, 0, 3, 0}, msg);
    stream.insert(stream.end(), msg.begin(), msg.end());
    // With one byte per call the device has to keep an open message between calls, and to start
    // afresh when F0 follows F7.
    for (uint8_t b : stream)
        device.hostBytes(&b, 1, now);
    EXPECT_EQ(9u, get(MasterMixBus4Level, 0));
    EXPECT_EQ(3u, get(MasterMixBus4Bal, 0));
}

// Every data byte of a message is below 80. A message with one from 80 up
// is dropped whole, as a real interface drops it, and counted, so that a
// test of the host that sent it fails; the message after it is taken.
TEST_F(DeviceTest, DropsAndCountsMessagesWithADataByteFrom80Up)
{
    struct Case {
        const char* what;
        // Counting from F0, the item is at 7 to 9, the channel at 10 to 12, the value at 13 to 17
        // and F7 at 18, which makes the 19 bytes checked below.
        std::vector<std::pair<size_t, uint8_t>> bytes;  // at (from F0), byte
    };
    // F0 7D 10 m1 m2 | 01 01 | id(3) | channel(3) | value(5) | F7
    const Case kCases[] = {
        {"90 inside the value", {{17, 0x90}}},
        {"every value byte FF", {{13, 0xFF}, {14, 0xFF}, {15, 0xFF}, {16, 0xFF}, {17, 0xFF}}},
        {"80 in the channel", {{12, 0x80}}},
        {"top bit in the item id", {{9, 0x90}}},
        {"top bit in the group", {{5, 0x81}}},
        {"top bit in a model byte", {{4, 0x80 | SysEx::header_parameterChange[4]}}},
        {"a real-time byte inside", {{15, 0xF8}}},
        {"a status byte inside", {{11, 0x90}}},
    };
    set(ChSendMixBus1Level, 0, 50);
    set(ChSendMixBus1Level, 1, 60);
    // The expected total. It rises by exactly one for each case, so a message with five bad bytes
    // must still count once.
    uint64_t counted = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes msg;
        SysEx::encodeSetPrm(PRM_INFO{ChSendMixBus1Level, 1, 7, 0}, msg);
        ASSERT_EQ(19u, msg.size());
        for (const auto& [at, b] : c.bytes)
            msg[at] = b;
        host(msg);
        // Channel 0 is watched because 80 without its top bit is 0: a device that masked the bytes
        // would store the 7 there instead of on channel 1.
        EXPECT_EQ(50u, get(ChSendMixBus1Level, 0));
        EXPECT_EQ(60u, get(ChSendMixBus1Level, 1));
        EXPECT_EQ(++counted, log.malformed());
        // Read before the next set() goes in, so that the last line still belongs to the bad
        // message.
        const std::vector<std::string> lines = log.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::string::npos, lines.back().find("malformed message")) << lines.back();
        // Taken again from the next F0 on.
        set(ChSendMixBus1Level, 1, 61);
        // 61 differs from the 60 before it, which proves that the set was taken. The 60 is then
        // put back for the next case.
        EXPECT_EQ(61u, get(ChSendMixBus1Level, 1));
        set(ChSendMixBus1Level, 1, 60);
    }
    EXPECT_EQ(counted, log.malformed()) << "good messages are not counted";

    // Cut off by the next F0 or by the port closing: dropped and counted too.
    Bytes bad;
    SysEx::encodeSetPrm(PRM_INFO{ChSendMixBus1Level, 0, 7, 0}, bad);
    // Puts a bad byte in the value and takes off F7, so the message stays open until something
    // else ends it.
    bad[16] = 0x90;
    bad.pop_back();
    Bytes good;
    SysEx::encodeSetPrm(PRM_INFO{ChSendMixBus1Level, 0, 9, 0}, good);
    Bytes both = bad;
    both.insert(both.end(), good.begin(), good.end());
    host(both);
    EXPECT_EQ(9u, get(ChSendMixBus1Level, 0));
    EXPECT_EQ(counted + 1, log.malformed());
    // No F0 follows this time, so the open message is counted when the port closes.
    host(bad);
    device.portClosed(now);
    EXPECT_EQ(counted + 2, log.malformed());
    EXPECT_EQ(9u, get(ChSendMixBus1Level, 0));
}

// A message of a known kind with bytes more or fewer than its kind has
// (three data bytes after a set's value) is dropped whole and counted, as a
// malformed one is; the right one after it is taken.
TEST_F(DeviceTest, DropsAndCountsMessagesWhoseLengthDoesNotMatchTheirKind)
{
    // Puts the extra bytes in front of F7. They are 05, below 80, so nothing but the length is out
    // of order.
    auto longer = [](Bytes msg, size_t extra) {
        msg.insert(msg.end() - 1, extra, 0x05);
        return msg;
    };
    Bytes set7, forced, indexed, request, store, meter;
    SysEx::encodeSetPrm(PRM_INFO{ChSendMixBus1Level, 1, 7, 0}, set7);
    SysEx::encodeSetPrm(PRM_INFO{ChSendMixBus1Level, 1, 7, 4}, forced);
    encodeIndexedChange(ChSendMixBus1Level, 1, 0, 7, indexed);
    SysEx::encodeGetPrm(PRM_INFO{ChSendMixBus1Level, 1, 0, 0}, request);
    SysEx::encodeStore(1, store);
    SysEx::encodeStartMeter(true, meter);
    Bytes shorter = set7;
    // Takes out the last value byte and leaves F7 in place, so 18 bytes remain of 19.
    shorter.erase(shorter.end() - 2);
    struct Case {
        const char* what;
        Bytes msg;
    };
    const Case kCases[] = {
        {"a set with three bytes after its value", longer(set7, 3)},
        {"a set one byte short", shorter},
        {"a forced set with a byte after its value", longer(forced, 1)},
        {"an indexed set with a byte after its value", longer(indexed, 1)},
        {"a request with two bytes more", longer(request, 2)},
        {"a store with a byte more", longer(store, 1)},
        {"a meter start with a byte more", longer(meter, 1)},
    };
    set(ChSendMixBus1Level, 1, 60);
    uint64_t counted = log.malformed();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        host(c.msg);
        EXPECT_EQ(60u, get(ChSendMixBus1Level, 1));
        EXPECT_EQ(++counted, log.malformed());
        const std::vector<std::string> lines = log.lines();
        ASSERT_FALSE(lines.empty());
        // The reason is compared as well, to tell this refusal from the one for a data byte from
        // 80 up, which is also logged as malformed.
        EXPECT_NE(std::string::npos, lines.back().find("malformed message (its length does not match its kind)"))
            << lines.back();
    }
    // The same set without the extra bytes is taken, so its length was the sole reason for the
    // refusals.
    host(set7);
    EXPECT_EQ(7u, get(ChSendMixBus1Level, 1));
    EXPECT_EQ(counted, log.malformed()) << "a message of the right length is not counted";
}

// ---- faults on what the device says ---------------------------------------------

Bytes joined(const std::vector<Bytes>& pieces)
{
    Bytes all;
    for (const Bytes& p : pieces)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(FaultShaper, SplitsAtAnyBoundaryWithinTheLimit)
{
    FaultShaper shaper(7);
    shaper.setSplit(5);
    Bytes msg(300);
    for (size_t i = 0; i < msg.size(); ++i)
        msg[i] = static_cast<uint8_t>(i & 0x7F);
    std::vector<Bytes> pieces = shaper.shape(msg, false, nullptr);
    // Pieces of at most 5 bytes make 300 / 5 = 60 pieces at the least.
    EXPECT_GT(pieces.size(), 300u / 5 - 1);
    for (const Bytes& p : pieces) {
        EXPECT_GE(p.size(), 1u);
        EXPECT_LE(p.size(), 5u);
    }
    EXPECT_EQ(msg, joined(pieces));
    // A limit of 0 turns splitting off, and the message comes out in one piece.
    shaper.setSplit(0);
    EXPECT_EQ(1u, shaper.shape(msg, false, nullptr).size());
}

TEST(FaultShaper, GarbageNeverHidesAMessage)
{
    FaultShaper shaper(11);
    shaper.setGarbage(true);
    Bytes msg;
    SysEx::encodeSetPrm(PRM_INFO{16, 1, 2, 0}, msg);
    // One framer serves all rounds, so garbage left behind one message meets the start of the
    // next.
    SysExFramer framer;
    size_t seen = 0, extra = 0;
    for (int i = 0; i < 200; ++i) {
        const Bytes stream = joined(shaper.shape(msg, false, nullptr));
        extra += stream.size() - msg.size();
        EXPECT_EQ(1, std::count(stream.begin(), stream.end(), SysEx::SOX)) << "garbage never starts a message";
        framer.feed(stream.data(), stream.size(), [&](const uint8_t* p, size_t n) {
            EXPECT_EQ(msg, Bytes(p, p + n));
            ++seen;
        });
    }
    EXPECT_EQ(200u, seen);
    // At least one byte of garbage for each message on average; without this the test would pass
    // with no garbage at all.
    EXPECT_GE(extra, 200u);
}

TEST(FaultShaper, OneShotFaultsHitOnlyTheNextMessageTheyApplyTo)
{
    FaultShaper shaper;
    Bytes msg, dump;
    SysEx::encodeSetPrm(PRM_INFO{16, 1, 2, 0}, msg);
    const Bytes data(40, 0x55);
    ASSERT_TRUE(SysEx::encodeBulkDump(data.data(), static_cast<int>(data.size()), 1, dump));
    std::string applied;

    shaper.corruptNextDump();
    // The fault waits for a dump: a message that is none passes unchanged, uses nothing up and
    // leaves `applied` empty.
    EXPECT_EQ(msg, joined(shaper.shape(msg, false, &applied))) << "not a dump: untouched";
    EXPECT_TRUE(applied.empty());
    Bytes bad = joined(shaper.shape(dump, true, &applied));
    EXPECT_FALSE(applied.empty());
    unsigned int type;
    Bytes out;
    EXPECT_FALSE(SysEx::decodeBulkDump(bad.data() + 2, static_cast<int>(bad.size() - 2), &type, out));
    // The corruption is used up by the dump before, so this one comes out whole.
    EXPECT_EQ(dump, joined(shaper.shape(dump, true, nullptr)));

    shaper.truncateNext();
    Bytes cut = joined(shaper.shape(msg, false, nullptr));
    // Half of the 19 bytes, rounded down, is 9: F0 and the bytes after it, with no F7 to end the
    // message.
    EXPECT_EQ(msg.size() / 2, cut.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), msg.begin()));
    EXPECT_EQ(msg, joined(shaper.shape(msg, false, nullptr)));
}

TEST(MeterSignal, HoldsOrMovesBelowItsPeak)
{
    MeterSignal s;
    ASSERT_TRUE(s.set(3, 5000, true));
    ASSERT_TRUE(s.set(4, 6000, false));
    // Pairs count from 0, so kPairs is the first index out of range.
    EXPECT_FALSE(s.set(MeterSignal::kPairs, 1, true));
    std::vector<uint32_t> seen4;
    for (int64_t t = 0; t < 3000; t += 50) {
        std::vector<uint32_t> f = s.frame(t);
        ASSERT_EQ(MeterSignal::kWords, f.size());
        // Pair n fills words 2n and 2n + 1: pair 3 has 6 and 7, pair 4 has 8 and 9. A held signal
        // shows its peak in both.
        EXPECT_EQ(5000u, f[6]);
        EXPECT_EQ(5000u, f[7]);
        EXPECT_LE(f[8], 6000u);
        EXPECT_EQ(6000u, f[9]) << "the second word is the peak";
        seen4.push_back(f[8]);
    }
    std::sort(seen4.begin(), seen4.end());
    // Sorting puts the lowest and highest of the 60 levels at the ends; staying below the peak
    // alone would also hold for a level that never changes.
    EXPECT_GT(seen4.back() - seen4.front(), 500u) << "a moving signal moves";
    // A level above the range is limited to kMaxLevel, since higher bits have no place in a meter
    // word.
    s.setAll(0xFFFFFFFF, true);
    EXPECT_EQ(MeterSignal::kMaxLevel, s.frame(0)[0]) << "levels are 21 bits";
}

}  // namespace
