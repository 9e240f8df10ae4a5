// The idle loop: the full-dump gate (a check on later calls, never a sleep),
// the order of its steps, project notifications waiting for the dump,
// matrix redraws one per call, the dirty check at most once a second and
// the device checks.
#include "ExtensionFixture.h"

#include "ItemIds.h"
#include "TrafficBudget.h"

#include <algorithm>

namespace exttest {

namespace {

class RedrawTarget : public IRedrawMatrixTarget {
public:
    std::vector<std::pair<int32, int32>> redrawn;
    void RedrawMatrix(int32 tag, int32 row) override { redrawn.emplace_back(tag, row); }
};

} // namespace

class IdleLoopTest : public ExtensionTest {
protected:
    // Claimed, with the dump seen and then taken back, so that the test
    // decides when the version answer "arrives".
    void startWaitingForDump()
    {
        startDevice();
        start();
        ASSERT_TRUE(service->isClaimed());
        ASSERT_TRUE(waitForDump());
        device()->allDataReceived = 0;
        calls.clear();
    }
    // Through the gate: the answer, a second of host time, the defaults.
    void passGate()
    {
        service->SetCompleteGetAllData();
        EXPECT_EQ(service->idle(), 0);  // the second starts now
        now += 1000;
    }
    // Through the gate, the first idle done and a new project "A" active.
    IPtr<stavio::Project> activeProject()
    {
        passGate();
        service->idle();  // first idle
        IPtr<stavio::Project> project = host->getProjectService().newProject("A");
        service->idle();  // its activation
        return project;
    }
};

TEST_F(IdleLoopTest, NothingRunsBeforeTheDumpAndTheSecondAfterItIsHostTime)
{
    startWaitingForDump();
    host->getProjectService().newProject("A");  // activation notifications arrive meanwhile
    calls.clear();
    for (int i = 0; i < 5; ++i) {
        now += 5000;
        EXPECT_EQ(service->idle(), 0);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(service->activationPending);

    service->SetCompleteGetAllData();
    EXPECT_EQ(service->idle(), 0);
    now += 999;
    EXPECT_EQ(service->idle(), 0);
    EXPECT_EQ(find(calls, "InitMR"), std::string::npos);
    now += 1;
    EXPECT_EQ(service->idle(), 1);  // defaults, then the first-idle step
    EXPECT_EQ(calls, (std::vector<std::string>{"InitMR", "headphone 0", "headphone 1", "removeInputChannelArray",
                                               "makeInputChannelArray", "makeQPXMixerDependency"}));
    calls.clear();
    EXPECT_EQ(service->idle(), 1);  // the activation that waited
    EXPECT_EQ(calls, (std::vector<std::string>{"removeInputChannelArray", "removeCustomCStripPlugin",
                                               "makeInputChannelArray"}));
    EXPECT_FALSE(service->activationPending);
    EXPECT_TRUE(service->cacheValid);
    calls.clear();
    service->idle();
    EXPECT_EQ(calls.front(), "checkChangeBus");  // the bus step comes next
}

TEST_F(IdleLoopTest, ARecallWaitsASecondOfHostTimeAfterTheActivation)
{
    startWaitingForDump();
    parts->projectFile = true;
    passGate();
    EXPECT_EQ(service->idle(), 1);  // first idle
    host->getProjectService().newProject("A");          // stored settings: recall on activation
    ASSERT_TRUE(service->recallPending);
    calls.clear();
    EXPECT_EQ(service->idle(), 1);  // activation, nothing saved while a recall waits
    EXPECT_EQ(find(calls, "SaveHWSetupCash"), std::string::npos);
    calls.clear();
    now += 500;
    EXPECT_EQ(service->idle(), 1);
    EXPECT_TRUE(calls.empty());
    now += 500;
    EXPECT_EQ(service->idle(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"RecallHWSetupCash", "removeInputChannelArray", "makeInputChannelArray",
                                               "RecallHWSetupCash", "RecallHardwareSetup"}));
    EXPECT_FALSE(service->recallPending);
    EXPECT_TRUE(service->cacheValid);
}

// After a recall's last pass the device's answers come in one by one, each
// while the one before reaches its pane, for seconds of host time; until
// the last is in, the panes differ from the project's settings. None of
// that is an edit: no dirty check runs while the recall settles, and the
// project is then taken as the recall made it and stays unedited.
TEST_F(IdleLoopTest, AnswersStillComingAfterARecallDoNotMarkTheProject)
{
    startWaitingForDump();
    parts->projectFile = true;
    passGate();
    EXPECT_EQ(service->idle(), 1);  // first idle
    auto project = host->getProjectService().newProject("A");  // stored settings: a recall
    EXPECT_EQ(service->idle(), 1);  // activation
    now += 1000;
    EXPECT_EQ(service->idle(), 1);  // the last pass
    ASSERT_FALSE(service->recallPending);
    ASSERT_TRUE(service->recallSettling);

    int held = 10;
    parts->differs = true;
    parts->paneValueSet = [&] {
        if (held > 0 && --held > 0)
            service->queueDeviceValue(false, ChSendFxBusLevel, 0, uint32(held));
        else
            parts->differs = false;
    };
    service->queueDeviceValue(false, ChSendFxBusLevel, 0, uint32(held));
    calls.clear();
    for (int i = 0; i < 14; ++i) {
        now += 500;
        service->idle();
    }
    EXPECT_EQ(held, 0);
    EXPECT_FALSE(service->recallSettling);
    const size_t taken = find(calls, "TakeHWSetupAsCash");
    ASSERT_NE(taken, std::string::npos);
    const std::string answer = "pane " + std::to_string(ChSendFxBusLevel) + "/0=";
    EXPECT_EQ(std::count_if(calls.begin(), calls.begin() + long(taken),
                            [&](const std::string& c) { return c.rfind(answer, 0) == 0; }),
              10)
        << "taken before the last answer";
    FUnknownPtr<IProject2> p2(static_cast<IProject*>(project.get()));
    ASSERT_TRUE(p2);
    EXPECT_FALSE(p2->isDirty()) << "marked by what the device had not yet answered";
}

// A setting the device refused (writes lost, the device's values asked for
// again) shows in its pane until the device's values are in and put it
// back: looks for edits meanwhile mark nothing, and the value put back is
// no edit either. Once the values are in, the looks go on.
TEST_F(IdleLoopTest, ASettingTheDeviceRefusedIsNoEditWhileItsValuesAreAskedFor)
{
    startWaitingForDump();
    auto project = activeProject();
    parts->projectFile = true;
    FUnknownPtr<IProject2> p2(static_cast<IProject*>(project.get()));
    ASSERT_TRUE(p2);
    ASSERT_TRUE(device() && device()->getMemAPI());
    IZQMemAPI* mem = device()->getMemAPI();
    uint32 was = 0;
    ASSERT_EQ(mem->GetPrm(ChPhaseOnf, 0, &was, 0), S_OK);
    // The activation's writes are in.
    ASSERT_TRUE(devsim::trafficSettles(*dev));

    ASSERT_TRUE(dev->ctl("fault write-fail 1000").ok);
    ASSERT_EQ(mem->SetPrm(ChPhaseOnf, 0, was ? 0 : 1, 0, 0, true), S_OK);
    parts->differs = true;  // the pane shows it
    ASSERT_TRUE(devsim::waitUntil([&] { return device()->valuesAwaited(); }, 30000)) << deviceLog();
    calls.clear();
    for (int i = 0; i < 5; ++i) {
        now += 1000;
        service->idle();
    }
    EXPECT_EQ(find(calls, "compare"), std::string::npos);
    EXPECT_FALSE(p2->isDirty()) << "marked while the device's values were still to come";

    // The device takes writes again; its values come back and put the
    // pane's value back (the pane stands in here).
    ASSERT_TRUE(dev->ctl("fault clear").ok);
    ASSERT_TRUE(idleUntil([&] { return !device()->valuesAwaited(); }, 100, 60000)) << deviceLog();
    uint32 back = 0;
    ASSERT_EQ(mem->GetPrm(ChPhaseOnf, 0, &back, 0), S_OK);
    EXPECT_EQ(back, was) << "the memory keeps what the device did not take";
    EXPECT_EQ(dev->get(ChPhaseOnf, 0), was);
    parts->differs = false;
    for (int i = 0; i < 3; ++i) {
        now += 1000;
        service->idle();
    }
    EXPECT_NE(find(calls, "compare"), std::string::npos) << "no look for edits once the values were in";
    EXPECT_FALSE(p2->isDirty()) << "the value the device did not take, put back, marked as an edit";
}

TEST_F(IdleLoopTest, RedrawsAreHandledOnePerIdleCall)
{
    startWaitingForDump();
    passGate();
    service->idle();  // first idle
    RedrawTarget target;
    service->queueMatrixRedraw({&target, 3, 1});
    service->queueMatrixRedraw({&target, 3, 2});
    EXPECT_EQ(service->idle(), 0);
    EXPECT_EQ(target.redrawn.size(), 1u);
    EXPECT_EQ(service->idle(), 0);
    EXPECT_EQ(target.redrawn, (std::vector<std::pair<int32, int32>>{{3, 1}, {3, 2}}));
}

TEST_F(IdleLoopTest, TheDirtyCheckRunsAtMostOnceASecondAndNotOnADirtyProject)
{
    startWaitingForDump();
    auto project = activeProject();
    parts->projectFile = true;
    parts->differs = true;
    calls.clear();
    EXPECT_EQ(service->idle(), 0);  // the first only notes the time
    EXPECT_EQ(find(calls, "compare"), std::string::npos);
    now += 999;
    EXPECT_EQ(service->idle(), 0);
    EXPECT_EQ(find(calls, "compare"), std::string::npos);
    now += 1;
    EXPECT_EQ(service->idle(), 1);
    EXPECT_NE(find(calls, "compare"), std::string::npos);
    FUnknownPtr<IProject2> p2(static_cast<IProject*>(project.get()));
    ASSERT_TRUE(p2);
    EXPECT_TRUE(p2->isDirty());
    calls.clear();
    now += 5000;
    EXPECT_EQ(service->idle(), 0);  // already dirty: no check
    EXPECT_EQ(find(calls, "compare"), std::string::npos);
}

TEST_F(IdleLoopTest, ARateChangeWithThePortOpenHidesAndReopensTheSetupWindow)
{
    startWaitingForDump();
    passGate();
    service->idle();
    parts->component = true;
    parts->windowOpen = true;
    ASSERT_TRUE(dev->ctl("rate 96000").ok);
    ASSERT_TRUE(idleUntil([&] { return find(calls, "hideSetupWindow") != std::string::npos; }));
    ASSERT_TRUE(idleUntil([&] { return find(calls, "openHWSetup") != std::string::npos; }));
    EXPECT_LT(find(calls, "hideSetupWindow"), find(calls, "openHWSetup"));
    EXPECT_TRUE(service->isClaimed());
}

TEST_F(IdleLoopTest, UnplugDropsTheClaimAndPlugClaimsAgain)
{
    startWaitingForDump();
    passGate();
    service->idle();
    ASSERT_TRUE(dev->ctl("unplug").ok);
    ASSERT_TRUE(idleUntil([&] { return !service->isClaimed(); }));
    EXPECT_EQ(device(), nullptr);
    ASSERT_TRUE(dev->ctl("plug").ok);
    ASSERT_TRUE(idleUntil([&] { return service->isClaimed() && device() && device()->IsOpenPort(); }));
    // A new claim waits for a new dump.
    ASSERT_TRUE(waitForDump());
}

// The driver tells each change of the device list once, and the idle reads
// the list when it comes: a look may show the device back before the notice
// of its return has come. That notice, when it comes, is no new change: the
// port opened again for the pull and put-back is kept. A later pull and
// put-back told before a look is still seen.
TEST_F(IdleLoopTest, ANoticeOfAChangeALookAlreadySawOpensNothingAgain)
{
    startWaitingForDump();
    passGate();
    service->idle();
    ASSERT_TRUE(device() && device()->IsOpenPort());
    const auto pullAndPutBack = [&] {
        const uint32 before = service->deviceListChanged;
        ASSERT_TRUE(dev->ctl("unplug").ok);
        ASSERT_TRUE(devsim::waitUntil([&] { return service->deviceListChanged >= before + 1; }, 10000));
        ASSERT_TRUE(dev->ctl("plug").ok);
        ASSERT_TRUE(devsim::waitUntil([&] { return service->deviceListChanged >= before + 2; }, 10000));
    };
    const auto closes = [&] { return std::count(calls.begin(), calls.end(), std::string("controllers off")); };
    const auto idleAFew = [&] {
        for (int i = 0; i < 20; ++i) {
            now += 100;
            service->idle();
        }
    };

    calls.clear();
    ASSERT_NO_FATAL_FAILURE(pullAndPutBack());
    // The look comes after the first notice, the device already back.
    --service->deviceListChanged;
    idleAFew();
    EXPECT_EQ(closes(), 1) << "the port that went with the cable is kept";
    ASSERT_TRUE(device() && device()->IsOpenPort());
    calls.clear();
    ++service->deviceListChanged;  // the return's notice, late
    idleAFew();
    EXPECT_EQ(closes(), 0) << "closed and opened again for a change already seen";
    EXPECT_TRUE(device() && device()->IsOpenPort());

    calls.clear();
    ASSERT_NO_FATAL_FAILURE(pullAndPutBack());
    idleAFew();
    EXPECT_EQ(closes(), 1);
    EXPECT_TRUE(device() && device()->IsOpenPort());
}

// The device leaves and comes back while a project is active: the project's
// settings are captured before the panes go and recalled as at an
// activation once the new dump is in. A project made active while the
// device is away is not given the one before's.
TEST_F(IdleLoopTest, ADeviceThatComesBackGetsTheActiveProjectsSettings)
{
    startWaitingForDump();
    passGate();
    service->idle();  // first idle
    host->getProjectService().newProject("A");
    service->idle();  // its activation
    ASSERT_TRUE(service->cacheValid);
    parts->projectFile = true;
    calls.clear();

    ASSERT_TRUE(dev->ctl("unplug").ok);
    ASSERT_TRUE(idleUntil([&] { return !service->isClaimed(); }));
    const size_t saved = find(calls, "SaveHWSetupCash");
    ASSERT_NE(saved, std::string::npos) << "nothing captured as the device went";
    EXPECT_LT(saved, find(calls, "removeInputChannelArray")) << "captured after the panes were gone";
    calls.clear();
    ASSERT_TRUE(dev->ctl("plug").ok);
    ASSERT_TRUE(idleUntil([&] { return find(calls, "RecallHardwareSetup") != std::string::npos; }, 100, 20000));
    const size_t recalled = find(calls, "RecallHWSetupCash device");
    ASSERT_NE(recalled, std::string::npos);
    EXPECT_LT(find(calls, "InitMR"), recalled) << "the defaults of the new dump come first";
    EXPECT_TRUE(service->cacheValid);
    calls.clear();
    for (int i = 0; i < 20; ++i) {
        now += 100;
        service->idle();
    }
    EXPECT_EQ(find(calls, "RecallHWSetupCash device"), std::string::npos) << "recalled twice";

    ASSERT_TRUE(dev->ctl("unplug").ok);
    ASSERT_TRUE(idleUntil([&] { return !service->isClaimed(); }));
    EXPECT_TRUE(service->recallOnReturn);
    host->getProjectService().newProject("B");
    EXPECT_FALSE(service->recallOnReturn) << "B would get A's settings";
}

// The host deactivates a project before it removes it: closed while it was
// active or not, its settings go with it, since a project made later may
// come at its address and would take them for its own.
TEST_F(IdleLoopTest, AClosedProjectsSettingsGoWithIt)
{
    startWaitingForDump();
    parts->projectFile = true;
    passGate();
    service->idle();  // first idle
    stavio::ProjectService& projects = host->getProjectService();
    IPtr<stavio::Project> a = projects.newProject("A");
    IPtr<stavio::Project> b = projects.newProject("B");
    service->idle();
    ASSERT_EQ(projects.currentProject(), b.get());

    ASSERT_TRUE(projects.closeProject(b.get(), false));  // the active one
    EXPECT_EQ(parts->removed, (std::vector<IProject*>{b.get()}));
    ASSERT_TRUE(projects.closeProject(a.get(), false));  // one not active
    EXPECT_EQ(parts->removed, (std::vector<IProject*>{b.get(), a.get()}));
}

TEST_F(IdleLoopTest, UpdateFromThePortRegistryFlagsBusChangesOnlyForItsMessages)
{
    startDevice();
    start();
    void* obj = nullptr;
    ASSERT_EQ(host->context()->queryInterface(IHostClasses::iid, &obj), resultOk);
    IHostClasses* classes = static_cast<IHostClasses*>(obj);
    void* reg = nullptr;
    ASSERT_EQ(classes->createHostObject(IPortRegistry2::iid, &reg), resultOk);
    IPortRegistry2* registry = static_cast<IPortRegistry2*>(reg);
    struct Case {
        int32 message;
        bool flagged;
    } cases[] = {{kPortActivityChanged, false}, {kPortsRemoved, true}, {kPortsChanged, true}, {kPortsAdded, true}};
    for (const Case& c : cases) {
        service->busChanged = false;
        service->update(registry, c.message);
        EXPECT_EQ(service->busChanged, c.flagged) << c.message;
    }
    service->busChanged = false;
    service->update(classes, kPortsRemoved);  // not the registry
    service->update(nullptr, kPortsRemoved);
    EXPECT_FALSE(service->busChanged);
    registry->release();
    classes->release();
}

TEST_F(IdleLoopTest, SwitchingTheHostsDriverClaimsAndReleasesTheInterface)
{
    startDevice();
    alertAnswers.push_back({2, false});  // "No" to the driver prompt
    start(false);
    EXPECT_FALSE(service->isClaimed());
    EXPECT_TRUE(host->getDeviceService().menu().empty());
    host->getAudioDevices()->select(kZQDriverName);
    service->CheckSelectFWDriver();  // what message 100 does
    EXPECT_TRUE(service->isClaimed());
    EXPECT_TRUE(device()->IsOpenPort());
    host->getAudioDevices()->select("Built-in Audio");
    service->CheckSelectFWDriver();
    EXPECT_FALSE(service->isClaimed());
}

} // namespace exttest
