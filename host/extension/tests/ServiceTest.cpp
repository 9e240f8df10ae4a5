// The extension service's life cycle in the host: the host gate, the inert
// paths, the device record's traffic with the simulated ZQ640, the routing
// of the memory observer and the device service for the effect plug-ins.
#include "ExtensionFixture.h"
#include "Observers.h"
#include "ServiceClasses.h"
#include "Text16.h"

#include "ItemTable.h"

#include <cstring>
#include <sstream>

namespace exttest {

namespace {
// Splits the log into lines so that a search can start from the index of an earlier hit.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}
} // namespace

TEST(HostGateTest, NameAndVersionTable)
{
    struct Case {
        const char* name;
        const char* version;
        int32 expected;
    } cases[] = {
        {"Stavio Lumo 6", "Stavio 6.0", 1},  // the light edition, whatever its version
        {"stavio lumo", "x 9", 1},
        {"Stavio", "5.0.1", 1},              // no blank
        {"Stavio", " 6", 1},                 // the blank is the first character
        {"Stavio", "Stavio 5.0.1", 0},
        {"Stavio", "Version 6", 0},
        {"Stavio Pro", "Build 12 v5.0", 0},  // read from the last blank on
        {"Stavio", "Stavio 5.1 4.9", 1},     // the last blank is followed by 4.9
        {"Stavio", "Stavio 4.5", 1},
        {"Stavio", "Stavio beta", 1},        // no number
        {"Calvero", "Calvero 7.2", 0},
        {"Reaper", "Reaper 7.0", 1},
    };
    for (const Case& c : cases) {
        // 0 means the host is accepted and 1 that it is refused. For "Build 12 v5.0" the text
        // after the last blank is "v5.0", so the 12 is ignored and 5.0 passes, whereas "Stavio 5.1
        // 4.9" is judged by 4.9 and refused.
        EXPECT_EQ(CheckDAWVersionText(c16(u16(c.name)), c16(u16(c.version))), c.expected)
            << c.name << " / " << c.version;
    }
    // A missing name or version is refused too.
    EXPECT_EQ(CheckDAWVersionText(nullptr, c16(u16("Stavio 6"))), 1);
    EXPECT_EQ(CheckDAWVersionText(c16(u16("Stavio")), nullptr), 1);
}

TEST_F(ExtensionTest, ARefusedHostLeavesTheServiceInert)
{
    struct Case {
        const char* name;
        const char* version;
    } cases[] = {{"Stavio Lumo", "Stavio 6.0"}, {"Stavio", "4.9"}};
    // The device is there and free, so a service that stays unclaimed below does so because of the
    // host and not for want of hardware.
    startDevice();
    for (const Case& c : cases) {
        options.name = c.name;
        options.version = c.version;
        start(false);
        EXPECT_TRUE(service->isInert()) << c.name;
        EXPECT_EQ(host->getPlatform()->countIdleHandlers(), 0u) << c.name;
        EXPECT_TRUE(host->getDeviceService().menu().empty()) << c.name;
        EXPECT_FALSE(service->isClaimed()) << c.name;
        EXPECT_FALSE(host->getPool()->hasEntry("KorvaneService", "SETUP-USB-TAVR")) << c.name;
        EXPECT_FALSE(service->createSwitcher());
        // Idling an inert service has to be harmless and answers 0.
        EXPECT_EQ(service->idle(), 0);
        stop();
    }
}

// An interface that is not there when the host starts is taken once it
// appears, as one plugged in later is: the service waits for it, it does
// not give up.
TEST_F(ExtensionTest, AnInterfaceMissingAtTheStartIsTakenWhenItAppears)
{
    startDevice();
    dev->ctl("unplug");
    start();
    EXPECT_FALSE(service->isInert());
    EXPECT_FALSE(service->isClaimed());
    EXPECT_EQ(host->getPlatform()->countIdleHandlers(), 1u);
    // Repeated idle calls without a device must neither claim anything nor make the service give
    // up.
    for (int i = 0; i < 10; ++i)
        service->idle();
    EXPECT_FALSE(service->isClaimed());
    EXPECT_EQ(dev->text("status").find("holder=none") != std::string::npos, true) << dev->text("status");

    dev->ctl("plug");
    ASSERT_TRUE(devsim::waitUntil([&] {
        // The condition runs the idle call itself, since claiming happens there. device() is
        // tested before it is used because there may be no record yet while the claim is under
        // way.
        service->idle();
        return service->isClaimed() && device() && device()->IsOpenPort();
    }));
    ASSERT_TRUE(waitForDump());
    EXPECT_EQ(dev->text("status").find("holder=none"), std::string::npos) << dev->text("status");
}

TEST_F(ExtensionTest, ClaimingOpensThePortAndGivingUpClosesIt)
{
    startDevice();
    start();
    ASSERT_FALSE(service->isInert());
    ASSERT_TRUE(service->isClaimed());
    ASSERT_NE(device(), nullptr);
    EXPECT_TRUE(device()->IsOpenPort());
    EXPECT_EQ(host->getPlatform()->countIdleHandlers(), 1u);
    // The version request is the last of the four messages checked below. Taking the log before it
    // arrives could miss the end of the sequence.
    ASSERT_TRUE(devsim::waitUntil([&] { return deviceLog().find("version request") != std::string::npos; }));

    auto open = lines(deviceLog());
    const size_t mode = find(open, "monitor-matrix control mode 1");
    // Each search starts at the line found before it, so the four messages must appear in this
    // order: control mode, meters, dump, version.
    const size_t meters = find(open, "meter start", mode);
    const size_t dump = find(open, "dump request", meters);
    const size_t version = find(open, "version request", dump);
    EXPECT_NE(mode, std::string::npos) << deviceLog();
    EXPECT_NE(meters, std::string::npos) << deviceLog();
    EXPECT_NE(dump, std::string::npos) << deviceLog();
    EXPECT_NE(version, std::string::npos) << deviceLog();
    ASSERT_TRUE(waitForDump());

    // Empties the log so that the lines read after the stop belong to the closing alone.
    dev->ctl("log clear");
    stop();
    ASSERT_TRUE(devsim::waitUntil([&] { return deviceLog().find("port closed") != std::string::npos; }));
    auto close = lines(deviceLog());
    const size_t off = find(close, "monitor-matrix control mode 0");
    const size_t stopMeters = find(close, "meter stop", off);
    const size_t closed = find(close, "port closed", stopMeters);
    EXPECT_NE(off, std::string::npos) << deviceLog();
    EXPECT_NE(stopMeters, std::string::npos) << deviceLog();
    EXPECT_NE(closed, std::string::npos) << deviceLog();
}

TEST_F(ExtensionTest, TerminateRefusedByTheHostLeavesEverythingInPlace)
{
    startDevice();
    start();
    // The host refuses one termination only: the first terminate call fails and must leave the
    // claim and the idle handler as they were, and the second goes through.
    host->getPlatform()->refuseTermination(1);
    EXPECT_EQ(service->terminate(), resultFalse);
    EXPECT_FALSE(service->isTerminated());
    EXPECT_TRUE(service->isClaimed());
    EXPECT_EQ(host->getPlatform()->countIdleHandlers(), 1u);
    EXPECT_EQ(service->terminate(), resultOk);
    EXPECT_FALSE(service->isClaimed());
    EXPECT_EQ(host->getPlatform()->countIdleHandlers(), 0u);
    EXPECT_EQ(pXQF_ZVM.load(), nullptr);
    EXPECT_EQ(sKorvaneService.load(), service);  // until the service is destroyed
}

TEST_F(ExtensionTest, InitMRSendsTheInitialSceneWithoutStoringIt)
{
    startDevice();
    start();
    ASSERT_TRUE(waitForDump());
    // A front-panel edit of a scene item away from its default, seen by the memory.
    uint32_t def = 0;
    bool isSigned = false;
    ASSERT_EQ(device()->getMemAPI()->GetPrmDef(ChSendMixBus1Level, &def, &isSigned, 0), S_OK);
    // Picks a value that differs from the default whatever that is: 6 if the default is 5,
    // otherwise 5. With the default itself, the reset below could not be told from no change at
    // all.
    const uint32_t edited = def == 5 ? 6 : 5;
    ASSERT_TRUE(dev->ctl("set 16 0 " + std::to_string(edited)).ok);
    // The edit reaches the host's cached copy some time after the command returns. Calling InitMR
    // before that could let the late edit overwrite the default again.
    ASSERT_TRUE(devsim::waitUntil([&] { return device()->GetCashParam(ChSendMixBus1Level, 0) == edited; }));
    dev->ctl("log clear");
    device()->InitMR();
    // The cached copy must hold the default as soon as InitMR returns, while the device gets it
    // over the connection and is therefore polled.
    EXPECT_EQ(device()->GetCashParam(ChSendMixBus1Level, 0), def);
    EXPECT_TRUE(devsim::waitUntil([&] { return dev->get(ChSendMixBus1Level, 0) == def; }));
    const std::string log = deviceLog();
    EXPECT_NE(log.find("bulk dump, type"), std::string::npos) << log;
    EXPECT_EQ(log.find("store"), std::string::npos) << log;
}

TEST_F(ExtensionTest, MemoryObserverRoutesSetupItemsToThePageAndTheRestToThePanes)
{
    startDevice();
    start();
    ASSERT_TRUE(waitForDump());
    IZQMemAPI* memory = device()->getMemAPI();
    IMemObserver* observer = device()->getMemObserver();
    // The expected text is the target, then id/channel=value. FxRevDiff has id 107, between the
    // setup items 106 and 111, yet belongs to a pane, so the routing cannot be a plain range of
    // ids.
    struct Item {
        uint16 id, ch;
        uint32 value;
        const char* expected;
    } items[] = {
        {FxRevTime, 0, 30, "setup 106/0=30"}, {FxRevRoomSize, 0, 12, "setup 111/0=12"},
        {SysLineOut1Level, 0, 90, "setup 73/0=90"}, {SysLineOut4Level, 0, 91, "setup 76/0=91"},
        {FxRevDiff, 0, 3, "pane 107/0=3"}, {ChHpfOnf, 2, 1, "pane 3/2=1"},
    };
    for (const Item& i : items)
        ASSERT_EQ(memory->RegisterObserver(i.id, i.ch, observer), S_OK);
    for (const Item& i : items)
        dev->ctl("set " + std::to_string(i.id) + " " + std::to_string(i.ch) + " " + std::to_string(i.value));
    // Applied by the idle loop, not on the receive thread.
    ASSERT_TRUE(idleUntil([&] { return find(calls, "pane 3/2=1") != std::string::npos; }));
    for (const Item& i : items)
        EXPECT_NE(find(calls, i.expected), std::string::npos) << i.expected;
    for (const Item& i : items)
        memory->UnregisterObserver(i.id, i.ch, observer);
}

TEST_F(ExtensionTest, ReopeningThePortReplacesTheObservers)
{
    startDevice();
    start();
    ASSERT_TRUE(waitForDump());
    CmyMemObserver* first = device()->getMemObserver();
    // The extra reference also keeps the old object's address from being reused, so the comparison
    // after reopening really tells two objects apart.
    first->AddRef();  // keep it to look at its count
    ASSERT_TRUE(device()->openPort());
    EXPECT_NE(device()->getMemObserver(), first);
    // Release returns the count that remains. 0 means the test held the last reference; a device
    // that kept its own would leave 1.
    EXPECT_EQ(first->Release(), 0u);  // the device gave its reference up
}

TEST_F(ExtensionTest, ServiceGetterHandsOutTheServiceWithoutAReference)
{
    startDevice();
    start();
    auto* getter = static_cast<KorvaneServiceGetter*>(
        static_cast<IPluginBase*>(KorvaneServiceGetter::newInstance(nullptr)));
    void* obj = nullptr;
    ASSERT_EQ(getter->queryInterface(IKorvaneServiceGetter::iid, &obj), resultOk);
    IKorvaneServiceGetter* g = static_cast<IKorvaneServiceGetter*>(obj);
    // addRef returns the new count, this probe's reference included, and the release undoes it.
    // Probing the same way after the two getter calls gives an equal number only if neither added
    // a reference; one each would make it two higher.
    const uint32 before = service->addRef();
    service->release();
    IKorvaneService* s1 = g->GetKorvaneService();
    IKorvaneService* s2 = g->GetKorvaneService();
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(s1, static_cast<IKorvaneService*>(service));
    EXPECT_EQ(service->addRef(), before);  // no reference added by the getter
    service->release();
    // Balances the reference from queryInterface; the next line drops the one from the creation.
    g->release();
    getter->release();

    // The service is an IKorvaneService, as the cast above shows, but does not answer to that
    // interface or to IIdleHandler when queried. Callers get it from the getter instead.
    EXPECT_EQ(service->queryInterface(IKorvaneService::iid, &obj), noInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(service->queryInterface(IIdleHandler::iid, &obj), noInterface);
    ASSERT_EQ(service->queryInterface(IProjectNotification2::iid, &obj), resultOk);
    // A successful query adds a reference, which has to be given back here.
    static_cast<IProjectNotification2*>(obj)->release();
}

TEST_F(ExtensionTest, EachPlugInGetsATemporaryMemoryOfItsOwn)
{
    startDevice();
    start();
    IKorvaneService* s = service;
    // These calls answer 0 for success and 1 for a null argument, so the result must not be read
    // as a bool.
    EXPECT_EQ(s->CreateTempMemAPI(nullptr), 1);
    EXPECT_EQ(s->DeleteTempMemAPI(nullptr), 1);
    IZQMemAPI* a = nullptr;
    IZQMemAPI* b = nullptr;
    ASSERT_EQ(s->CreateTempMemAPI(&a), 0);
    ASSERT_EQ(s->CreateTempMemAPI(&b), 0);
    ASSERT_NE(a, b);
    ASSERT_NE(a, device()->getMemAPI());
    // Written to the first memory only. The second must not show 150, which proves that the two
    // share no values.
    EXPECT_EQ(a->SetPrm(FxCompDrive, 0, 150, 0, 0, false), S_OK);
    uint32_t va = 0, vb = 0;
    a->GetPrm(FxCompDrive, 0, &va, 0);
    b->GetPrm(FxCompDrive, 0, &vb, 0);
    EXPECT_EQ(va, 150u);
    EXPECT_NE(vb, 150u);
    // Here 1 means that the port is not open, the reverse of the device record's IsOpenPort, which
    // is true when it is open.
    EXPECT_EQ(a->IsOpenPort(), 1);  // not opened
    // The added reference lets the memory outlive the delete call so that its count can be read.
    // If the delete released it once, the test's own Release is the last and returns 0.
    a->AddRef();
    EXPECT_EQ(s->DeleteTempMemAPI(a), 0);
    EXPECT_EQ(a->Release(), 0u);  // released exactly once
    EXPECT_EQ(s->DeleteTempMemAPI(b), 0);
    EXPECT_EQ(s->RegisterPlugin(nullptr), 4);
}

TEST_F(ExtensionTest, DetectorResetsTheAskedFlag)
{
    start(false);
    auto* det = static_cast<HWRemoteZVMdetect*>(static_cast<IDetector*>(HWRemoteZVMdetect::createInstance(nullptr)));
    EXPECT_EQ(det->initialize(host->context()), resultOk);
    // The detector resets an entry that exists but must not create one.
    EXPECT_FALSE(host->getPool()->hasEntry("KorvaneService", "SETUP-USB-TAVR"));  // missing stays missing
    // Any value other than 0 makes the reset visible, and v starts at -1 so that a failed read
    // cannot pass for a 0.
    host->getPool()->setInt("KorvaneService", "SETUP-USB-TAVR", 5);
    EXPECT_EQ(det->initialize(host->context()), resultOk);
    int32 v = -1;
    EXPECT_TRUE(host->getPool()->getInt("KorvaneService", "SETUP-USB-TAVR", &v));
    EXPECT_EQ(v, 0);
    DeviceTypeInfo info{};
    // The name is filled in beforehand to show that getDeviceTypeInfo writes the category and the
    // type but leaves the name alone.
    std::strcpy(info.name, "kept");
    det->getDeviceTypeInfo(&info);
    EXPECT_STREQ(info.category, "Remote Devices");
    EXPECT_STREQ(info.name, "kept");
    EXPECT_STREQ(info.type, "Plug and Play");
    EXPECT_EQ(det->initialize(nullptr), resultFalse);
    det->terminate();
    det->release();
}

} // namespace exttest
