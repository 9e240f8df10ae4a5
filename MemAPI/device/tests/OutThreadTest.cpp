// The output thread: chunking into writes of at most 64 KiB, holding,
// completions, failed writes and port changes.
#include "OutThread.h"
#include "PortFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes message(size_t n, unsigned char fill)
{
    Bytes m(n, fill);
    m.front() = 0xF0;
    m.back() = 0xF7;
    return m;
}

Bytes joined(std::initializer_list<const Bytes*> parts)
{
    Bytes out;
    for (const Bytes* p : parts)
        out.insert(out.end(), p->begin(), p->end());
    return out;
}

class OutThreadTest : public PortFixture {};

TEST_F(OutThreadTest, ChunksAtMost64KiBAndKeepsTheUnsentTail)
{
    const struct {
        const char* name;
        std::vector<size_t> messages;
        std::vector<size_t> writes;
    } cases[] = {
        {"three of 40000", {40000, 40000, 40000}, {65536, 54464}},
        {"exactly 65536, then more", {65536, 10}, {65536, 10}},
        {"small ones gathered", {19, 19, 12}, {50}},
        {"one of 200000", {200000}, {65536, 65536, 65536, 3392}},
    };
    for (const auto& c : cases) {
        driver.clearWrites(0);
        OutThread out(port);
        out.lockOutput(true);
        out.start();
        std::vector<Bytes> sent;
        for (size_t i = 0; i < c.messages.size(); ++i) {
            sent.push_back(message(c.messages[i], static_cast<unsigned char>(i + 1)));
            ASSERT_TRUE(out.sendSysEx(sent.back(), true));
        }
        out.lockOutput(false);
        ASSERT_TRUE(eventually([&] { return out.pendingBytes() == 0; })) << c.name;
        EXPECT_EQ(c.writes, writeSizes(kUsbWriteAsync)) << c.name;
        Bytes all;
        for (const Bytes& s : sent)
            all.insert(all.end(), s.begin(), s.end());
        EXPECT_EQ(all, asyncBytes()) << c.name;
        driver.flush();
    }
}

TEST_F(OutThreadTest, HeldOutputStaysBufferedUntilReleased)
{
    OutThread out(port);
    out.start();
    out.lockOutput(true);
    Bytes a = message(19, 1), b = message(19, 2);
    out.sendSysEx(a, true);
    out.sendSysEx(b, true);
    out.wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(driver.writes(0).empty());
    EXPECT_EQ(38u, out.pendingBytes());
    out.lockOutput(false);
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    EXPECT_EQ(std::vector<size_t>{38}, writeSizes(kUsbWriteAsync));
    EXPECT_EQ(joined({&a, &b}), asyncBytes());
}

TEST_F(OutThreadTest, FailedWriteDropsEverythingBuffered)
{
    OutThread out(port);
    out.lockOutput(true);
    out.start();
    driver.setWriteResult(0, static_cast<int32_t>(E_FAIL));
    out.sendSysEx(message(40000, 1), true);
    out.sendSysEx(message(40000, 2), true);
    out.lockOutput(false);
    ASSERT_TRUE(eventually([&] { return out.bufferCount() == 0; }));
    EXPECT_EQ(0u, out.pendingBytes());
    EXPECT_TRUE(driver.writes(0).empty());

    // The port recovers; later output goes out alone.
    driver.setWriteResult(0, 0);
    Bytes c = message(12, 3);
    out.sendSysEx(c, true);
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    EXPECT_EQ(c, asyncBytes());
}

// Every way output is lost reaches the listener, on the output thread,
// once per loss: a refused write (with what was buffered behind it), a
// failed synchronous write, a write whose completion never comes.
TEST_F(OutThreadTest, LostOutputIsToldToTheListener)
{
    std::atomic<int> told{0};
    OutThread out(port);
    out.setLossListener([&] { ++told; });
    out.start();

    driver.setWriteResult(0, static_cast<int32_t>(E_FAIL));
    out.sendSysEx(message(12, 1), true);
    ASSERT_TRUE(eventually([&] { return told == 1; }));
    EXPECT_EQ(1u, out.lostWrites());
    EXPECT_FALSE(out.sendSysEx(message(10, 2), false));
    ASSERT_TRUE(eventually([&] { return told == 2; }));
    EXPECT_EQ(2u, out.lostWrites());

    // A write taken but never completed is given up on within its bound,
    // and told once; the output goes on meanwhile.
    driver.setWriteResult(0, 0);
    driver.holdCompletions(true);
    out.sendSysEx(message(12, 3), true);
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    ASSERT_TRUE(eventually([&] { return told == 3; }, OutThread::kCompletionWaitMs * 3));
    EXPECT_EQ(3u, out.lostWrites());
    EXPECT_FALSE(out.isWriteInFlight());
    Bytes d = message(12, 4);
    out.sendSysEx(d, true);
    ASSERT_TRUE(driver.waitForWrites(0, 2));
    EXPECT_EQ(d, driver.writes(0).back().bytes);
    // Its late completion frees it and counts nothing more.
    driver.releaseCompletions();
    driver.flush();
    EXPECT_EQ(3u, out.lostWrites());
    EXPECT_EQ(3, told.load());

    // Once null is set no call is running or comes.
    out.setLossListener(nullptr);
    driver.setWriteResult(0, static_cast<int32_t>(E_FAIL));
    out.sendSysEx(message(12, 5), true);
    ASSERT_TRUE(eventually([&] { return out.lostWrites() == 4; }));
    EXPECT_EQ(3, told.load());
}

