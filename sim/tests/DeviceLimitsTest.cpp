// What the simulated device keeps for messages from a host that asks too
// much: only the stores it has, and a traffic log of bounded size; the
// host's writes of items as a traffic budget counts them.
#include "Device.h"
#include "DeviceMessages.h"
#include "SysExCodec.h"
#include "TrafficLog.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim;
using Bytes = std::vector<uint8_t>;

// Keeps the device's messages in the order they were sent, for tests to count. It reports a
// listening host at all times and ignores the flag that comes with a message.
class NullOutput : public DeviceOutput {
public:
    void toHost(Bytes msg, bool) override { sent.push_back(std::move(msg)); }
    bool hostListening() override { return true; }
    std::vector<Bytes> sent;
};

// A store message for any 16-bit number, made from the library's own.
Bytes storeMessage(uint16_t number)
{
    Bytes msg;
    EXPECT_TRUE(SysEx::encodeCommand(IModelService::XJ_STORE, nullptr, 0, msg, nullptr));
    // The number is the last three bytes before F7, seven bits each.
    const size_t end = msg.size() - 1;
    // Data bytes in a SysEx message stay below 0x80, so 16 bits are split 2 + 7 + 7. 1000 becomes
    // 00 07 68 (7 * 128 + 104), and 65535 becomes 03 7F 7F.
    msg[end - 3] = static_cast<uint8_t>((number >> 14) & 0x03);
    msg[end - 2] = static_cast<uint8_t>((number >> 7) & 0x7F);
    msg[end - 1] = static_cast<uint8_t>(number & 0x7F);
    HostMessage m;
    // Decoding the patched message proves that the right three bytes were changed; if the
    // encoder's layout moved, this would fail here and not in the tests that use the message.
    EXPECT_TRUE(decodeHostMessage(msg.data(), msg.size(), m));
    EXPECT_EQ(m.number, number);
    return msg;
}

TEST(DeviceStores, OnlyTheStoresTheDeviceHasKeepAnImage)
{
    NullOutput out;
    TrafficLog log;
    Device device(out, log);
    ASSERT_TRUE(device.valid());
    int64_t now = 1000;
    // 0 and 3 lie just outside the stores 1 and 2 that are accepted below. 0xFFFF comes last
    // because the check of the log looks at its last line.
    for (uint16_t number : {0, 3, 21, 127, 1000, 0xFFFF}) {
        const Bytes msg = storeMessage(number);
        device.hostBytes(msg.data(), msg.size(), ++now);
    }
    EXPECT_TRUE(device.status().storedScenes.empty());
    EXPECT_TRUE(out.sent.empty()) << "a refused store is not reported done";
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("store 65535 refused"), std::string::npos) << lines.back();

    // Store 2 is written twice: it is listed once in storedScenes, yet each of the three stores is
    // answered with a message.
    for (uint16_t number : {1, 2, 2}) {
        const Bytes msg = storeMessage(number);
        device.hostBytes(msg.data(), msg.size(), ++now);
    }
    EXPECT_EQ(device.status().storedScenes, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(out.sent.size(), 3u);
}

