// The receive cutter: deliveries split, joined and mixed with garbage
// become whole messages, decoded on the receive thread.
#include "FakeMemAPI.h"
#include "MidiReceiveThread.h"
#include "Recorders.h"
#include "SysExFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<unsigned char>;

// A meter block carrying one value: a message the cutter's output can be
// recognised by.
Bytes meter(unsigned v)
{
    // The value goes out as three 7-bit groups, highest first, so no value byte can look like F0
    // or F7. 300 becomes 00 02 2C; anything above 21 bits is cut off.
    return {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x02, 0x02, static_cast<unsigned char>(v >> 14 & 0x7F),
            static_cast<unsigned char>(v >> 7 & 0x7F), static_cast<unsigned char>(v & 0x7F), 0xF7};
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes the half-open range from..to, so part(a, 0, 3) and part(a, 3, a.size()) join back into a
// without overlap. to must not exceed b.size().
Bytes part(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to)); }

// Feeds each delivery to a fresh thread and returns the decoded values in order of arrival. The
// observer is declared outside the inner block because the thread holds a pointer to it and must
// be gone first.
std::vector<unsigned> received(const std::vector<Bytes>& deliveries)
{
    RecordingMeterObserver meters;
    {
        MidiReceiveThread t(nullptr, &meters, nullptr);
        for (const Bytes& d : deliveries)
            t.enqueue(d.data(), static_cast<int>(d.size()));
        // The wait is bounded at 5000 turns of at least a millisecond. Running out is not reported
        // here; it shows as missing values in the caller's comparison.
        for (int i = 0; i < 5000 && !t.isQueueEmpty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<unsigned> values;
    for (const auto& b : meters.blocks())
        values.insert(values.end(), b.begin(), b.end());
    return values;
}

TEST(ReceiveCutter, Deliveries)
{
    const Bytes a = meter(1), b = meter(2), c = meter(3);
    const struct {
        const char* name;
        std::vector<Bytes> deliveries;
        // Comparing the whole list catches a lost, repeated or reordered message, as well as
        // garbage taken for one.
        std::vector<unsigned> values;
    } cases[] = {
        {"whole", {a}, {1}},
        {"two in one delivery", {cat({a, b})}, {1, 2}},
        {"split in two", {part(a, 0, 3), part(a, 3, a.size())}, {1}},
        {"split in three, byte by byte at the end",
         {part(a, 0, 5), part(a, 5, 10), part(a, 10, 11)}, {1}},
        {"split across two messages", {cat({a, part(b, 0, 4)}), cat({part(b, 4, b.size()), c})}, {1, 2, 3}},
        {"garbage between messages dropped", {cat({a, {0x12, 0x34, 0x00}, b}), {0x55, 0x66}, c}, {1, 2, 3}},
        {"garbage after F7, then a new delivery", {cat({a, {0x12, 0x34}}), b}, {1, 2}},
        {"continuation without a fragment dropped", {part(a, 3, a.size()), b}, {2}},
        {"new F0 drops the unfinished message", {part(a, 0, 6), b}, {2}},
        {"F0 inside a delivery drops the unfinished message", {cat({part(a, 0, 6), b})}, {2}},
        {"lone F7", {{0xF7}, a}, {1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.values, received(c.deliveries)) << c.name;
}

TEST(ReceiveCutter, OverlongMessageIsDropped)
{
    const Bytes a = meter(1), b = meter(2);
    // A message longer than the longest dump: its bytes, F7 included, are
    // dropped, and the stream recovers at the next F0.
    Bytes huge = {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x02, 0x02};
    // The filler 0x01 is a plain data byte, so only the length can get this message dropped. With
    // the F7 it is kMaxMessageLength + 11 bytes long.
    huge.resize(static_cast<size_t>(SysEx::kMaxMessageLength) + 10, 0x01);
    huge.push_back(0xF7);
    // The split at 9000 puts F0 in one delivery and F7 in the next, so the drop has to hold across
    // deliveries. huge must be at least 9000 bytes for the ranges to be valid.
    EXPECT_EQ((std::vector<unsigned>{1, 2}), received({a, part(huge, 0, 9000), part(huge, 9000, huge.size()), b}));
}

TEST(ReceiveThread, DecodesOnItsOwnThreadIntoMemory)
{
    auto* memory = new FakeMemAPI;
    std::thread::id decoder;
    {
        MidiReceiveThread t(memory, nullptr, nullptr);
        // The bytes 0x10, 0x02 and 0x5A, each after zero bytes, come back below as prmId 16,
        // channel 2 and value 90.
        const Bytes msg = {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x01, 0x01, 0x00, 0x00, 0x10,
                           0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x5A, 0xF7};
        t.enqueue(msg.data(), static_cast<int>(msg.size()));
        // Decoding happens on another thread, so the test waits for the call itself before reading
        // what was recorded.
        ASSERT_TRUE(memory->waitForCalls(1));
    }
    auto sets = memory->sets();
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(16, sets[0].prmId);
    EXPECT_EQ(2, sets[0].channel);
    EXPECT_EQ(90u, sets[0].value);
    EXPECT_FALSE(sets[0].send);
    memory->Release();
}

TEST(ReceiveThread, IgnoresDeliveriesAfterStop)
{
    RecordingMeterObserver meters;
    MidiReceiveThread t(nullptr, &meters, nullptr);
    // Stopping first means nothing is left to drain the queue, so a delivery that was still
    // accepted would stay there and fail the check.
    t.stop();
    const Bytes a = meter(1);
    t.enqueue(a.data(), static_cast<int>(a.size()));
    t.enqueue(nullptr, 5);
    EXPECT_TRUE(t.isQueueEmpty());
}

}  // namespace
