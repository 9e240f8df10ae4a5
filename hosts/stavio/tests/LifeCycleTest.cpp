// Loading modules, the classes a host creates on its own, the host gate,
// the idle pump and the retried terminate.
#include "TestHost.h"

#include "DefaultPool.h"

namespace stavio_test {

TEST_F(HostTest, ServiceAndDetectorAreCreatedAndInitialisedOnce)
{
    start(false);
    EXPECT_EQ(host->getModuleLoader().countServices(), 1u);
    std::string e = events();
    EXPECT_NE(e.find("init\n"), std::string::npos);
    EXPECT_NE(e.find("detect\n"), std::string::npos);
    // The first and the last match are the same, so "init" was logged exactly once.
    EXPECT_EQ(e.find("init\n"), e.rfind("init\n"));
    ASSERT_EQ(host->getDeviceService().menu().size(), 1u);
    EXPECT_EQ(host->getDeviceService().menu()[0], "Test Hardware Setup");
    bool detectorLogged = false;
    for (auto& l : host->getLog().lines())
        detectorLogged = detectorLogged || l == "detector Remote Devices /  / Plug and Play";
    EXPECT_TRUE(detectorLogged);
}

TEST_F(HostTest, HostGateSeesTheConfiguredNameAndVersion)
{
    // Only the configured name "Stavio" together with a version yields a service; another name, or
    // the right name without a version, yields none.
    struct Case {
        const char* name;
        bool noVersion;
        size_t services;
    } cases[] = {{"Stavio", false, 1}, {"Calvero", false, 0}, {"Stavio", true, 0}};
    for (const Case& c : cases) {
        options.name = c.name;
        options.noVersion = c.noVersion;
        start(false);
        EXPECT_EQ(host->getModuleLoader().countServices(), c.services) << c.name << " " << c.noVersion;
        // Each case needs its own host, because the changed options are meant for the next start.
        stop();
    }
}

TEST_F(HostTest, IdlePumpCallsTheHandlerEveryTime)
{
    start();
    auto idleCount = symbol<int (*)()>("StavioTest_idleCount");
    // Counted as a difference, since idle calls may already have happened during start.
    int before = idleCount();
    for (int i = 0; i < 5; ++i)
        host->pumpIdle();
    EXPECT_EQ(idleCount() - before, 5);
}

TEST_F(HostTest, ClockIsMonotonicAndCanBeDriven)
{
    start(false);
    int64_t now = 1000;
    // The clock reads now by reference, so assigning to it moves the time without a second
    // setClock.
    host->getPlatform()->setClock([&] { return now; });
    EXPECT_EQ(host->getPlatform()->getTimeMs(), 1000);
    now = 1500;
    EXPECT_EQ(host->getPlatform()->getTimeMs(), 1500);
}

TEST_F(HostTest, TerminateIsRetriedWhileTheServiceAsksToWait)
{
    start();
    host->getPlatform()->refuseTermination(3);
    stop();
    // Opened afresh from the file once the host has stopped, so these numbers are what was stored
    // on the way out: three refusals, then one terminate that went through.
    IPtr<DefaultPool> pool(new DefaultPool(options.poolPath), false);
    int32 terminated = 0, refusals = 0;
    EXPECT_TRUE(pool->getInt("StavioTest", "terminated", &terminated));
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(pool->getInt("StavioTest", "refusals", &refusals));
    EXPECT_EQ(refusals, 3);
}

TEST_F(HostTest, AServiceThatNeverLetsGoIsGivenUpAfterTheRetries)
{
    options.terminateRetries = 2;
    start();
    // Far more refusals than the two retries allowed, so the host has to give up.
    host->getPlatform()->refuseTermination(100);
    // Shut down directly rather than through stop, as the host's log is read right after.
    host->shutdown();
    bool gaveUp = false;
    for (auto& l : host->getLog().lines())
        gaveUp = gaveUp || l.find("did not terminate after 2 retries") != std::string::npos;
    EXPECT_TRUE(gaveUp);
}

// A missing module and a missing folder each return false, and the service loaded at start is
// still the only one.
TEST_F(HostTest, BrokenModulesAreSkipped)
{
    start(false);
    EXPECT_FALSE(host->getModuleLoader().loadModule(dir.file("Missing.bundle")));
    EXPECT_FALSE(host->getModuleLoader().loadModules(dir.file("no-such-folder")));
    EXPECT_EQ(host->getModuleLoader().countServices(), 1u);
}

} // namespace stavio_test
