// A module that stands in for the DAW-host extension's device service, for
// hosts without the extension (qpx3host on the command line): it offers the
// service-getter class, hands the plug-ins temporary parameter memories of
// the staged library and binds every plug-in that registers to one real
// parameter memory on the interface, channel $ZQ640_SERVICE_CHANNEL (0 when
// unset), opened as the mixer application opens it. The parameter-memory
// library is the copy in the bundle's PlugIns folder.
//
// While another program holds the interface, plug-ins that register wait on
// their temporary memories (RegisterPlugin answers 1), and what is edited in
// them meanwhile goes to the device once they are bound to it, as the
// window's title promises. HostReadyForSetPortConnections tries the
// interface again: it answers 0 once the plug-ins are bound to it, else 1;
// a host asks it to show whether edits reach the device.
//
// Threads: host main thread.
#include "korvane/IKorvanePlugin.h"
#include "StandInServiceGetter.h"

#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"

#include "CFPlugIn.h"
#include "MemAPI.h"
#include "ModelService.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace Ostrel;

namespace {

IZQMemAPI* newMemory()
{
    IUnknown* unknown = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
    if (!unknown)
        return nullptr;
    void* api = nullptr;
    unknown->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), &api);
    unknown->Release();
    if (!api)
        return nullptr;
    auto* memory = static_cast<IZQMemAPI*>(api);
    if (memory->Create() != S_OK) {
        memory->Release();
        return nullptr;
    }
    return memory;
}

uint16_t serviceChannel()
{
    const char* text = std::getenv("ZQ640_SERVICE_CHANNEL");
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long channel = std::strtol(text, &end, 10);
    return (*end || channel < 0 || channel > 15) ? 0 : uint16_t(channel);
}

// Hears the version report, which the device sends after the all-data dump
// asked for before it.
class DumpWaiter : public IStatusObserver {
public:
    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Notify(STATUS_TYPE type, const void*, unsigned int) override
    {
        if (type == STATUS_VERSION)
            heard = true;
        return S_OK;
    }
    std::atomic<bool> heard{false};
};

// Hears that writes to the device were lost, for the device's life.
class LossWatch : public IStatusObserver {
public:
    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Notify(STATUS_TYPE type, const void*, unsigned int) override
    {
        if (type == STATUS_WRITE_FAILED)
            lost = true;
        return S_OK;
    }
    std::atomic<bool> lost{false};
};

