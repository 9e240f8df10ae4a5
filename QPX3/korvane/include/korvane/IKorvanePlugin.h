// The plug-in side of the contract with the DAW-host extension: what the
// effect plug-ins serve (IKorvanePlugin on the processor,
// IKorvanePluginController and IExternalEffectUsingXQF on the controller).
// The service interfaces are in KorvaneService.h.
#pragma once

#include "korvane/KorvaneService.h"

#include "sdk/component/interfaces/icomponenthandler.h"

namespace Ostrel {

DECLARE_CLASS_IID(IKorvanePluginController, 0x19FB474E, 0x0B3E427C, 0x9D846280, 0x76349191)
// The id is the standard's (sdk/base/core/interfaceids.h).
using Qpx::IExternalEffectUsingXQF_iid;

class IKorvanePlugin : public FUnknown {
public:
    enum { Mode = 1 };
    virtual int32 GetType() = 0;                                                // 3: -1 without storage
    virtual int32 GetMode() = 0;                                                // 4: always Mode
    virtual int32 SetAvailable(uint8 available) = 0;                            // 5
    virtual int32 SetMemAPI(IZQMemAPI* api, uint16 channel, bool flag) = 0;    // 6
    virtual Qpx::IComponentHandler* GetComponentHandler() = 0;                  // 7
    QPX_INTERFACE_IID(IKorvanePlugin)
};

class IKorvanePluginController : public FUnknown {
public:
    // 3: the host's handler given to the controller, no reference added.
    virtual Qpx::IComponentHandler* GetComponentHandler() = 0;
    // 4: the service's IKorvaneService::DeviceWritesLost for this plug-in;
    // 0 without a service.
    virtual int32 DeviceWritesLost(bool finish) = 0;
    QPX_INTERFACE_IID(IKorvanePluginController)
};

class IExternalEffectUsingXQF : public FUnknown {
public:
    virtual int32 hostReadyForSetPortConnections() = 0;  // 3
    virtual int32 getReturnGain(float& gain) = 0;        // 4
    QPX_INTERFACE_IID(IExternalEffectUsingXQF)
};

} // namespace Ostrel
