// The Stavio host's mixer model as the extensions see it: devices and their
// nodes, input and output channels and their buses, the port registry, the
// audio device manager, the device list with the device menu, and the
// device classes that modules offer.
#pragma once

#include "sdk/base/objects/iupdatehandler.h"

namespace Ostrel {

DECLARE_CLASS_IID(IDevice, 0x2266C0BD, 0x4E974278, 0xA13F1E1E, 0xF1BD3B51)
DECLARE_CLASS_IID(IDeviceList, 0x8065D6FE, 0x29F34849, 0xA6FA42EA, 0x16FFA7B6)
DECLARE_CLASS_IID(IDeviceList2, 0xA2370BD2, 0xDF0D4030, 0x90A65AA5, 0x7A3F3172)
DECLARE_CLASS_IID(IIOChannel, 0xFF52AE27, 0x5B694E3F, 0x9F8C7BD5, 0x1BAF26A0)
DECLARE_CLASS_IID(IBusDescriptor, 0x5BD6BC27, 0x27834C7D, 0xBEFADCF6, 0xBF33F2EA)
DECLARE_CLASS_IID(IPort, 0xDC5EDFF3, 0x271547D8, 0x9BB32BC7, 0x0055D8A0)
DECLARE_CLASS_IID(IPortRegistry2, 0xE0967598, 0x9C154DEF, 0xACCDA3D1, 0xB974A14C)
DECLARE_CLASS_IID(ISubControllerHandler, 0x546F8242, 0xFD43448E, 0xAC10D0A7, 0x95EAD494)
DECLARE_CLASS_IID(IAudioDeviceManager, 0x0AE75BF7, 0x768C45A0, 0x8635AF19, 0x8C4E4693)
DECLARE_CLASS_IID(IDetector, 0xBA0D36F6, 0x084B4A2B, 0xBDE92118, 0xC28B1B43)
DECLARE_CLASS_IID(IPlugDevice, 0xFC5448BA, 0x30CD458D, 0x8F463E1D, 0x3D303A56)

class IPlugController;

// Messages the port registry sends its dependents (IDependent::update) and
// codes of IPortRegistryNotification::onPortChange.
enum PortChange : int32 {
    kPortsAdded = 100,
    kPortActivityChanged = 101,
    kPortsRemoved = 102,
    kPortsChanged = 103,  // format, rate or digital mode
};

// Messages a mixer device sends its dependents.
enum MixerChange : int32 {
    kChannelsChanged = 100,
};

// A node of the host: a device ("QPX Mixer"), a folder ("Channels") or a
// channel. Nodes have 8-bit names; channels also a 16-bit title.
// [main thread] all methods.
class IDevice : public FUnknown {
public:
    virtual const char8* getName() = 0;            // 3
    virtual const char16* getTitle() = 0;          // 4, null for plain nodes
    virtual const char8* getClassName() = 0;       // 5
    virtual int32 countChildren() = 0;             // 6
    virtual IDevice* getChild(int32 index) = 0;    // 7, borrowed; null outside
    virtual IDevice* getParent() = 0;              // 8, borrowed
    virtual IDevice* findChild(const char8* name) = 0;  // 9, borrowed
    QPX_INTERFACE_IID(IDevice)
};

// [main thread] all methods.
class IDeviceList : public FUnknown {
public:
    virtual int32 countDevices() = 0;                    // 3
    virtual IDevice* getDevice(int32 index) = 0;         // 4, borrowed
    virtual IDevice* findDevice(const char8* name) = 0;  // 5, borrowed
    QPX_INTERFACE_IID(IDeviceList)
};

// Entries of the host's device menu.
typedef void* DeviceEntry;

// [main thread] all methods.
class IDeviceList2 : public IDeviceList {
public:
    virtual int32 countEntries() = 0;  // 6
    // 7: creates the module class cid (an IPlugDevice), initialises it and
    // shows it in the device menu under its class name; null on failure.
    virtual DeviceEntry addDeviceEntry(const TUID cid, int32 reserved1, int32 reserved2) = 0;
    virtual const char8* getEntryName(DeviceEntry entry) = 0;  // 8
    virtual ResultCode removeDeviceEntry(DeviceEntry entry) = 0;  // 9: terminates and releases it
    QPX_INTERFACE_IID(IDeviceList2)
};

// [main thread] all methods.
class IPort : public FUnknown {
public:
    virtual const char16* getName() = 0;   // 3
    virtual bool isInput() = 0;            // 4
    virtual const char8* getType() = 0;    // 5, "audio" or "midi"
    virtual const char8* getOwner() = 0;   // 6, "system" for ports of the audio device
    virtual bool isActive() = 0;           // 7
    QPX_INTERFACE_IID(IPort)
};

// The ports of a bus, filled by IIOChannel::fillBusDescriptor.
// [main thread] all methods.
class IBusDescriptor : public FUnknown {
public:
    virtual int32 countPorts() = 0;           // 3
    virtual IPort* getPort(int32 index) = 0;  // 4, borrowed; null outside
    virtual ResultCode clear() = 0;           // 5
    virtual ResultCode addPort(IPort* port) = 0;  // 6
    QPX_INTERFACE_IID(IBusDescriptor)
};

// A channel of the host's mixer with a bus of ports.
// [main thread] all methods.
class IIOChannel : public FUnknown {
public:
    virtual bool isInput() = 0;                                      // 3
    virtual ResultCode fillBusDescriptor(IBusDescriptor* bus) = 0;   // 4
    virtual bool isActive() = 0;                                     // 5
    virtual int32 getPortCount() = 0;                                // 6
    QPX_INTERFACE_IID(IIOChannel)
};

// [any thread] all methods. Implemented by extensions; no reference counting.
class IPortRegistryNotification {
public:
    virtual void onPortChange(IPort* port, int32 change) = 0;  // 0
};

// [main thread] all methods.
class IPortRegistry2 : public FUnknown {
public:
    virtual int32 countPorts() = 0;           // 3
    virtual IPort* getPort(int32 index) = 0;  // 4, borrowed; registry order
    virtual ResultCode addPortNotification(IPortRegistryNotification* n) = 0;     // 5
    virtual ResultCode removePortNotification(IPortRegistryNotification* n) = 0;  // 6
    virtual IPort* findPort(const char16* name, bool input) = 0;                  // 7, borrowed
    QPX_INTERFACE_IID(IPortRegistry2)
};

// A channel's slot for an extension's controller (its pane).
// [main thread] all methods.
class ISubControllerHandler : public FUnknown {
public:
    virtual ResultCode setSubController(IPlugController* controller) = 0;  // 3, 0 = accepted
    virtual ResultCode removeSubController() = 0;                          // 4
    virtual IPlugController* getSubController() = 0;                       // 5, borrowed
    QPX_INTERFACE_IID(ISubControllerHandler)
};

// [main thread] selectDriver; [any thread] the other three (the extension asks
// for the driver from its device threads).
class IAudioDeviceManager : public FUnknown {
public:
    virtual ResultCode selectDriver(const char16* name, int32 reserved) = 0;  // 3, 0 = selected
    virtual const char16* getCurrentDriverName() = 0;  // 4, null when none
    virtual int32 countDrivers() = 0;                   // 5
    virtual const char16* getDriverName(int32 index) = 0;  // 6, null outside
    QPX_INTERFACE_IID(IAudioDeviceManager)
};

// Texts of a device class, filled by IDetector::getDeviceTypeInfo.
struct DeviceTypeInfo {
    char8 category[128];
    char8 name[128];
    char8 type[128];
};

// Module classes of category "Device Detection".
// [main thread] all methods.
class IDetector : public FUnknown {
public:
    virtual ResultCode detect() = 0;                                // 3
    virtual ResultCode getDeviceTypeInfo(DeviceTypeInfo* info) = 0;  // 4
    QPX_INTERFACE_IID(IDetector)
};

// Module classes shown in the host's device menu.
// [main thread] all methods.
class IPlugDevice : public FUnknown {
public:
    virtual const char8* getDeviceCategory() = 0;              // 3
    virtual ResultCode reset() = 0;                            // 4
    virtual ResultCode loadDefaults(const char8* name) = 0;    // 5
    virtual ResultCode storeDefaults(const char8* name) = 0;   // 6
    virtual ResultCode createSetupView(FUnknown** view) = 0;   // 7, 1 = none
    virtual ResultCode getClassIcon(FUnknown** icon) = 0;      // 8, 1 = none
    virtual ResultCode providesPanel() = 0;                    // 9, 0 = yes
    virtual ResultCode createPanel() = 0;                      // 10, opens its window
    virtual ResultCode suspend() = 0;                          // 11
    virtual ResultCode resume() = 0;                           // 12
    QPX_INTERFACE_IID(IPlugDevice)
};

} // namespace Ostrel
