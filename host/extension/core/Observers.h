// The COM observers the extension hands to the parameter memory and to the
// driver's bulk plug-in. They run on other threads (the memory's receive
// thread, the driver's callback threads) and only queue or flag work for the
// extension's idle loop; with no extension service they do nothing.
#pragma once

#include "ComponentObject.h"
#include "MemAPI.h"
#include "ModelService.h"
#include "UsbBulk.h"

#include <atomic>
#include <cstddef>

namespace Ostrel {

// The device items the hardware-setup page shows, on the channel it shows
// them for: what the device reports of them reaches the page, every other
// observed item the panes.
struct HardwareSetupItem {
    uint16_t id;
    uint16_t channel;
};
extern const HardwareSetupItem kHardwareSetupItems[];
extern const size_t kHardwareSetupItemCount;
bool isHardwareSetupItem(uint16_t id, uint16_t channel);

class CmyMemObserver : public ComponentObject<IMemObserver> {
public:
    CmyMemObserver(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory)
        : ComponentObject(outer, factoryId, registerFactory, IID_IMemObserver)
    {
    }
    // [receive thread] Queues the change for the idle loop, for the page or
    // the panes.
    HRESULT Update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text) override;
};

class CmyStatusObserver : public ComponentObject<IStatusObserver> {
public:
    CmyStatusObserver(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory)
        : ComponentObject(outer, factoryId, registerFactory, IID_IStatusObserver)
    {
    }
    // [receive thread] The version answer ends the full dump; the device's
    // values read after lost writes are in. [output thread] Writes to the
    // device were lost.
    HRESULT Notify(STATUS_TYPE type, const void* data, unsigned int size) override;

    // Writes were lost and the device's values asked for since are not in
    // yet: the panes may show what the device did not take.
    bool valuesAwaited() const { return lossesTold.load() > lossesReadBack.load(); }

private:
    // The number of the last episode of lost writes told, and of the last
    // whose read-back is in (they may come in either order from two threads).
    std::atomic<uint32_t> lossesTold{0};
    std::atomic<uint32_t> lossesReadBack{0};
};

class IMyUsbBulkObserver : public ComponentObject<IUsbBulkObserver> {
public:
    IMyUsbBulkObserver(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory)
        : ComponentObject(outer, factoryId, registerFactory, IID_IUsbBulkObserver)
    {
    }
    // [driver thread] Flags a changed device list.
    HRESULT Event(_USBBULK_EVENT event) override;
};

class IMyUsbBulkDevObserver : public ComponentObject<IUsbBulkDevObserver> {
public:
    IMyUsbBulkDevObserver(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory)
        : ComponentObject(outer, factoryId, registerFactory, IID_IUsbBulkDevObserver)
    {
    }
    // [driver thread] Flags a changed device record.
    HRESULT Event(_USBBULKDEV_EVENT event) override;
};

} // namespace Ostrel
