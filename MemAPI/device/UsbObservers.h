// The library's observers of the driver's bulk plug-in: device list,
// device and port events. [driver callback threads]
#pragma once

#include "ComponentObject.h"
#include "MemAPI.h"
#include "ModelService.h"
#include "UsbBulk.h"

#include <mutex>

class CAsyncManager;
class MidiReceiveThread;

// Base of the two observers that turn a driver event into a status.
template <class I>
class UsbStatusObserver : public ComponentObject<I> {
public:
    explicit UsbStatusObserver(const Y_GUID& iid) : ComponentObject<I>(nullptr, IID_IUnknown, false, iid) {}
    // Null, null: later events reach nothing; waits for one in progress.
    void set(IStatusObserver* status, CAsyncManager* manager)
    {
        std::lock_guard<std::mutex> g(mutex_);
        status_ = status;
        manager_ = manager;
    }

protected:
    // Calls f(status, manager) when both are set, holding the lock.
    template <class F>
    void report(F f)
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (status_ && manager_)
            f(status_, manager_);
    }

private:
    std::mutex mutex_;
    IStatusObserver* status_ = nullptr;
    CAsyncManager* manager_ = nullptr;
};

// The device list changed: status type 2 with the presence flag.
class UsbBulkObserver : public UsbStatusObserver<IUsbBulkObserver> {
public:
    UsbBulkObserver() : UsbStatusObserver(IID_IUsbBulkObserver) {}
    HRESULT Event(_USBBULK_EVENT event) override;
};

// The device changed: status type 3 with the sample rate.
class UsbBulkDevObserver : public UsbStatusObserver<IUsbBulkDevObserver> {
public:
    UsbBulkDevObserver() : UsbStatusObserver(IID_IUsbBulkDevObserver) {}
    HRESULT Event(_USBBULKDEV_EVENT event) override;
};

// Received data goes to the receive thread, which this observer owns.
class UsbBulkPortObserver : public ComponentObject<IUsbBulkPortObserver> {
public:
    UsbBulkPortObserver();
    // Makes the receive thread (which starts it).
    void set(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status);
    // Ends and deletes the receive thread; later deliveries are dropped.
    void detach();
    HRESULT Event(IUsbBulkPort* port, _USBBULKPORT_EVENT event, unsigned long info,
                  unsigned long context) override;

protected:
    ~UsbBulkPortObserver() override;

private:
    // Swaps in the receive thread and status observer under the lock, then
    // ends and deletes the old thread outside it: no delivery waits on that.
    void replace(MidiReceiveThread* receiver, IStatusObserver* status);

    std::mutex mutex_;
    MidiReceiveThread* receiver_ = nullptr;
    IStatusObserver* status_ = nullptr;
};
