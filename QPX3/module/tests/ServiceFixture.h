// A stand-in for the DAW-host extension's device service: the service-getter
// class in a factory of its own, added to the host's component factory, and
// a service whose temporary memories are real instances of the staged
// parameter-memory library.
#pragma once

#include "korvane/IKorvanePlugin.h"
#include "servicemodule/StandInServiceGetter.h"

#include "CrossModuleFactory.h"
#include "HostApplication.h"

#include "MemAPI.h"

#include "sdk/base/factory/pluginfactory.h"
#include "sdk/base/factory/ipluginfactory.h"

#include <atomic>
#include <vector>

namespace moduletest {

using namespace Ostrel;

class FakeService : public IKorvaneService {
public:
    int32 RegisterPlugin(IKorvanePlugin* p) override { registered.push_back(p); return registerAnswer; }
    int32 UnregisterPlugin(IKorvanePlugin* p) override { unregistered.push_back(p); return 4; }
    int32 HostReadyForSetPortConnections(IKorvanePlugin* p) override { ready.push_back(p); return 4; }
    int32 DeviceWritesLost(IKorvanePlugin*, bool) override { return 0; }
    int32 CreateTempMemAPI(IZQMemAPI** out) override
    {
        if (!out)
            return 1;
        IUnknown* unknown = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
        if (!unknown)
            return 1;
        IZQMemAPI* api = nullptr;
        unknown->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), reinterpret_cast<LPVOID*>(&api));
        unknown->Release();
        if (!api)
            return 1;
        api->Create();
        *out = api;
        ++temps;
        return 0;
    }
    int32 DeleteTempMemAPI(IZQMemAPI* api) override
    {
        if (!api)
            return 1;
        api->Release();
        --temps;
        return 0;
    }
    ResultCode queryInterface(const TUID, void** obj) override { *obj = nullptr; return noInterface; }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }

    std::atomic<int> refs{1};
    int temps = 0;
    // 1: registered, but no device to bind the plug-in to yet.
    int32 registerAnswer = 4;
    std::vector<IKorvanePlugin*> registered, unregistered, ready;
};

// The service the getters name; null means "no extension running".
inline FakeService*& currentService()
{
    static FakeService* service = nullptr;
    return service;
}

inline IKorvaneService* currentServiceInterface()
{
    return currentService();
}

using FakeGetter = StandInServiceGetter<&currentServiceInterface>;

// Offers the getter class through the host's component factory while alive.
class GetterModule {
public:
    GetterModule()
    {
        PFactoryInfo info("Test", "", "", 0);
        factory = new CPluginFactory(info);
        TUID cid;
        FUID(KorvaneServiceGetterCID).toTUID(cid);
        PClassInfo getter(cid, 1, "--------", "Korvane Stagelink");
        factory->registerClass(&getter, FakeGetter::newInstance);
        qpx3host::hostComponentFactory()->addFactory(factory);
    }
    ~GetterModule()
    {
        qpx3host::hostComponentFactory()->removeFactory(factory);
        factory->release();
    }

private:
    CPluginFactory* factory;
};

} // namespace moduletest