// A driver that is only busy took nothing: the same bytes go again, in
// their order, and nothing is lost or told.
TEST_F(OutThreadTest, BusyWriteIsWrittenAgain)
{
    std::atomic<int> told{0};
    OutThread out(port);
    out.setLossListener([&] { ++told; });
    out.lockOutput(true);
    out.start();
    driver.setWriteResult(0, static_cast<int32_t>(kUsbWriteBusy));
    // The second crosses the 64 KiB limit: its head is in the first write.
    Bytes a = message(40000, 1), b = message(40000, 2), c = message(12, 3);
    out.sendSysEx(a, true);
    out.sendSysEx(b, true);
    out.sendSysEx(c, true);
    out.lockOutput(false);
    ASSERT_TRUE(eventually([&] { return driver.calls().size() > 2; }));
    EXPECT_TRUE(driver.writes(0).empty());
    EXPECT_EQ(80012u, out.pendingBytes());
    driver.setWriteResult(0, 0);
    ASSERT_TRUE(eventually([&] { return out.pendingBytes() == 0; }));
    EXPECT_EQ(joined({&a, &b, &c}), asyncBytes());
    EXPECT_EQ(0u, out.lostWrites());
    EXPECT_EQ(0, told.load());
}

TEST_F(OutThreadTest, PendingResultCountsAsAccepted)
{
    driver.setWriteResult(0, kUsbWritePending);
    OutThread out(port);
    out.start();
    Bytes a = message(12, 1);
    out.sendSysEx(a, true);
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    EXPECT_TRUE(eventually([&] { return out.pendingBytes() == 0 && out.bufferCount() == 0; }));
    EXPECT_EQ(a, asyncBytes());
}

TEST_F(OutThreadTest, CompletionsLetTheNextWriteGoAndFreeChunks)
{
    driver.holdCompletions(true);
    OutThread out(port);
    out.start();
    out.sendSysEx(message(12, 1), true);
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    // Held completions keep the write in flight.
    EXPECT_TRUE(eventually([&] { return out.isWriteInFlight(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(out.isWriteInFlight());
    driver.releaseCompletions();
    EXPECT_TRUE(eventually([&] { return !out.isWriteInFlight(); }));
    // Chunks still in flight at destruction are freed (LeakSanitizer).
    driver.holdCompletions(true);
    out.sendSysEx(message(12, 2), true);
    ASSERT_TRUE(driver.waitForWrites(0, 2));
}

TEST_F(OutThreadTest, SyncWriteGoesAtOnceAfterPendingOutput)
{
    OutThread out(port);
    out.start();
    Bytes a = message(12, 1), s = message(10, 9);
    out.sendSysEx(a, true);
    EXPECT_TRUE(out.sendSysEx(s, false));
    auto writes = driver.writes(0);
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(kUsbWriteAsync, writes[0].mode);
    EXPECT_EQ(kUsbWriteSync, writes[1].mode);
    EXPECT_EQ(s, writes[1].bytes);

    driver.setWriteResult(0, static_cast<int32_t>(E_FAIL));
    EXPECT_FALSE(out.sendSysEx(s, false));
}

TEST_F(OutThreadTest, PortChangeDropsOutputMeantForTheOldPort)
{
    OutThread out(port);
    out.start();
    EXPECT_EQ(1, driver.observerCount(0, kUsbPortObserverComplete));
    out.lockOutput(true);
    out.sendSysEx(message(12, 1), true);
    out.setAsyncPort(nullptr);
    EXPECT_EQ(0, driver.observerCount(0, kUsbPortObserverComplete));
    EXPECT_EQ(0u, out.pendingBytes());
    // No port: nothing is kept for a later one, and sync writes fail.
    EXPECT_FALSE(out.sendSysEx(message(12, 2), true));
    EXPECT_FALSE(out.sendSysEx(message(12, 3), false));
    out.setAsyncPort(otherPort);
    EXPECT_EQ(1, driver.observerCount(0, kUsbPortObserverComplete));
    out.lockOutput(false);
    Bytes d = message(12, 4);
    out.sendSysEx(d, true);
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    auto writes = driver.writes(0);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(d, writes[0].bytes);
}

TEST_F(OutThreadTest, DestructionUnregistersTheCompletionObserver)
{
    {
        OutThread out(port);
        out.start();
        out.sendSysEx(message(12, 1), true);
        driver.waitForWrites(0, 1);
    }
    driver.flush();
    EXPECT_EQ(0, driver.observerCount(0, kUsbPortObserverComplete));
}

}  // namespace
