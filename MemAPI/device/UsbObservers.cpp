/*
 * Driver events become status notifications or input for the receive thread. The device observers
 * query the manager when an event arrives and pass the answer on. The port observer owns its
 * receiver, which set and detach exchange through replace under the same mutex that Event holds
 * while queueing.
 */
#include "UsbObservers.h"

#include "AsyncManager.h"
#include "MidiReceiveThread.h"

HRESULT UsbBulkObserver::Event(_USBBULK_EVENT event)
{
    if (event != USBBULK_EVENT_DEVICE_LIST_CHANGED)
        return E_FAIL;
    report([](IStatusObserver* status, CAsyncManager* manager) {
        status->Notify(IStatusObserver::STATUS_DEVICE_PRESENT, nullptr, manager->isExistDevice() ? 1 : 0);
    });
    return S_OK;
}

HRESULT UsbBulkDevObserver::Event(_USBBULKDEV_EVENT event)
{
    if (event != USBBULKDEV_EVENT_DEVICE_CHANGED)
        return E_FAIL;
    report([](IStatusObserver* status, CAsyncManager* manager) {
        unsigned int rate = 0;
        // Without a readable rate there is no notification, yet the event still counts as handled.
        if (manager->getSampleRate(&rate))
            status->Notify(IStatusObserver::STATUS_SAMPLE_RATE, nullptr, rate);
    });
    return S_OK;
}

UsbBulkPortObserver::UsbBulkPortObserver()
    : ComponentObject<IUsbBulkPortObserver>(nullptr, IID_IUnknown, false, IID_IUsbBulkPortObserver)
{
}

UsbBulkPortObserver::~UsbBulkPortObserver() { detach(); }

void UsbBulkPortObserver::set(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status)
{
    replace(new MidiReceiveThread(memory, meters, status), status);
}

void UsbBulkPortObserver::detach() { replace(nullptr, nullptr); }

void UsbBulkPortObserver::replace(MidiReceiveThread* receiver, IStatusObserver* status)
{
    MidiReceiveThread* old;
    {
        std::lock_guard<std::mutex> g(mutex_);
        old = receiver_;
        receiver_ = receiver;
        status_ = status;
    }
    // Once the swap is done, Event can no longer reach the old receiver, and a running enqueue has
    // ended because it holds the mutex. Deleting outside the lock keeps the destructor from
    // blocking Event.
    delete old;
}

HRESULT UsbBulkPortObserver::Event(IUsbBulkPort*, _USBBULKPORT_EVENT event, unsigned long info, unsigned long)
{
    switch (event) {
    case USBBULKPORT_EVENT_RECEIVED: {
        // For this event, info carries a pointer to the received data.
        const auto* data = reinterpret_cast<const UbPortData*>(info);
        std::lock_guard<std::mutex> g(mutex_);
        if (!data || !data->bytes || !receiver_)
            return E_FAIL;
        receiver_->enqueue(data->bytes, static_cast<int>(data->length));
        return S_OK;
    }
    case USBBULKPORT_EVENT_WRITE_COMPLETE:
        return S_OK;
    default:
        return E_FAIL;
    }
}