TEST(TrafficLogSize, BoundedByBytesAndLongTextsShortened)
{
    TrafficLog log;
    const std::string huge(3000, 'n');
    const Bytes payload(3000, 0x41);
    // About 12 million characters of text and as many payload bytes go in, so the log has to drop
    // lines. The counter stands at the front of the text, where it survives the shortening and
    // identifies the line.
    for (int i = 0; i < 4000; ++i)
        log.add(i, TrafficLog::kIn, "identification \"" + std::to_string(i) + huge + "\"", payload.data(),
                payload.size());
    EXPECT_LE(log.bytes(), TrafficLog::kMaxBytes);
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& l : lines)
        ASSERT_LT(l.size(), 600u) << l.substr(0, 80);
    EXPECT_NE(lines.back().find("identification \"3999"), std::string::npos);
    // The line must state the full length of the text, not the shortened one: 20 characters up to
    // 3999, 3000 of filler and the closing quote make 3021.
    const size_t lastLength = std::string("identification \"3999" + huge + "\"").size();
    EXPECT_NE(lines.back().find("(" + std::to_string(lastLength) + " characters)"), std::string::npos)
        << lines.back();
    EXPECT_NE(lines.back().find("(3000 bytes)"), std::string::npos) << lines.back();

    // Asked for at most some bytes: the newest lines that fit, in order.
    const std::vector<std::string> some = log.lines(2000);
    size_t total = 0;
    // One more byte is counted per line, as for a line break. With lines under 600 characters at
    // least three fit into 2000, so asking for two below is no tight demand.
    for (const std::string& l : some)
        total += l.size() + 1;
    EXPECT_LE(total, 2000u);
    ASSERT_GE(some.size(), 2u);
    EXPECT_EQ(some.back(), lines.back());
    EXPECT_EQ(some[some.size() - 2], lines[lines.size() - 2]);
    // When not even the newest line fits, the result is empty; no line is cut to size.
    EXPECT_TRUE(log.lines(10).empty());

    log.clear();
    // The byte count has to fall to zero with the lines, or the bound would soon push out new
    // ones; the add below shows the log still works.
    EXPECT_EQ(log.bytes(), 0u);
    log.add(1, TrafficLog::kEvent, "short");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(TrafficLogWrites, OnlyTheHostsWritesOfItemsAreNumbered)
{
    NullOutput out;
    TrafficLog log;
    Device device(out, log);
    ASSERT_TRUE(device.valid());
    Bytes set, request, meters, assign, reset;
    SysEx::encodeSetPrm(IModelService::PRM_INFO{16, 3, 90, 0}, set);
    SysEx::encodeGetPrm(IModelService::PRM_INFO{16, 3, 0, 0}, request);
    SysEx::encodeStartMeter(true, meters);
    // A strip assigned to channel 5 and taken off it again.
    SysEx::encodeFxAssign(IModelService::PRM_INFO{0, 5, 0, 1}, true, assign);
    SysEx::encodeFxAssign(IModelService::PRM_INFO{0, 5, 0, 0}, false, reset);
    // Seven messages give five writes: the request and the meter start change no item. The same
    // set is sent at both ends and gets a number each time, so repeats are not merged.
    for (const Bytes& m : {set, request, meters, storeMessage(1), assign, reset, set})
        device.hostBytes(m.data(), m.size(), 7);
    // A change made at the panel does not come from the host, so it must not appear among the five
    // writes below.
    ASSERT_TRUE(device.panelSet(48, 0, 0, 77, Device::PanelForm::kPlain, 8, nullptr, nullptr));

    const std::vector<TrafficLog::Write> w = log.writesAfter(0, 100);
    ASSERT_EQ(5u, w.size());
    // The item names the parameter, channel and element, while the value 90 is left out; writes of
    // different values to one place therefore share a name.
    EXPECT_EQ("prm 16 3 0", w[0].item);
    EXPECT_EQ("store 1", w[1].item);
    EXPECT_EQ("fx 5", w[2].item) << "an assignment is a write";
    EXPECT_EQ("fx 5", w[3].item) << "a reset is a write";
    EXPECT_EQ("prm 16 3 0", w[4].item);
    EXPECT_EQ(5u, w[4].seq);
    EXPECT_EQ(7, w[4].ms);
    EXPECT_EQ(6u, log.nextWrite());
    // The number given is one already seen: after 4 only write 5 is left.
    EXPECT_EQ(1u, log.writesAfter(4, 100).size());
    EXPECT_EQ(2u, log.writesAfter(0, 2).size()) << "at most as many as asked for";
    log.clear();
    EXPECT_EQ(5u, log.writesAfter(0, 100).size()) << "clearing the lines keeps the writes";
}

TEST(TrafficLogWrites, TheOldestGoBeyondTheLimitAndAreToldLost)
{
    TrafficLog log;
    // Numbers start at 1, so five writes beyond the limit push out 1 to 5, and 6 becomes the
    // oldest one kept.
    for (size_t i = 0; i < TrafficLog::kMaxWrites + 5; ++i)
        log.addWrite(static_cast<int64_t>(i), "prm 48 0 0");
    // What is lost depends on where the reader stands: one that has seen nothing missed five, one
    // that has seen up to 5 missed none.
    EXPECT_EQ(5u, log.writesLostAfter(0));
    EXPECT_EQ(0u, log.writesLostAfter(5));
    // With room for one write, the oldest one kept is returned, so a reader can go on from its
    // number without a gap.
    const std::vector<TrafficLog::Write> w = log.writesAfter(0, 1);
    ASSERT_EQ(1u, w.size());
    EXPECT_EQ(6u, w[0].seq);
}

}  // namespace
