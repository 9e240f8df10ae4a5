#include "HWSetupFixture.h"

#include "DeviceInfo.h"
#include "ItemTable.h"
#include "PageValues.h"
#include "PanesParts.h"
#include "ServiceClasses.h"

#include "PaneClassIds.h"
#include "sdk/base/factory/pluginfactory.h"

#include <cstring>
#include <string>

namespace hwtest {

std::vector<FUID>& reverbRequests()
{
    static std::vector<FUID> requests;
    return requests;
}

namespace {

const int kIpcSuffixSet = exttest::useOwnHandoverNames("exthwsetup");

stavio::StavioHost* gHost = nullptr;

// What the host's factory gives for a reverb class: the staged reverb
// module's object, with the request recorded.
template <const TUID& Id>
FUnknown* newRecordedReverb(void*)
{
    reverbRequests().push_back(FUID(Id));
    if (!gHost)
        return nullptr;
    for (const auto& m : gHost->getModuleLoader().getModules()) {
        void* obj = nullptr;
        if (m->getFactory()->createInstance(Id, FUnknown::iid, &obj) == resultOk && obj)
            return static_cast<FUnknown*>(obj);
    }
    return nullptr;
}

} // namespace

void HWSetupTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(ServiceFixture::SetUp());
    reverbRequests().clear();
}

void HWSetupTest::start()
{
    makeHost();
    // The device-menu class and the reverb plug-ins, as the modules register them.
    static const PFactoryInfo info("Korvane", "", "", 0);
    auto* f = new CPluginFactory(info);
    static const PClassInfo device(KorvaneDeviceCID, 1, "Private", "Audio Hardware Setup ");
    static const PClassInfo hall(kCustomPaneRevHallComponentId, 1, "Audio Module Class", kRevHallName);
    static const PClassInfo room(kCustomPaneRevRoomComponentId, 1, "Audio Module Class", kRevRoomName);
    static const PClassInfo plate(kCustomPaneRevPlateComponentId, 1, "Audio Module Class", kRevPlateName);
    f->registerClass(&device, KorvaneDevice::newInstance);
    // The device service the reverb plug-ins ask the host for.
    static const PClassInfo getter(KorvaneServiceGetterCID, 1, "--------", "Korvane Stagelink");
    f->registerClass(&getter, KorvaneServiceGetter::newInstance);
    f->registerClass(&hall, newRecordedReverb<kCustomPaneRevHallComponentId>);
    f->registerClass(&room, newRecordedReverb<kCustomPaneRevRoomComponentId>);
    f->registerClass(&plate, newRecordedReverb<kCustomPaneRevPlateComponentId>);
    host->getFactory()->addFactory(f);
    testFactory = f;
    gHost = host;
    // The staged reverb modules behind the recording classes (their
    // controllers and editors come from them directly), and the channel
    // strips the panes host.
    for (const char* m : {"Aurel_HALL", "Aurel_ROOM", "Aurel_PLATE", "DoDevaz_m", "DoDevaz_s"}) {
        if (withChannelStrips || std::strncmp(m, "DoDevaz", 7) != 0) {
            EXPECT_TRUE(host->getModuleLoader().loadModule(exttest::stageDir() + "/QPX3/ZQ640-" + m + ".bundle")) << m;
        }
    }
    makeService();
    parts = new HWSetupParts(service, withPanes ? new PanesParts(service) : nullptr);
    initService(parts);
}

void HWSetupTest::stop()
{
    stopService();
    parts = nullptr;
    gHost = nullptr;
    if (host) {
        host->shutdown();
        if (testFactory)
            host->getFactory()->removeFactory(testFactory);
        host->release();
        host = nullptr;
    }
    if (testFactory) {
        testFactory->release();
        testFactory = nullptr;
    }
}

void HWSetupTest::startReady()
{
    startDevice();
    start();
    // Generous: under the sanitizers and a loaded machine the full dump can
    // take long; the wait ends as soon as it is in.
    ASSERT_TRUE(devsim::waitUntil([this] { return device() && device()->allDataReceived.load() != 0; }, 60000));
    ASSERT_TRUE(idleUntil([this] { return device() && device()->allDataProcessed; }, 500));
    ASSERT_NE(page(), nullptr);
    settle();
}

void HWSetupTest::settle()
{
    // The send level of an input no test uses.
    IZQMemAPI* mem = memory();
    ASSERT_NE(mem, nullptr);
    const uint32 marker = dev->get(ChSendFxBusLevel, 15) == 1 ? 2 : 1;
    mem->SetPrm(ChSendFxBusLevel, 15, marker, 0, 0, true);
    ASSERT_TRUE(deviceHas(ChSendFxBusLevel, 15, marker));
}

bool HWSetupTest::deviceHas(uint16 id, uint16 channel, uint32 v, int timeoutMs)
{
    return idleUntil([&] { return dev->get(id, channel) == v; }, 0, timeoutMs);
}

KorvaneXJHardwareInstanceController* HWSetupTest::page()
{
    KorvaneXJComponent* c = component();
    CkNetDevInfo* d = device();
    KorvaneXJHardwareInstanceController* p = c && d ? c->GetHardwareController(d->GetGuid()) : nullptr;
    if (!p && c && c->countHardwareControllers() > 0)
        p = c->GetHardwareController(0);
    return p;
}

IValue* HWSetupTest::value(const char* name)
{
    KorvaneXJHardwareInstanceController* p = page();
    return p && p->getValues() ? p->getValues()->getValue(name) : nullptr;
}

void HWSetupTest::choose(const char* name, int32 v)
{
    IValue* x = value(name);
    ASSERT_NE(x, nullptr) << name;
    x->setInt(v, true);
}

std::string HWSetupTest::itemOf(const char* name)
{
    IValue* x = value(name);
    return x ? listItem(x, x->getInt()) : std::string();
}

} // namespace hwtest
