// The service-getter class of the DAW-host extension as the stand-ins offer
// it: a plain plug-in object whose GetKorvaneService answers what service()
// names (null: no extension running).
#pragma once

#include "korvane/IKorvanePlugin.h"

#include "sdk/base/factory/ipluginfactory.h"

template <Ostrel::IKorvaneService* (*service)()>
class StandInServiceGetter : public Ostrel::IPluginBase, public Ostrel::IKorvaneServiceGetter {
public:
    static Ostrel::FUnknown* newInstance(void*) { return static_cast<Ostrel::IPluginBase*>(new StandInServiceGetter); }
    Ostrel::ResultCode initialize(Ostrel::FUnknown*) override { return Ostrel::resultOk; }
    Ostrel::ResultCode terminate() override { return Ostrel::resultOk; }
    Ostrel::IKorvaneService* GetKorvaneService() override { return service(); }
    Ostrel::ResultCode queryInterface(const Ostrel::TUID _iid, void** obj) override
    {
        using namespace Ostrel;
        if (queryInterfaceAs<IPluginBase>(_iid, obj, this) || queryInterfaceAs<IKorvaneServiceGetter>(_iid, obj, this) ||
            queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPluginBase*>(this)))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    using uint32 = Ostrel::uint32;  // for the macro
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~StandInServiceGetter() = default;
    Ostrel::int32 refCount = 1;
};
