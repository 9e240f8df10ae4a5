// The module's small host classes: the service getter the effect plug-ins
// create to reach the extension service, and the device-detection class.
#pragma once

#include "korvane/KorvaneService.h"

#include "sdk/base/factory/ipluginfactory.h"
#include "stavio/StavioInterfaces.h"

namespace Ostrel {

DECLARE_UID(HWRemoteZVMdetectCID, 0x963B37E8, 0x085E41B1, 0x85C126DC, 0xAA9B6B26)

// The host classes a host class keeps from initialize to terminate.
// holdHostClasses takes the context's (a reference of its own, the one held
// before given up); false, held unchanged, when the context has none.
bool holdHostClasses(FUnknown* context, IHostClasses*& held);
void dropHostClasses(IHostClasses*& held);

class KorvaneServiceGetter : public IPluginBase, public IKorvaneServiceGetter {
public:
    static FUnknown* newInstance(void*);
    ResultCode initialize(FUnknown*) override { return resultOk; }
    ResultCode terminate() override { return resultOk; }
    IKorvaneService* GetKorvaneService() override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

protected:
    virtual ~KorvaneServiceGetter() = default;

private:
    int32 refCount = 1;
};

class HWRemoteZVMdetect : public IPluginBase, public IDetector {
public:
    static FUnknown* createInstance(void*);
    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    ResultCode detect() override { return resultOk; }
    ResultCode getDeviceTypeInfo(DeviceTypeInfo* info) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // Whether "SETUP-USB-TAVR" is missing or 0.
    bool IsSetupTAVRkNet();
    void StoreSetupTAVRkNet(int32 value);

protected:
    virtual ~HWRemoteZVMdetect();

private:
    int32 refCount = 1;
    IHostClasses* hostClasses = nullptr;
};

} // namespace Ostrel
