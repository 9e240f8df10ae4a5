/*
 * Passes news from the parameter memory and the USB driver on to the extension service. Update
 * sorts a changed value between the hardware-setup page and the panes by looking it up in the item
 * table, then queues it; the other observers turn single event types into flags. Status news also
 * moves two loss counters, which valuesAwaited compares and which are kept even while no service
 * exists.
 */
#include "Observers.h"

#include "ExtensionService.h"

#include "ItemTable.h"

#include <iterator>

namespace Ostrel {

// Every tab of the window: headphones, reverb routing, output routing,
// master level and settings (the high-pass the page shows is the first
// input's).
const HardwareSetupItem kHardwareSetupItems[] = {
    {PatchHeadPhone1Output, 0}, {PatchHeadPhone2Output, 0},
    {FxRevType, 0}, {FxRevTime, 0}, {FxRevRoomSize, 0},
    {FxRevBus1Level, 0}, {FxRevBus2Level, 0}, {FxRevBus3Level, 0}, {FxRevBus4Level, 0}, {PatchFxSend, 0},
    {PatchLineOut1Output, 0}, {PatchLineOut2Output, 0}, {PatchLineOut3Output, 0}, {PatchLineOut4Output, 0},
    {PatchDigital1Output, 0}, {PatchDigital2Output, 0}, {PatchDigital3Output, 0}, {PatchDigital4Output, 0},
    {PatchDigital5Output, 0}, {PatchDigital6Output, 0}, {PatchDigital7Output, 0}, {PatchDigital8Output, 0},
    {SysLineOut1Level, 0}, {SysLineOut2Level, 0}, {SysLineOut3Level, 0}, {SysLineOut4Level, 0},
    {SysOutputLevelKnob, 0},
    {ChHpfFreq, 0}, {SysDigitalMode, 0},
};
const size_t kHardwareSetupItemCount = std::size(kHardwareSetupItems);

// Id and channel must both match an entry: FxRevTime on channel 0 is found, FxRevTime on channel 1
// is not.
bool isHardwareSetupItem(uint16_t id, uint16_t channel)
{
    for (const HardwareSetupItem& item : kHardwareSetupItems)
        if (item.id == id && item.channel == channel)
            return true;
    return false;
}

HRESULT CmyMemObserver::Update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t*)
{
    // Loaded once into a local, so the pointer tested is the pointer used.
    XQF_ZVM* service = pXQF_ZVM.load();
    if (!service)
        return S_OK;
    service->queueDeviceValue(isHardwareSetupItem(id, channel), id, channel, value);
    return S_OK;
}

namespace {

// Moves the number upwards only. A failed exchange reloads was, so the loop ends once another
// thread has stored as much: raising 3 to 5 stores 5, raising 5 to 4 changes nothing.
void raiseTo(std::atomic<uint32_t>& number, uint32_t to)
{
    uint32_t was = number.load();
    while (was < to && !number.compare_exchange_weak(was, to)) {
    }
}

} // namespace

HRESULT CmyStatusObserver::Notify(STATUS_TYPE type, const void*, unsigned int size)
{
    // For these two types size is the episode's number, not a byte count. The loss is counted
    // before setWritesLost runs, so valuesAwaited already knows of it by then.
    if (type == STATUS_WRITE_FAILED)
        raiseTo(lossesTold, size);
    if (type == STATUS_READ_BACK)
        raiseTo(lossesReadBack, size);
    XQF_ZVM* service = pXQF_ZVM.load();
    if (service && type == STATUS_VERSION)
        service->SetCompleteGetAllData();
    if (service && type == STATUS_WRITE_FAILED)
        service->setWritesLost();
    return S_OK;
}

HRESULT IMyUsbBulkObserver::Event(_USBBULK_EVENT event)
{
    XQF_ZVM* service = pXQF_ZVM.load();
    if (service && event == USBBULK_EVENT_DEVICE_LIST_CHANGED)
        service->setDeviceListChanged();
    return S_OK;
}

HRESULT IMyUsbBulkDevObserver::Event(_USBBULKDEV_EVENT event)
{
    XQF_ZVM* service = pXQF_ZVM.load();
    if (service && event == USBBULKDEV_EVENT_DEVICE_CHANGED)
        service->setDeviceInfoChanged();
    return S_OK;
}

} // namespace Ostrel
