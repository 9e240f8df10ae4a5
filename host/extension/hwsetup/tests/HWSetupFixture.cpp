#include "HWSetupFixture.h"

#include "DeviceInfo.h"
#include "PageValues.h"

#include "PaneClassIds.h"
#include "sdk/base/factory/pluginfactory.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace hwtest {

std::vector<FUID>& reverbRequests()
{
    static std::vector<FUID> requests;
    return requests;
}

namespace {

// What the host's factory gives for a reverb class: an object that records
// that it was asked for.
class FakeReverb : public FUnknown {
public:
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~FakeReverb() = default;
    int32 refCount = 1;
};

template <const TUID& Id>
FUnknown* newFakeReverb(void*)
{
    reverbRequests().push_back(FUID(Id));
    return new FakeReverb;
}

CFBundleRef loadStagedExtensionBundle()
{
    static CFBundleRef bundle = [] {
        const char* s = std::getenv("ZQ640_STAGE_DIR");
        const std::string path = std::string(s ? s : "") + "/HostExtensions/zq640_extension.bundle";
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), CFIndex(path.size()), true);
        CFBundleRef b = url ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
        CFRelease(url);
        return b;
    }();
    gExtensionModule = bundle;
    return bundle;
}

} // namespace

TempDir::TempDir()
{
    char tmpl[] = "/tmp/exthw-test-XXXXXX";
    path = mkdtemp(tmpl) ? tmpl : "/tmp";
}

TempDir::~TempDir()
{
    if (path != "/tmp")
        std::system(("rm -rf '" + path + "'").c_str());
}

void HWSetupTest::SetUp()
{
    ASSERT_NE(loadStagedExtensionBundle(), nullptr);
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    options.poolPath = dir.file("pool.txt");
    options.version = "Stavio 6.0.2";
    reverbRequests().clear();
}

void HWSetupTest::TearDown()
{
    stop();
    dev.reset();
}

void HWSetupTest::startDevice()
{
    dev.reset(new devsim::DevSimProcess);
    ASSERT_TRUE(dev->running()) << dev->output();
}

void HWSetupTest::start()
{
    host = new stavio::StavioHost(options);
    host->getPlatform()->setClock([this] { return now; });
    host->getAudioDevices()->select(kZQDriverName);
    // The device-menu class and the reverb plug-ins, as the modules register them.
    static const PFactoryInfo info("Korvane", "", "", 0);
    auto* f = new CPluginFactory(info);
    static const PClassInfo device(KorvaneDeviceCID, 1, "Private", "Audio Hardware Setup ");
    static const PClassInfo hall(kCustomPaneRevHallComponentId, 1, "Audio Module Class", "Aurel Hall");
    static const PClassInfo room(kCustomPaneRevRoomComponentId, 1, "Audio Module Class", "Aurel Room");
    static const PClassInfo plate(kCustomPaneRevPlateComponentId, 1, "Audio Module Class", "Aurel Plate");
    f->registerClass(&device, KorvaneDevice::newInstance);
    f->registerClass(&hall, newFakeReverb<kCustomPaneRevHallComponentId>);
    f->registerClass(&room, newFakeReverb<kCustomPaneRevRoomComponentId>);
    f->registerClass(&plate, newFakeReverb<kCustomPaneRevPlateComponentId>);
    host->getFactory()->addFactory(f);
    testFactory = f;
    service = static_cast<XQF_ZVM*>(static_cast<IPluginBase*>(XQF_ZVM::newInstance(nullptr)));
    parts = new HWSetupParts(service);
    service->setParts(parts);
    service->initialize(host->context());
}

void HWSetupTest::stop()
{
    if (service) {
        service->terminate();
        service->release();
        service = nullptr;
        parts = nullptr;
    }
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
    ASSERT_TRUE(devsim::waitUntil([this] { return device() && device()->allDataReceived.load() != 0; }, 10000));
    ASSERT_TRUE(idleUntil([this] { return device() && device()->allDataProcessed; }, 500));
    ASSERT_NE(page(), nullptr);
}

bool HWSetupTest::idleUntil(const std::function<bool()>& cond, int64 stepMs, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        now += stepMs;
        service->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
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
