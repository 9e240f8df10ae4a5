// The traffic budget over the staged library and a simulator: quiet after
// an edit, a front-panel change or polling; failing on a peer that keeps
// writing one item or never stops writing new ones.
#include "EndToEndFixture.h"
#include "TrafficBudget.h"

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

TEST(TrafficBudgetAlone, FailsWhenTheSimulatorIsGone)
{
    ::testing::AssertionResult r = trafficSettles("/nonexistent/devsim.sock", 500);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string::npos, std::string(r.message()).find("does not answer")) << r.message();
}

}  // namespace
