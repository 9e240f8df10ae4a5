// The traffic budget over the staged library and a simulator: quiet after
// an edit, a front-panel change or polling; failing on a peer that keeps
// writing one item or never stops writing new ones.
#include "EndToEndFixture.h"
#include "TrafficBudget.h"

#include "DevSimWire.h"
#include "SysExCodec.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace devsim;

// A peer of the test that does one thing again and again on its own
// thread until it goes out of scope.
class Peer {
public:
    Peer(std::function<void(uint32_t round)> step, int everyMs)
        : thread_([this, step, everyMs] {
              for (uint32_t round = 1; !stop_; ++round) {
                  step(round);
                  std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
              }
          })
    {
    }
    ~Peer()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class TrafficBudget : public EndToEnd {};

TEST_F(TrafficBudget, SettlesAfterAnEditAFrontPanelChangeAndARecall)
{
    open();
    ASSERT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus1Level, 0, 90, 0, 0, true));
    EXPECT_TRUE(trafficSettles(dev));
    EXPECT_TRUE(deviceHas(MasterMixBus1Level, 0, 90));

    ctl("set 48 0 77");
    EXPECT_TRUE(trafficSettles(dev)) << "the device's own changes are not the host's writes";

    // Every channel at once: many items, each written once.
    ASSERT_EQ(S_OK, lib->memory->SetPrmAllCh(ChHpfOnf, 1, true));
    EXPECT_TRUE(trafficSettles(dev));
}

TEST_F(TrafficBudget, PeersThatWriteAgainAndAgain)
{
    struct Case {
        const char* what;
        int everyMs;
        std::function<void(IZQMemAPI*, IModelService*, uint32_t)> step;
        bool settles;
        const char* failure;  // start of the failure's text
    };
    const Case cases[] = {
        {"one item, over and over", 40,
         [](IZQMemAPI* m, IModelService*, uint32_t r) { m->SetPrm(MasterMixBus1Level, 0, 50 + r % 2, 0, 0, true); },
         false, "item \"prm 48 0 0\" written 3 times"},
        {"a new item every time, never resting", 150,
         [](IZQMemAPI* m, IModelService*, uint32_t r) { m->SetPrm(ChSendMixBus1Level, r % 28, r % 100, 0, 0, true); },
         false, "no quiet second"},
        {"a strip assigned again and again", 40,
         [](IZQMemAPI*, IModelService* s, uint32_t r) {
             IModelService::PRM_INFO strip{0, 5, 0, uint16_t(r % 2)};
             s->SendCommand(r % 3 ? IModelService::XJ_FX_ASSIGN : IModelService::XJ_FX_RESET, &strip, sizeof strip);
         },
         false, "item \"fx 5\" written 3 times"},
        {"polling a parameter", 100,
         [](IZQMemAPI*, IModelService* s, uint32_t) {
             IModelService::PRM_INFO request{MasterMixBus2Level, 0, 0, 0};
             s->SendCommand(IModelService::XJ_REQUEST_PRM, &request, sizeof request);
         },
         true, ""},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::AssertionResult r = ::testing::AssertionSuccess();
        {
            Peer peer([&](uint32_t round) { c.step(lib->memory, lib->service, round); }, c.everyMs);
            r = trafficSettles(dev, 3000);
        }
        EXPECT_EQ(c.settles, static_cast<bool>(r)) << r.message();
        if (!c.settles) {
            EXPECT_EQ(0u, std::string(r.message()).find(c.failure)) << r.message();
        }
        // The peer is gone: the device rests again.
        EXPECT_TRUE(trafficSettles(dev));
    }
}

