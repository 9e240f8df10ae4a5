// The driver's bulk plug-in over the simulated ZQ640: the main interface
// (device list, open device, list observers), an opened device (ports,
// device record, reset, device observers) and an opened bulk port (writes,
// receive and completion observers).
#pragma once

#include "ComponentObject.h"
#include "DriverLink.h"
#include "UsbBulk.h"

#include <memory>

namespace devsim {

// Shares one link among the objects of a plug-in instance and ends its
// threads when the last of them dies.
class LinkRef {
public:
    explicit LinkRef(std::shared_ptr<DriverLink> link) : owner_(std::make_shared<Owner>(std::move(link))) {}
    DriverLink* operator->() const { return owner_->link.get(); }

private:
    struct Owner {
        explicit Owner(std::shared_ptr<DriverLink> l) : link(std::move(l)) {}
        ~Owner() { link->shutdown(); }
        std::shared_ptr<DriverLink> link;
    };
    std::shared_ptr<Owner> owner_;
};

// The one device record of the simulated ZQ640.
void fillDeviceRecord(const DriverLink::DeviceState& state, tagUBDEVINFO& record);

class UsbBulk : public ComponentObject<IUsbBulk> {
public:
    // An instance made by the plug-in's factory (counted for it).
    static UsbBulk* create();

    HRESULT GetDeviceList(UbDevData* list) override;
    HRESULT OpenDevice(unsigned int index, IUsbBulkDev** device) override;
    HRESULT SetObserver(int mode, IUsbBulkObserver* observer) override;

private:
    explicit UsbBulk(LinkRef link);
    ~UsbBulk() override;

    LinkRef link_;
};

class UsbBulkDev : public ComponentObject<IUsbBulkDev> {
public:
    explicit UsbBulkDev(LinkRef link);

    HRESULT GetPortCount(unsigned int* count) override;
    HRESULT OpenPort(unsigned int index, IUsbBulkPort** port) override;
    HRESULT Reset(int mode) override;
    HRESULT GetDeviceInfo(tagUBDEVINFO* info) override;
    HRESULT SetObserver(int mode, IUsbBulkDevObserver* observer) override;

private:
    ~UsbBulkDev() override;

    LinkRef link_;
};

class UsbBulkPort : public ComponentObject<IUsbBulkPort> {
public:
    explicit UsbBulkPort(LinkRef link);

    // Takes the device's bulk port; the object is dead when this fails.
    HRESULT open();

    HRESULT SetObserver(int kind, IUsbBulkPortObserver* observer) override;
    HRESULT Write(int mode, unsigned int length, const unsigned char* bytes, void* context) override;

private:
    ~UsbBulkPort() override;
    void* key() { return static_cast<IUsbBulkPort*>(this); }

    LinkRef link_;
    uint64_t token_ = 0;
    bool open_ = false;
};

}  // namespace devsim
