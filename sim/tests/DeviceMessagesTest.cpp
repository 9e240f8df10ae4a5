// The device's messages as bytes: its own encoders pinned to the message
// layout and read back by the library's decoders, what it makes of every
// message the library's encoders build, and the framing of the host's
// byte stream.
#include "BulkDump.h"
#include "DeviceMessages.h"
#include "SysExCodec.h"
#include "SysExFormat.h"
#include "SysExFramer.h"
#include "ZQ640Device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace devsim;
using Bytes = std::vector<uint8_t>;
using PRM_INFO = IModelService::PRM_INFO;

// Taken from the device, not written as numbers: the expected messages below follow its ids, while
// their other bytes stay fixed here.
constexpr uint8_t M = ZQ640Device::kMakerId;
constexpr uint8_t M1 = ZQ640Device::kModel1;
constexpr uint8_t M2 = ZQ640Device::kModel2;

TEST(DeviceEncoders, PinnedToTheMessageLayout)
{
    // `want` is spelled out by hand. Built with an encoder it would follow a change of layout and
    // hide it.
    struct Case {
        const char* name;
        Bytes got;
        Bytes want;
    };
    Bytes fn, meter, indexed, version;
    // 4000h is the smallest value that needs the third 7-bit group: 4000h >> 14 = 1, so it travels
    // as 01 00 00.
    encodeFunction(0x4000, fn);
    // A level takes three 7-bit bytes, high part first. 1FFFFF fills them as 7F 7F 7F; 8169 = 63 *
    // 128 + 105 gives 00 3F 69.
    const uint32_t levels[] = {0x1FFFFF, 8169};
    encodeMeterBlock(levels, 2, meter);
    // Item, channel and index take three bytes each and the value five, so 126 ends in 7E and 65
    // in 41 behind leading zeros.
    encodeIndexedChange(126, 3, 2, 65, indexed);
    // Name and text each fill eight bytes, padded with zeros: BOOT leaves four, V1.00 leaves
    // three.
    encodeVersionReport({{"BOOT", "V1.00"}}, version);
    const Case cases[] = {
        {"function 4000h", fn, {0xF0, M, 0x10, M1, M2, 0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}},
        {"meter block", meter, {0xF0, M, 0x10, M1, M2, 0x02, 0x02, 0x7F, 0x7F, 0x7F, 0x00, 0x3F, 0x69, 0xF7}},
        {"indexed 126/3[2]=65",
         indexed,
         {0xF0, M, 0x10, M1, M2, 0x01, 0x02, 0x00, 0x00, 0x7E, 0x00, 0x00, 0x03, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
          0x00, 0x41, 0xF7}},
        {"version report",
         version,
         {0xF0, M, 0x10, M1, M2, 0x00, 0x70, 0x02, 0x00, 'B', 'O', 'O', 'T', 0, 0, 0, 0, 'V', '1', '.', '0', '0', 0, 0,
          0, 0xF7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, c.got) << c.name;
}

// The library's decoders take what the device says: two implementations
// that must agree on every byte.
TEST(DeviceEncoders, TheLibrarysDecodersReadThem)
{
    Bytes msg;
    std::vector<uint32_t> words(96);
    // Steps of 21841 spread the words from 0 to 95 * 21841 = 2074895, just under 2^21, so all
    // three bytes of a level take part. The mask would matter only with more words.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint32_t>(i * 21841) & 0x1FFFFF;
    encodeMeterBlock(words.data(), words.size(), msg);
    std::vector<unsigned int> got;
    // The meter decoder starts at the first level, seven bytes in; the function, memory and
    // version decoders below start at the sub-id, six bytes in. F7 is counted in the length each
    // time.
    ASSERT_TRUE(SysEx::decodeMeter(msg.data() + 7, static_cast<int>(msg.size() - 7), got));
    EXPECT_EQ(std::vector<unsigned int>(words.begin(), words.end()), got);

    encodeFunction(2, msg);
    unsigned int value = 0;
    ASSERT_TRUE(SysEx::decodeFunction(msg.data() + 6, static_cast<int>(msg.size() - 6), &value));
    EXPECT_EQ(2u, value);

    // FFFFFFC8 is -56 as a 32-bit number. It has bits above the 28 that four bytes can carry, so
    // the fifth value byte is needed to bring it back.
    encodeIndexedChange(125, 7, 3, 0xFFFFFFC8, msg);
    SysEx::MemoryChange change;
    ASSERT_TRUE(SysEx::decodeMemory(msg.data() + 6, static_cast<int>(msg.size() - 6), change));
    EXPECT_EQ(125, change.prmId);
    EXPECT_EQ(7, change.channel);
    EXPECT_EQ(3, change.index);
    EXPECT_EQ(0xFFFFFFC8u, change.value);

    // A text longer than its 8 bytes is cut; a byte from 80 up cannot travel.
    encodeVersionReport({{"BOOT", "V1.00"}, {"MAIN", "V1.02-long"}, {"SUB", "V\xE9"}}, msg);
    SysEx::VersionReport report;
    ASSERT_TRUE(SysEx::decodeVersion(msg.data() + 6, static_cast<int>(msg.size() - 6), report));
    ASSERT_EQ(3, report.count);
    EXPECT_EQ("V1.00", report.texts[0]);
    EXPECT_EQ("V1.02-lo", report.texts[1]);
    EXPECT_EQ("V?", report.texts[2]);
    // The loop leaves out the first and last byte, F0 and F7, which alone may be 80 or more.
    for (size_t i = 1; i + 1 < msg.size(); ++i)
        EXPECT_LT(msg[i], 0x80) << "byte " << i;
}

// EXPECT, because an ASSERT cannot stand in a function that returns a value; after a failure the
// caller's checks still run. Understood does not mean accepted: a refused bulk dump also decodes
// as true, with dumpOk false.
HostMessage decoded(const Bytes& msg)
{
    HostMessage m;
    EXPECT_TRUE(decodeHostMessage(msg.data(), msg.size(), m)) << describe(m);
    return m;
}

Bytes command(IModelService::XJ_COMMAND cmd, const void* data = nullptr, int size = 0)
{
    Bytes msg;
    EXPECT_TRUE(SysEx::encodeCommand(cmd, data, size, msg, nullptr));
    return msg;
}

// Every message of the library, built by the library's own encoders.
TEST(HostMessages, EveryMessageOfTheLibraryIsUnderstood)
{
    // The fields are item, channel, value and flags. Channel FFFF means all channels and flag 4
    // the forced form; for an effect the flags carry the insertion point.
    const PRM_INFO set{16, 3, 90, 0}, forced{97, 0xFFFF, 200, 4}, request{126, 2, 0, 0};
    const PRM_INFO assign{0, 5, 0, 1}, removal{0, 5, 0, 0};
    const char id[] = "EDITOR\n1.0.4";
    // Fields that a kind does not use must read 0. `number` depends on the kind: the scene to
    // store, the type of dump asked for, the monitor mode, or 50 for the meters.
    struct Case {
        const char* name;
        Bytes msg;
        HostMsg kind;
        uint32_t prmId, channel, value, flags, number;
    };
    const Case cases[] = {
        {"set", command(IModelService::XJ_SET_PRM, &set), HostMsg::SetPrm, 16, 3, 90, 0, 0},
        {"forced, all channels", command(IModelService::XJ_SET_PRM, &forced), HostMsg::SetPrm, 97, 0xFFFF, 200, 4, 0},
        {"request", command(IModelService::XJ_REQUEST_PRM, &request), HostMsg::RequestPrm, 126, 2, 0, 0, 0},
        {"store 1", command(IModelService::XJ_STORE), HostMsg::Store, 0, 0, 0, 0, 1},
        {"store 2", command(IModelService::XJ_STORE2), HostMsg::Store, 0, 0, 0, 0, 2},
        {"meter start", command(IModelService::XJ_START_METER), HostMsg::MeterStart, 0, 0, 0, 0, 50},
        {"meter stop", command(IModelService::XJ_STOP_METER), HostMsg::MeterStop, 0, 0, 0, 0, 50},
        {"version request", command(IModelService::XJ_REQUEST_VERSION), HostMsg::VersionRequest, 0, 0, 0, 0, 0},
        {"scene request", command(IModelService::XJ_REQUEST_SCENE), HostMsg::DumpRequest, 0, 0, 0, 0, 1},
        {"morph request", command(IModelService::XJ_REQUEST_MORPH), HostMsg::DumpRequest, 0, 0, 0, 0, 2},
        {"all-data request", command(IModelService::XJ_REQUEST_ALL), HostMsg::DumpRequest, 0, 0, 0, 0, 3},
        {"monitor mode 1", command(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 1), HostMsg::MonitorMatrixMode, 0,
         0, 0, 0, 1},
        {"effect assign", command(IModelService::XJ_FX_ASSIGN, &assign), HostMsg::FxAssign, 0, 5, 0, 0, 0},
        {"effect removal", command(IModelService::XJ_FX_RESET, &removal), HostMsg::FxReset, 0, 5, 0, 0, 0},
        {"port open", Bytes(std::begin(SysEx::kPortOpenMessage), std::end(SysEx::kPortOpenMessage)),
         HostMsg::PortOpen, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostMessage m = decoded(c.msg);
        EXPECT_EQ(static_cast<int>(c.kind), static_cast<int>(m.kind));
        EXPECT_EQ(c.prmId, m.prmId);
        EXPECT_EQ(c.channel, m.channel);
        EXPECT_EQ(c.value, m.value);
        EXPECT_EQ(c.flags, m.flags);
        EXPECT_EQ(c.number, m.number);
    }
    // The insertion point has a field of its own: the table expects flags 0 for this message
    // although the PRM_INFO held 1.
    HostMessage a = decoded(command(IModelService::XJ_FX_ASSIGN, &assign));
    EXPECT_EQ(1u, a.point);
    // The identification: the line feed travels as 00, the closing zero too.
    HostMessage text = decoded(command(IModelService::XJ_SEND_VERSION, id, sizeof id));
    EXPECT_EQ(HostMsg::VersionText, text.kind);
    // 6 + 1 + 5 + 1 = 13 characters. The length is given because the text holds zeros, and the
    // literal is split because \0 followed by 1 would be read as one octal escape.
    EXPECT_EQ(std::string("EDITOR\0" "1.0.4\0", 13), text.text);
}

TEST(HostMessages, BulkDumpsAreCheckedAndRefusalsExplained)
{
    // At i = 18 the pattern gives 18 * 7 + 3 = 129, above 7F, so the eighth bits have to survive
    // the 7-bit transport as well.
    Bytes data(700);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    Bytes dump;
    ASSERT_TRUE(SysEx::encodeBulkDump(data.data(), static_cast<int>(data.size()), 1, dump));
    HostMessage good = decoded(dump);
    EXPECT_EQ(HostMsg::BulkDump, good.kind);
    EXPECT_TRUE(good.dumpOk);
    EXPECT_EQ(1u, good.number);
    ASSERT_GE(good.data.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), good.data.begin()));

    // Each case changes one byte of a good dump. `reason` must occur in the refusal, so a dump
    // refused on other grounds fails the test.
    struct Bad {
        const char* name;
        size_t at;        // byte to change, from the end when `fromEnd`
        bool fromEnd;
        int delta;
        const char* reason;
    };
    const Bad bad[] = {
        {"checksum off by one", 2, true, 1, "checksum"},
        {"a data byte changed", 20, false, 1, "checksum"},
        {"wrong model", 3, false, 1, "model"},
        {"count one too high", 5, false, 1, "count"},
    };
    for (const Bad& b : bad) {
        Bytes msg = dump;
        uint8_t& byte = msg[b.fromEnd ? msg.size() - b.at : b.at];
        // The mask keeps the changed byte below 80. It stays a data byte, and the refusal has to
        // come from the check under test.
        byte = static_cast<uint8_t>((byte + b.delta) & 0x7F);
        HostMessage m = decoded(msg);
        EXPECT_EQ(HostMsg::BulkDump, m.kind) << b.name;
        EXPECT_FALSE(m.dumpOk) << b.name;
        EXPECT_NE(std::string::npos, m.refusal.find(b.reason)) << b.name << ": " << m.refusal;
    }
    // One byte too many before F7.
    Bytes longer = dump;
    // Goes in ahead of the checksum, which stays the last byte before F7.
    longer.insert(longer.end() - 2, 0x00);
    EXPECT_FALSE(decoded(longer).dumpOk);
}

TEST(HostMessages, RefusesWhatIsNotAZQ640Message)
{
    Bytes set;
    SysEx::encodeSetPrm(PRM_INFO{16, 3, 90, 0}, set);
    // Works on a copy of a good set, so the one changed byte is the cause of the refusal. Offset 1
    // is the maker, 4 the second model byte, 5 the group and 6 the sub-id.
    auto changed = [&](size_t at, uint8_t to) {
        Bytes b = set;
        b[at] = to;
        return b;
    };
    struct Case {
        const char* name;
        Bytes msg;
    };
    const Case cases[] = {
        {"foreign maker", changed(1, 0x43)},
        {"other model", changed(4, 0x41)},
        {"unknown group", changed(5, 0x07)},
        {"unknown memory sub-id", changed(6, 0x05)},
        {"value cut short", Bytes{0xF0, M, 0x10, M1, M2, 0x01, 0x01, 0x00, 0x00, 0x10, 0x00, 0xF7}},
        {"meter switch neither on nor off", Bytes{0xF0, M, 0x30, M1, M2, 0x02, 0x02, 0x32, 0x55, 0xF7}},
        {"bulk request of another form", Bytes{0xF0, M, 0x20, M1, M2, 0x01, 0x02, 0, 0, 0, 0, 1, 0xF7}},
        {"no F7", Bytes(set.begin(), set.end() - 1)},
        {"nothing but the header", Bytes{0xF0, M, 0x10, M1, M2, 0xF7}},
    };
    for (const Case& c : cases) {
        HostMessage m;
        EXPECT_FALSE(decodeHostMessage(c.msg.data(), c.msg.size(), m)) << c.name;
    }
    HostMessage m;
    EXPECT_FALSE(decodeHostMessage(nullptr, 0, m));
}

TEST(SysExFramer, JoinsSplitMessagesAndDropsWhatLiesBetween)
{
    // `dropped` counts the bytes that end up in no message: 9 and 8 in "bytes between", the first
    // F0 and the 1 in "F0 restarts".
    struct Case {
        const char* name;
        std::vector<Bytes> deliveries;
        std::vector<Bytes> messages;
        size_t dropped;
    };
    const Case cases[] = {
        {"split over two", {{0xF0, 1, 2}, {3, 0xF7}}, {{0xF0, 1, 2, 3, 0xF7}}, 0},
        {"two in one", {{0xF0, 1, 0xF7, 0xF0, 2, 0xF7}}, {{0xF0, 1, 0xF7}, {0xF0, 2, 0xF7}}, 0},
        {"bytes between", {{0xF0, 1, 0xF7, 9, 8}, {0xF0, 2, 0xF7}}, {{0xF0, 1, 0xF7}, {0xF0, 2, 0xF7}}, 2},
        {"F0 restarts", {{0xF0, 1, 0xF0, 2, 0xF7}}, {{0xF0, 2, 0xF7}}, 2},
        {"one byte at a time", {{0xF0}, {5}, {6}, {0xF7}}, {{0xF0, 5, 6, 0xF7}}, 0},
    };
    for (const Case& c : cases) {
        // A new framer for each case, so no open message or count carries over.
        SysExFramer framer;
        std::vector<Bytes> got;
        for (const Bytes& d : c.deliveries)
            framer.feed(d.data(), d.size(), [&](const uint8_t* p, size_t n) { got.emplace_back(p, p + n); });
        EXPECT_EQ(c.messages, got) << c.name;
        EXPECT_EQ(c.dropped, framer.takeDropped()) << c.name;
    }

    // A message that never ends is given up, and the next one still comes.
    SysExFramer framer;
    // The F7 does come, but after kMaxMessageLength + 10 bytes, and must not complete the message
    // that was given up.
    Bytes endless(SysEx::kMaxMessageLength + 10, 0x11);
    endless[0] = 0xF0;
    endless.push_back(0xF7);
    endless.insert(endless.end(), {0xF0, 4, 0xF7});
    std::vector<Bytes> got;
    framer.feed(endless.data(), endless.size(), [&](const uint8_t* p, size_t n) { got.emplace_back(p, p + n); });
    EXPECT_EQ(std::vector<Bytes>{Bytes({0xF0, 4, 0xF7})}, got);

    // The longest message the protocol allows comes through whole; one
    // byte more and all of it is dropped and counted. The next still comes.
    const Bytes next{0xF0, 5, 0xF7};
    for (const size_t length : {size_t{SysEx::kMaxMessageLength}, size_t{SysEx::kMaxMessageLength} + 1}) {
        Bytes stream(length, 0x22);
        stream.front() = 0xF0;
        stream.back() = 0xF7;
        const Bytes msg = stream;
        stream.insert(stream.end(), next.begin(), next.end());
        SysExFramer edge;
        std::vector<Bytes> came;
        edge.feed(stream.data(), stream.size(), [&](const uint8_t* p, size_t n) { came.emplace_back(p, p + n); });
        if (length == size_t{SysEx::kMaxMessageLength}) {
            // The inner parentheses are needed: without them the preprocessor would split the
            // macro's arguments at the comma inside the braces.
            EXPECT_EQ((std::vector<Bytes>{msg, next}), came) << length;
            EXPECT_EQ(0u, edge.takeDropped()) << length;
        } else {
            EXPECT_EQ(std::vector<Bytes>{next}, came) << length;
            // The count takes in F0 and F7 of the long message and nothing of `next`.
            EXPECT_EQ(length, edge.takeDropped()) << length;
        }
    }

    // Reset forgets a message in progress.
    framer.feed(endless.data(), 5, [&](const uint8_t*, size_t) { ADD_FAILURE(); });
    framer.reset();
    const Bytes tail{9, 0xF7};
    framer.feed(tail.data(), tail.size(), [&](const uint8_t*, size_t) { ADD_FAILURE(); });
}

}  // namespace
