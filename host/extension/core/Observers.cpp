#include "Observers.h"

#include "ExtensionService.h"

#include "ItemTable.h"

namespace Ostrel {

HRESULT CmyMemObserver::Update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t*)
{
    XQF_ZVM* service = pXQF_ZVM.load();
    if (!service)
        return S_OK;
    // The reverb type, time and room size and the four line-out levels
    // belong to the hardware-setup page; every other parameter to the panes.
    const bool toSetup = id == FxRevType || id == FxRevTime || id == FxRevRoomSize ||
                         (id >= SysLineOut1Level && id <= SysLineOut4Level);
    service->queueDeviceValue(toSetup, id, channel, value);
    return S_OK;
}

HRESULT CmyStatusObserver::Notify(STATUS_TYPE type, const void*, unsigned int)
{
    XQF_ZVM* service = pXQF_ZVM.load();
    if (service && type == STATUS_VERSION)
        service->SetCompleteGetAllData();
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