// A loop that the waiting thread drives itself (a GUI thread's timer) is
// seen only when the budget lets that thread work.
TEST_F(TrafficBudget, TheWaitOfTheTestsOwnThreadKeepsItsLoopRunning)
{
    open();
    int waits = 0;
    const ::testing::AssertionResult r = trafficSettles(dev, 3000, [&](int ms) {
        ++waits;
        lib->memory->SetPrm(MasterMixBus1Level, 0, 50 + waits % 2, 0, 0, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    EXPECT_FALSE(r);
    EXPECT_EQ(0u, std::string(r.message()).find("item \"prm 48 0 0\" written 3 times")) << r.message();
    EXPECT_GE(waits, 3);
}

// A simulator that keeps only a few writes: a burst beyond them between two
// looks of the budget is writes it cannot count, and the budget says so
// instead of calling the burst quiet.
TEST(TrafficBudgetAlone, FailsAndSaysSoWhenTheSimulatorLostWrites)
{
    DevSimProcess dev({"--writes-kept", "4"});
    ASSERT_TRUE(dev.running()) << dev.output();
    const int fd = connectTo(dev.socket(), nullptr, 5000);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, RecordWriter().u32(kProtocolVersion).frame(Rec::Hello)));
    ASSERT_TRUE(sendAll(fd, RecordWriter().u32(1).frame(Rec::OpenPort)));
    RecordParser parser;
    Record rec;
    bool opened = false;
    while (!opened && readRecord(fd, parser, rec, 5000))
        opened = rec.type == Rec::OpenReply;
    ASSERT_TRUE(opened);

    bool burst = false;
    const ::testing::AssertionResult r = trafficSettles(dev, 3000, [&](int ms) {
        if (!burst) {
            burst = true;
            // Forty items, each written once.
            for (uint32_t i = 0; i < 40; ++i) {
                std::vector<uint8_t> msg;
                SysEx::encodeSetPrm(IModelService::PRM_INFO{uint16_t(16 + i / 16), uint16_t(i % 16), i, 0}, msg);
                sendAll(fd, RecordWriter().u32(2 + i).u8(0).bytes(msg.data(), msg.size()).frame(Rec::Write));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    // The whole burst reached the device before its log is read below.
    int done = 0;
    while (done < 40 && readRecord(fd, parser, rec, 5000))
        done += rec.type == Rec::WriteDone;
    close(fd);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string::npos, std::string(r.message()).find("faster than the simulator keeps them")) << r.message();

    // The writes it still keeps are read; from before them is refused.
    ASSERT_EQ(40, done);
    const uint64_t next = nextWrite(dev);
    std::vector<Write> writes;
    std::string why;
    ASSERT_TRUE(writesSince(dev, next - 3, writes, why)) << why;
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ(next - 3, writes[0].seq);
    EXPECT_EQ("prm 18 7 0", writes[2].item);
    EXPECT_FALSE(writesSince(dev, next - 10, writes, why));
    EXPECT_NE(std::string::npos, why.find("no longer keeps 6 of the writes")) << why;
    EXPECT_EQ(0, dev.stop());
}

// A host that sends a message with a data byte from 80 up: the device
// keeps its value, and the budget of the host's test fails and says why.
TEST(TrafficBudgetAlone, FailsWhenTheHostSentAMalformedMessage)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    const int fd = connectTo(dev.socket(), nullptr, 5000);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, RecordWriter().u32(kProtocolVersion).frame(Rec::Hello)));
    ASSERT_TRUE(sendAll(fd, RecordWriter().u32(1).frame(Rec::OpenPort)));
    RecordParser parser;
    Record rec;
    auto waitFor = [&](Rec type) {
        while (readRecord(fd, parser, rec, 5000))
            if (rec.type == type)
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(Rec::OpenReply));
    const uint32_t before = dev.get(ChSendMixBus1Level, 0);
    std::vector<uint8_t> msg;
    SysEx::encodeSetPrm(IModelService::PRM_INFO{ChSendMixBus1Level, 0, 5, 0}, msg);
    msg[msg.size() - 2] = 0x90;
    ASSERT_TRUE(sendAll(fd, RecordWriter().u32(2).u8(0).bytes(msg.data(), msg.size()).frame(Rec::Write)));
    ASSERT_TRUE(waitFor(Rec::WriteDone));

    const ::testing::AssertionResult r = trafficSettles(dev, 3000);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string::npos, std::string(r.message()).find("sent 1 malformed messages")) << r.message();
    EXPECT_EQ(before, dev.get(ChSendMixBus1Level, 0));
    EXPECT_EQ("1", dev.status()["malformed-messages"]);
    close(fd);
    EXPECT_EQ(0, dev.stop());
}

TEST(WriteLogAnswer, ReadsTheHeadAndEveryWriteAndRefusesAnythingElse)
{
    struct Case {
        const char* what;
        const char* text;
        bool ok;
        const char* why;  // start of the reason when refused
    };
    const Case cases[] = {
        {"a head alone", "now=5 next=1 lost=0 malformed=0", true, ""},
        {"a head and writes", "now=1300 next=19 lost=2 malformed=1\n17 1234 prm 68 0 0\n18 1250 fx 5", true, ""},
        {"no head", "17 1234 prm 68 0 0", false, "unexpected answer to `writes`: 17 1234"},
        {"a head cut short", "now=1300 next=19 lost=2", false, "unexpected answer to `writes`: now=1300"},
        {"an empty answer", "", false, "unexpected answer to `writes`: "},
        {"a write without its item", "now=1 next=2 lost=0 malformed=0\n1 10", false, "unexpected write"},
        {"a write without its time", "now=1 next=2 lost=0 malformed=0\n1 prm 68 0 0", false, "unexpected write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLog log;
        log.next = 99;
        std::string why;
        EXPECT_EQ(c.ok, parseWrites(c.text, log, why));
        if (!c.ok) {
            EXPECT_EQ(0u, why.find(c.why)) << why;
            EXPECT_EQ(99u, log.next) << "a refused answer leaves the log as it was";
        }
    }

    WriteLog log;
    std::string why;
    ASSERT_TRUE(parseWrites("now=1300 next=19 lost=2 malformed=1\n17 1234 prm 68 0 0\n18 1250 fx 5", log, why));
    EXPECT_EQ(1300, log.now);
    EXPECT_EQ(19u, log.next);
    EXPECT_EQ(2u, log.lost);
    EXPECT_EQ(1u, log.malformed);
    ASSERT_EQ(2u, log.writes.size());
    EXPECT_EQ(17u, log.writes[0].seq);
    EXPECT_EQ(1234, log.writes[0].ms);
    EXPECT_EQ("prm 68 0 0", log.writes[0].item);
    EXPECT_EQ("fx 5", log.writes[1].item);
}

TEST(TrafficBudgetAlone, FailsWhenTheSimulatorIsGone)
{
    ::testing::AssertionResult r = trafficSettles("/nonexistent/devsim.sock", 500);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string::npos, std::string(r.message()).find("does not answer")) << r.message();
}

}  // namespace
