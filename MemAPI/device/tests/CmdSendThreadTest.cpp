// The command queue: the merge rule, batches, synchronous commands, port
// changes and stopping.
#include "BulkDump.h"
#include "CmdSendThread.h"
#include "CommandData.h"
#include "PortFixture.h"
#include "SetPrmMessage.h"
#include "SysExCodec.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using Bytes = std::vector<unsigned char>;
using PRM_INFO = IModelService::PRM_INFO;
using Cmd = IModelService::XJ_COMMAND;

struct Step {
    Cmd cmd;
    uint16_t prmId, channel;
    uint32_t value;
    uint16_t flags;
};

std::string apply(const std::vector<Step>& steps)
{
    std::deque<CommandData*> queue;
    for (const Step& s : steps) {
        PRM_INFO info{s.prmId, s.channel, s.value, s.flags};
        const void* data = s.cmd == IModelService::XJ_SET_PRM || s.cmd == IModelService::XJ_REQUEST_PRM
                               ? &info
                               : nullptr;
        if (CmdSendThread::isNeededEnqueueData(queue, s.cmd, data))
            queue.push_back(new CommandData(s.cmd, data, 0));
    }
    std::ostringstream out;
    for (CommandData* c : queue) {
        out << c->command();
        if (const PRM_INFO* p = c->prmInfo())
            out << ":" << p->prmId << "/" << p->channel << "=" << p->value << (p->flags ? "f" : "");
        out << " ";
        delete c;
    }
    return out.str();
}

constexpr Cmd SET = IModelService::XJ_SET_PRM;

constexpr uint16_t ALL = 0xFFFF;