class DeviceService : public IKorvaneService {
public:
    int32 RegisterPlugin(IKorvanePlugin* plugin) override
    {
        if (!plugin)
            return 1;
        if (!device && !openDevice()) {
            waiting.push_back(plugin);
            return 1;
        }
        bind(plugin);
        return 0;
    }
    int32 UnregisterPlugin(IKorvanePlugin* plugin) override
    {
        forget(plugin);
        return 0;
    }
    int32 HostReadyForSetPortConnections(IKorvanePlugin*) override
    {
        if (!device && !openDevice())
            return 1;
        std::vector<IKorvanePlugin*> ready;
        ready.swap(waiting);
        for (IKorvanePlugin* plugin : ready)
            bind(plugin);
        return 0;
    }
    int32 CreateTempMemAPI(IZQMemAPI** out) override
    {
        if (!out)
            return 1;
        *out = newMemory();
        return *out ? 0 : 1;
    }
    int32 DeleteTempMemAPI(IZQMemAPI* api) override
    {
        if (!api)
            return 1;
        api->Release();
        return 0;
    }
    int32 DeviceWritesLost(IKorvanePlugin*, bool finish) override
    {
        // At the end with no interface ever reached: nothing set here is on
        // one. (Until then the host says there is no device.)
        if (!device)
            return finish && told ? 1 : 0;
        // Closing the port writes what is queued; a write refused then is
        // told before it returns.
        if (finish && !finished) {
            device->ClosePort();
            finished = true;
        }
        return lossWatch.lost ? 1 : 0;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IKorvaneService>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    // One object for the module's life.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    void closeDevice()
    {
        waiting.clear();
        if (!device)
            return;
        if (!finished)
            device->ClosePort();
        if (IModelService* model = modelOf(device)) {
            model->UnregisterStatusObserver(&lossWatch);
            model->Release();
        }
        device->Release();
        device = nullptr;
    }

private:
    static IModelService* modelOf(IZQMemAPI* memory)
    {
        void* obj = nullptr;
        memory->QueryInterface(IID_IModelService.toCFUUIDBytes(), &obj);
        return static_cast<IModelService*>(obj);
    }
    void bind(IKorvanePlugin* plugin)
    {
        plugin->SetMemAPI(device, serviceChannel(), true);
        plugin->SetAvailable(1);
    }
    void forget(IKorvanePlugin* plugin)
    {
        for (auto it = waiting.begin(); it != waiting.end();)
            it = *it == plugin ? waiting.erase(it) : it + 1;
    }

    bool openDevice()
    {
        IZQMemAPI* memory = newMemory();
        if (!memory)
            return false;
        if (memory->OpenPort() < 0) {
            // Said once; a host that asks again and again is not told again.
            if (!told)
                std::fprintf(stderr, "device service: no interface to open\n");
            told = true;
            memory->Release();
            return false;
        }
        if (told)
            std::fprintf(stderr, "device service: the interface is open\n");
        told = false;
        void* obj = nullptr;
        memory->QueryInterface(IID_IModelService.toCFUUIDBytes(), &obj);
        if (auto* model = static_cast<IModelService*>(obj)) {
            static const char kIdentification[] = "EDITOR\n1.0.4";
            DumpWaiter waiter;
            // From the first write on.
            model->RegisterStatusObserver(&lossWatch);
            model->RegisterStatusObserver(&waiter);
            model->SendCommand(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 0);
            model->SendCommand(IModelService::XJ_SEND_VERSION, kIdentification, sizeof kIdentification);
            model->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0);
            model->SendCommand(IModelService::XJ_REQUEST_VERSION, nullptr, 0);
            // The plug-ins read the memory once bound: let the device's values
            // land first (at most 3 s).
            for (int waited = 0; !waiter.heard && waited < 300; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            model->UnregisterStatusObserver(&waiter);
            model->StartMeter();
            model->Release();
        }
        device = memory;
        return true;
    }

    IZQMemAPI* device = nullptr;
    // Registered while no interface could be opened; not held.
    std::vector<IKorvanePlugin*> waiting;
    bool told = false;
    LossWatch lossWatch;
    bool finished = false;  // the port closed at the program's end
};

DeviceService gService;

IKorvaneService* deviceService()
{
    return &gService;
}

using ServiceGetter = StandInServiceGetter<&deviceService>;

// The parameter-memory library that travels inside this bundle.
CFPlugInRef gMemAPIPlugIn = nullptr;

} // namespace

bool InitModule()
{
    CFURLRef plugIns = moduleHandle ? CFBundleCopyBuiltInPlugInsURL(moduleHandle) : nullptr;
    if (!plugIns)
        return true;
    CFURLRef library = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, plugIns, "MemAPI_ZQ640.bundle", true);
    CFRelease(plugIns);
    if (library) {
        gMemAPIPlugIn = CFPlugInCreate(kCFAllocatorDefault, library);
        CFRelease(library);
    }
    return true;
}

bool DeinitModule()
{
    gService.closeDevice();
    if (gMemAPIPlugIn)
        CFRelease(gMemAPIPlugIn);
    gMemAPIPlugIn = nullptr;
    return true;
}

IPluginFactory* GetPluginFactory()
{
    // gPluginFactory is cleared when the host releases the factory.
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    static PFactoryInfo info("Korvane (device service stand-in)", "", "", PFactoryInfo::kUnicode);
    gPluginFactory = new CPluginFactory(info);
    TUID cid;
    FUID(KorvaneServiceGetterCID).toTUID(cid);
    static PClassInfo getter(cid, 1, "--------", "Korvane Stagelink");
    gPluginFactory->registerClass(&getter, ServiceGetter::newInstance);
    return gPluginFactory;
}
