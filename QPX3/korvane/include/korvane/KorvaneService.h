// The contract between the effect plug-ins and the extension: the service
// getter class the plug-ins create through the host, the service it hands
// out, and the extension's second interface.
#pragma once

#include "sdk/base/core/funknown.h"

class IZQMemAPI;

namespace Ostrel {

DECLARE_CLASS_IID(IKorvaneServiceGetter, 0xA85ECB49, 0xEC794DBE, 0x804EF58C, 0xBDF3B2CE)
DECLARE_CLASS_IID(IKorvaneService, 0xEC3DB542, 0x1E5D492A, 0x9B4B683B, 0x32B9FAB3)
DECLARE_CLASS_IID(IKorvaneExtension, 0x156F9FED, 0xF19D4992, 0x854D2D6F, 0xAC50D72B)
DECLARE_CLASS_IID(IKorvanePlugin, 0x6F2BFACA, 0xD6FA42DE, 0xACA3F73F, 0x6B317EB2)

// Class id of the service getter (category "--------", "Korvane Stagelink").
DECLARE_UID(KorvaneServiceGetterCID, 0xC5930E0C, 0x12F4469C, 0xBA0524D2, 0x38E8AE16)

class IKorvanePlugin;  // served by the effect plug-ins

class IKorvaneService : public FUnknown {
public:
    virtual int32 RegisterPlugin(IKorvanePlugin* plugin) = 0;                  // 3
    virtual int32 UnregisterPlugin(IKorvanePlugin* plugin) = 0;                // 4
    virtual int32 HostReadyForSetPortConnections(IKorvanePlugin* plugin) = 0;  // 5
    // 6: a created, unopened parameter memory for the caller; 0, or 1.
    virtual int32 CreateTempMemAPI(IZQMemAPI** out) = 0;
    virtual int32 DeleteTempMemAPI(IZQMemAPI* api) = 0;  // 7: 0, or 1 for null
    // 8: whether writes to the device the plug-in is bound to were lost
    // since it was bound (1; 0: none, or no device). With finish, what is
    // queued for the device is written first and nothing more goes to it:
    // a program asks so as it ends.
    virtual int32 DeviceWritesLost(IKorvanePlugin* plugin, bool finish) = 0;
    QPX_INTERFACE_IID(IKorvaneService)
};

class IKorvaneServiceGetter : public FUnknown {
public:
    // 3: the extension's service, no reference added; null without one.
    virtual IKorvaneService* GetKorvaneService() = 0;
    QPX_INTERFACE_IID(IKorvaneServiceGetter)
};

// No FUnknown base; never handed out by queryInterface.
class IKorvaneExtension {
public:
    virtual void releaseIYUsbService() = 0;  // 0
};

} // namespace Ostrel