TEST(CommandQueue, MergeRule)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::string queue;
    } cases[] = {
        {"same item and channel: newest value in place", {{SET, 10, 2, 1, 0}, {SET, 10, 2, 2, 0}}, "0:10/2=2 "},
        {"other channel", {{SET, 10, 2, 1, 0}, {SET, 10, 3, 2, 0}}, "0:10/2=1 0:10/3=2 "},
        {"newer flags kept", {{SET, 10, 2, 1, 0}, {SET, 10, 2, 2, 4}}, "0:10/2=2f "},
        {"over other items of the channel",
         {{SET, 10, 2, 1, 0}, {SET, 20, 2, 5, 0}, {SET, 10, 2, 3, 0}}, "0:10/2=3 0:20/2=5 "},
        {"not across ChPairOnf", {{SET, 10, 2, 1, 0}, {SET, 0, 2, 1, 0}, {SET, 10, 2, 2, 0}},
         "0:10/2=1 0:0/2=1 0:10/2=2 "},
        {"ChPairOnf never merged", {{SET, 0, 2, 1, 0}, {SET, 0, 2, 0, 0}}, "0:0/2=1 0:0/2=0 "},
        {"not across FxRevType", {{SET, 10, 2, 1, 0}, {SET, 105, 2, 1, 0}, {SET, 10, 2, 2, 0}},
         "0:10/2=1 0:105/2=1 0:10/2=2 "},
        {"FxRevType never merged", {{SET, 105, 0, 1, 0}, {SET, 105, 0, 2, 0}}, "0:105/0=1 0:105/0=2 "},
        {"ChPairOnf of another channel is no barrier",
         {{SET, 10, 2, 1, 0}, {SET, 0, 4, 1, 0}, {SET, 10, 2, 2, 0}}, "0:10/2=2 0:0/4=1 "},
        {"not across a scene dump",
         {{SET, 10, 2, 1, 0}, {IModelService::XJ_SCENE_DUMP, 0, 0, 0, 0}, {SET, 10, 2, 2, 0}},
         "0:10/2=1 2 0:10/2=2 "},
        {"not across a morph dump",
         {{SET, 10, 2, 1, 0}, {IModelService::XJ_MORPH_DUMP, 0, 0, 0, 0}, {SET, 10, 2, 2, 0}},
         "0:10/2=1 7 0:10/2=2 "},
        {"not across a store", {{SET, 10, 2, 1, 0}, {IModelService::XJ_STORE, 0, 0, 0, 0}, {SET, 10, 2, 2, 0}},
         "0:10/2=1 1 0:10/2=2 "},
        {"not across store 2", {{SET, 10, 2, 1, 0}, {IModelService::XJ_STORE2, 0, 0, 0, 0}, {SET, 10, 2, 2, 0}},
         "0:10/2=1 6 0:10/2=2 "},
        // An effect assignment sets up its block anew on the device: a
        // strip value set after it must reach the device after it.
        {"not across an effect assignment",
         {{SET, 86, 1, 1, 0}, {IModelService::XJ_FX_ASSIGN, 0, 0, 0, 0}, {SET, 86, 1, 5, 0}},
         "0:86/1=1 " + std::to_string(IModelService::XJ_FX_ASSIGN) + " 0:86/1=5 "},
        {"not across an effect removal",
         {{SET, 86, 1, 1, 0}, {IModelService::XJ_FX_RESET, 0, 0, 0, 0}, {SET, 86, 1, 5, 0}},
         "0:86/1=1 " + std::to_string(IModelService::XJ_FX_RESET) + " 0:86/1=5 "},
        {"over other commands", {{SET, 10, 2, 1, 0}, {IModelService::XJ_REQUEST_PRM, 10, 2, 0, 0},
                                 {IModelService::XJ_START_METER, 0, 0, 0, 0}, {SET, 10, 2, 2, 0}},
         "0:10/2=2 10 4 "},
        {"not across an all-channel setting of the item",
         {{SET, 10, 2, 1, 0}, {SET, 10, ALL, 7, 0}, {SET, 10, 2, 2, 0}}, "0:10/2=1 0:10/65535=7 0:10/2=2 "},
        {"an all-channel setting not across one channel's",
         {{SET, 10, ALL, 1, 0}, {SET, 10, 2, 7, 0}, {SET, 10, ALL, 2, 0}}, "0:10/65535=1 0:10/2=7 0:10/65535=2 "},
        {"all-channel settings merge with each other", {{SET, 10, ALL, 1, 0}, {SET, 10, ALL, 2, 0}}, "0:10/65535=2 "},
        {"all-channel setting of another item is no barrier",
         {{SET, 10, 2, 1, 0}, {SET, 11, ALL, 7, 0}, {SET, 10, 2, 2, 0}}, "0:10/2=2 0:11/65535=7 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.queue, apply(c.steps)) << c.name;

    std::deque<CommandData*> queue;
    EXPECT_TRUE(CmdSendThread::isNeededEnqueueData(queue, SET, nullptr));
}

class SendThreadTest : public PortFixture {
protected:
    // The writes tried on the port so far, taken or not.
    long writeTries()
    {
        const auto calls = driver.calls();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Write", 0) == 0; });
    }
    // Settings 1, 2 and 3 of one item made while the port is busy (its
    // first write tried past triesBefore), then the port free again: only
    // the first and the last reach it.
    void dragWhileBusy(CmdSendThread& t, long triesBefore)
    {
        driver.setWriteResult(0, static_cast<int32_t>(kUsbWriteBusy));
        PRM_INFO first{3, 5, 1, 0};
        ASSERT_TRUE(t.enqueue(SET, &first, 0, false));
        ASSERT_TRUE(eventually([&] { return writeTries() > triesBefore; }));
        PRM_INFO second{3, 5, 2, 0};
        ASSERT_TRUE(t.enqueue(SET, &second, 0, false));
        // Time for a send thread that does not wait for the output to take it;
        // the outcome is read from the port below.
        eventually([&] { return t.isQueueEmpty(); }, 300);
        PRM_INFO third{3, 5, 3, 0};
        ASSERT_TRUE(t.enqueue(SET, &third, 0, false));
        driver.setWriteResult(0, 0);
        const Bytes last = setPrmMessage(3, 5, 3);
        ASSERT_TRUE(eventually([&] {
            const Bytes all = asyncBytes();
            return std::search(all.begin(), all.end(), last.begin(), last.end()) != all.end();
        }));
        Bytes expected = setPrmMessage(3, 5, 1);
        expected.insert(expected.end(), last.begin(), last.end());
        EXPECT_EQ(expected, asyncBytes());
    }
};

TEST_F(SendThreadTest, BatchIsHeldUntilClosedThenWrittenInOneGo)
{
    CmdSendThread t(port);
    for (uint16_t i = 0; i < 3; ++i) {
        PRM_INFO info{static_cast<uint16_t>(16 + i), 0, 100u + i, 0};
        ASSERT_TRUE(t.enqueue(SET, &info, 0, true));
    }
    // Longer than the send thread's period: it may take the commands, but
    // nothing reaches the port.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(driver.writes(0).empty());
    PRM_INFO last{19, 0, 103, 0};
    ASSERT_TRUE(t.enqueue(SET, &last, 0, false));
    EXPECT_TRUE(t.isQueueEmpty());
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    driver.flush();
    Bytes expected;
    for (uint16_t i = 0; i < 4; ++i) {
        Bytes m = setPrmMessage(static_cast<uint16_t>(16 + i), 0, 100u + i);
        expected.insert(expected.end(), m.begin(), m.end());
    }
    EXPECT_EQ(std::vector<size_t>{expected.size()}, writeSizes(kUsbWriteAsync));
    EXPECT_EQ(expected, asyncBytes());
}

TEST_F(SendThreadTest, QueuedCommandsReachThePortInOrder)
{
    CmdSendThread t(port);
    const Bytes scene(14, 0x55);
    PRM_INFO a{3, 5, 200, 0};
    ASSERT_TRUE(t.enqueue(SET, &a, 0, false));
    ASSERT_TRUE(t.enqueue(IModelService::XJ_SCENE_DUMP, scene.data(), 14, false));
    ASSERT_TRUE(t.enqueue(IModelService::XJ_STORE, nullptr, 0, false));
    Bytes expected = setPrmMessage(3, 5, 200);
    Bytes dump, store;
    ASSERT_TRUE(SysEx::encodeBulkDump(scene.data(), 14, 1, dump));
    SysEx::encodeStore(1, store);
    expected.insert(expected.end(), dump.begin(), dump.end());
    expected.insert(expected.end(), store.begin(), store.end());
    for (int i = 0; i < 5000 && asyncBytes().size() < expected.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(expected, asyncBytes());
}

TEST_F(SendThreadTest, SyncCommandIsWrittenAtOnceAfterTheQueue)
{
    CmdSendThread t(port);
    PRM_INFO a{3, 5, 200, 0};
    ASSERT_TRUE(t.enqueue(SET, &a, 0, false));
    // Command 13 carries its mode in the size and has no payload.
    ASSERT_TRUE(t.sendCmdSync(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 1));
    auto writes = driver.writes(0);
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(kUsbWriteAsync, writes[0].mode);
    EXPECT_EQ(setPrmMessage(3, 5, 200), writes[0].bytes);
    EXPECT_EQ(kUsbWriteSync, writes[1].mode);
    EXPECT_EQ((Bytes{0xF0, 0x7D, 0x10, 0x06, 0x40, 0x03, 0x09, 0x01, 0x01, 0xF7}), writes[1].bytes);

    PRM_INFO b{4, 1, 1, 0};
    ASSERT_TRUE(t.sendCmdSync(SET, &b, 0));
    EXPECT_EQ(kUsbWriteSync, driver.writes(0).back().mode);
    // Buffered commands are not written at once, even when asked.
    ASSERT_TRUE(t.sendCmdSync(IModelService::XJ_REQUEST_VERSION, nullptr, 0));
    driver.setWriteResult(0, static_cast<int32_t>(E_FAIL));
    EXPECT_FALSE(t.sendCmdSync(IModelService::XJ_STOP_METER, nullptr, 0));
    EXPECT_FALSE(t.sendCmdSync(SET, nullptr, 0));
}

TEST_F(SendThreadTest, StoppedThreadRefusesInsteadOfWaiting)
{
    CmdSendThread t(port);
    t.stop();
    PRM_INFO a{3, 5, 200, 0};
    EXPECT_FALSE(t.enqueue(SET, &a, 0, false));
    EXPECT_FALSE(t.sendCmdSync(IModelService::XJ_STOP_METER, nullptr, 0));
}

TEST_F(SendThreadTest, PortChangeDropsQueuedCommands)
{
    CmdSendThread t(port);
    PRM_INFO a{3, 5, 200, 0};
    ASSERT_TRUE(t.enqueue(SET, &a, 0, true));
    ASSERT_TRUE(t.enqueue(IModelService::XJ_STORE, nullptr, 0, true));
    t.setAsyncPort(nullptr);
    EXPECT_TRUE(t.isQueueEmpty());
    t.setAsyncPort(otherPort);
    PRM_INFO b{4, 1, 1, 0};
    ASSERT_TRUE(t.enqueue(SET, &b, 0, false));
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    driver.flush();
    EXPECT_EQ(setPrmMessage(4, 1, 1), asyncBytes());
}

// A drag while the port is busy: the first setting waits in the output,
// the later ones in the queue, where the last replaces the others. Once
// the port takes the first, only the last follows.
TEST_F(SendThreadTest, SettingsMadeWhileThePortIsBusyFollowAsTheLastOne)
{
    CmdSendThread t(port);
    dragWhileBusy(t, 0);
}

// The same after a synchronous command (and a port change) has waited
// for the queue: the wait ends, and the queue waits for the output again.
TEST_F(SendThreadTest, AfterAWaitForTheQueueSettingsStillMergeWhileThePortIsBusy)
{
    CmdSendThread t(port);
    // Written at once (command 13 carries its mode in the size).
    ASSERT_TRUE(t.sendCmdSync(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 1));
    t.setAsyncPort(otherPort);
    t.setAsyncPort(port);
    dragWhileBusy(t, writeTries());
}

// A synchronous command and a port change do not wait for a write in
// flight to hand the queue over.
TEST_F(SendThreadTest, WaitingForTheQueueHandsItOverWhileAWriteIsInFlight)
{
    CmdSendThread t(port);
    driver.holdCompletions(true);
    PRM_INFO first{3, 5, 1, 0}, second{4, 5, 2, 0};
    ASSERT_TRUE(t.enqueue(SET, &first, 0, false));
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    ASSERT_TRUE(t.enqueue(SET, &second, 0, false));
    t.setAsyncPort(nullptr);
    Bytes expected = setPrmMessage(3, 5, 1);
    const Bytes next = setPrmMessage(4, 5, 2);
    expected.insert(expected.end(), next.begin(), next.end());
    EXPECT_EQ(expected, asyncBytes());
    driver.releaseCompletions();
}

}  // namespace
