// TermThread must end the low side's thread promptly whatever step it is in,
// and a stopped low side never keeps the device.
#include "IpcTestSupport.h"
#include "Peer.h"
#include "RecordingHandler.h"
#include "XJNames.h"
#include "XJSwitcherLow.h"

#include <gtest/gtest.h>

#include <unistd.h>

using ipctest::Peer;
using ipctest::RecordedHolder;
using ipctest::RecordingHandler;
using ipctest::SemValue;
using ipctest::Stopwatch;

namespace {

class LowSideStop : public ipctest::HandoverFixture {
protected:
    void stopPromptly()
    {
        const Stopwatch w;
        low.TermThread();
        EXPECT_LT(w.seconds(), 1.0);
        EXPECT_FALSE(low.IsRunning());
    }
    std::optional<int> mutexCount() { return SemValue(XJNames::HandoverMutex()); }
    void start() { low.Start(new RecordingHandler(log)); }

    RecordingHandler::Log log;  // outlives the low side and its handler
    CXJSwitcherLow low;
};

TEST_F(LowSideStop, WhileWaitingForTheMutex)
{
    Peer high(IPC_PEER, {});
    ASSERT_EQ(high.ask("high-begin", "begin").substr(0, 7), "begin 0");
    start();
    ASSERT_TRUE(log.waitFor("WillGetMutex"));
    usleep(100 * 1000);
    stopPromptly();
    EXPECT_EQ(log.count("DidGetMutex"), 0);
    EXPECT_EQ(mutexCount(), 0);
    EXPECT_EQ(RecordedHolder(), high.pid());
}

TEST_F(LowSideStop, WhileHoldingTheDeviceGivesItBack)
{
    start();
    ASSERT_TRUE(log.waitFor("DidGetMutex"));
    usleep(100 * 1000);
    stopPromptly();
    // The release steps ran; the loop ended before DidReleaseMutex.
    EXPECT_EQ(log.count("WillReleaseMutex"), 1);
    EXPECT_EQ(log.count("DidReleaseMutex"), 0);
    EXPECT_EQ(log.count("DidGetMutex"), 1);
    EXPECT_EQ(mutexCount(), 1);
    EXPECT_EQ(RecordedHolder(), std::nullopt);
}

TEST_F(LowSideStop, GrantedAfterTheStopGivesTheDeviceBack)
{
    // The stop lands before the wait for the free mutex, which then grants
    // it at once: the loop sees the stop with the device in hand.
    log.holdGet = true;  // WillGetMutex returns only on Term
    start();
    ASSERT_TRUE(log.waitFor("WillGetMutex"));
    stopPromptly();
    EXPECT_EQ(log.count("DidGetMutex"), 0);
    EXPECT_EQ(mutexCount(), 1);
    EXPECT_EQ(RecordedHolder(), std::nullopt);
}

TEST_F(LowSideStop, WhileTheHandlerIsGivingTheDeviceUp)
{
    log.holdRelease = true;  // WillReleaseMutex returns only on Term
    start();
    ASSERT_TRUE(log.waitFor("DidGetMutex"));
    Peer high(IPC_PEER, {});
    high.send("high-begin");
    ASSERT_TRUE(log.waitFor("WillReleaseMutex"));
    stopPromptly();
    EXPECT_EQ(log.count("DidReleaseMutex"), 0);
    EXPECT_EQ(high.expect("begin").substr(0, 7), "begin 0");
    EXPECT_EQ(RecordedHolder(), high.pid());
}

TEST_F(LowSideStop, DuringThePauseAfterGivingUp)
{
    start();
    ASSERT_TRUE(log.waitFor("DidGetMutex"));
    Peer high(IPC_PEER, {});
    high.send("high-begin");
    ASSERT_TRUE(log.waitFor("DidReleaseMutex"));
    stopPromptly();
    EXPECT_EQ(high.expect("begin").substr(0, 7), "begin 0");
    // Once the high side lets go the device stays free: the stopped low side
    // did not go back for it.
    EXPECT_EQ(high.ask("high-end", "ended"), "ended");
    EXPECT_EQ(mutexCount(), 1);
    EXPECT_EQ(log.count("WillGetMutex"), 1);
}

TEST_F(LowSideStop, RightAfterStartAgainAndAgain)
{
    // Stops land before, inside and after the first wait; a signal that
    // arrives before the thread blocks must not hang TermThread.
    for (int i = 0; i < 25; ++i) {
        const int granted = log.count("DidGetMutex");
        start();
        if (i % 5 == 4) {
            EXPECT_TRUE(log.waitFor("DidGetMutex", granted + 1, 2));
        }
        stopPromptly();
        ASSERT_EQ(mutexCount(), 1) << "round " << i;
        ASSERT_EQ(RecordedHolder(), std::nullopt) << "round " << i;
    }
    // And the object still hands over after all that.
    const int granted = log.count("DidGetMutex");
    start();
    EXPECT_TRUE(log.waitFor("DidGetMutex", granted + 1));
}

}  // namespace
