// The extension's view of the host's mixer: which input buses are made of
// the interface's own ports (and so get a pane), their ports and channel
// numbers, the reverb parameters of an output mix, and the port-change flags
// that make a later idle call rebuild the per-bus state.
#pragma once

#include "FLock.h"
#include "MemAPI.h"
#include "stavio/StavioInterfaces.h"

#include <functional>
#include <vector>

namespace Ostrel {

class CkNetDevInfo;

// Port configuration of a bus: port count, first channel, second channel.
struct PortConfig {
    uint32 count = 0;
    uint32 first = 0;
    uint32 second = 0;
};

// The three port-change flags and the lock that guards them (the service's).
struct PortFlags {
    FLock* lock;
    bool& busChanged;
    bool& outputPortsChanged;
    bool& inputPortsChanged;
};

// The per-bus records that a bus change rebuilds.
// [main thread] all methods.
class IBusRecords {
public:
    virtual ~IBusRecords() = default;
    virtual int32 countRecords() = 0;
    virtual IDevice* recordBus(int32 index) = 0;
    // Delete every record, build them again and install the controllers.
    virtual void rebuildRecords() = 0;
    // Uninstall every device's controllers (records kept) and install them again.
    virtual void reinstallControllers() = 0;
    // The re-assignment step of one record whose channel is in place: true
    // when its ports (or those of a later record on the same ports) changed
    // and were dealt with; the bus check then ends for this idle call.
    virtual bool reassignRecord(int32 /*index*/) { return false; }
};

// [main thread] all methods except onPortChange.
class HostMixer {
public:
    using DeviceGetter = std::function<CkNetDevInfo*()>;
    // The registry is taken from the host classes and held until destruction.
    HostMixer(IHostClasses* hostClasses, DeviceGetter activeDevice);
    ~HostMixer();
    HostMixer(const HostMixer&) = delete;
    HostMixer& operator=(const HostMixer&) = delete;

    IPortRegistry2* getRegistry() const { return registry; }

    // which: 0 "QPX Mixer", 1 "Midi Mixer", 2 "QPX Control Room".
    IDevice* getChannelNode(int32 which);
    // The mixer's channels of that direction, in its order.
    std::vector<IDevice*> getChannels(bool input);
    static bool IsUseBus(IDevice* bus, const std::vector<IDevice*>& list);
    IDevice* FindBus(bool input, const char8* name);
    int32 checkStereoBus(bool input, IDevice* bus);
    int32 checkBus(bool input, IDevice* bus);
    bool GetIOBusInfo(IDevice* bus, int32 positions[2], const char16* names[2], bool input);
    int32 GetCountPin(IIOChannel* channel);
    // The channel's port configuration from its bus, starting from stored.
    void ConvertPortNo3(IIOChannel* channel, const PortConfig* stored, PortConfig* config);
    // The channel's port configuration from the registry (256: a port the
    // registry does not hold active) and the active device's memory, or null.
    IZQMemAPI* GetMemAPI(IIOChannel* channel, uint32 triple[3]);
    int32 GetOutputBusCategory(IDevice* bus);
    static int32 GetOutputBusRevID(int32 mix, uint16* onf, uint16* level);
    uint64 GetGuid(IIOChannel* channel);
    int32 checkSystemPortName(IDevice* bus);

    // Dependent of the host's "QPX Mixer" (first idle call until terminate).
    void makeQPXMixerDependency(IDependent* dependent);
    void removeQPXMixerDependency();

    // [any host thread] Sets a ports-changed flag for a system audio port.
    static void onPortChange(const PortFlags& flags, IPort* port, int32 change);
    // 1 when this idle call did bus work.
    int32 onIdleCheckChangeBus(const PortFlags& flags, IBusRecords* records);

private:
    template <class I>
    IPtr<I> hostObject();
    IPtr<IBusDescriptor> describe(IDevice* bus);
    int32 registryPosition(bool input, IPort* port);

    IHostClasses* hostClasses;
    DeviceGetter activeDevice;
    IPortRegistry2* registry = nullptr;
    IUpdateHandler* updateHandler = nullptr;
    IDevice* mixer = nullptr;
    IDependent* mixerDependent = nullptr;
};

} // namespace Ostrel
