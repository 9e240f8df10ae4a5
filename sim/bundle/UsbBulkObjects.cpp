/*
 * Checks the arguments of the plug-in's COM calls and turns each into a call on the DriverLink. An
 * interface opens devices and a device opens ports, each handing on its LinkRef, so a port still
 * has its link after the objects it came from are released. Every object registers observers with
 * itself as owner, and its destructor takes out what is left under that owner. Whether the device
 * is there is asked of the link at each call, never remembered here.
 */
#include "UsbBulkObjects.h"

#include "ZQ640Device.h"

#include <cstdlib>
#include <cstring>

namespace devsim {

namespace {

// The name the driver gives the interface.
constexpr char kDeviceName[] = "Ostrel ZQ640";

// The largest write the port takes: the library writes at most 64 KiB.
constexpr unsigned int kMaxWrite = kMaxRecord - 64;

}  // namespace

// The record comes straight from malloc or from the caller, so it is cleared whole first; what is
// not set here then reads as zero. The name goes out as 16-bit units without a terminator in the
// count: sizeof is 13 for "Ostrel ZQ640", so nameLength is 12 and the loop copies indices 0 to 11.
void fillDeviceRecord(const DriverLink::DeviceState& state, tagUBDEVINFO& record)
{
    std::memset(&record, 0, sizeof record);
    record.state = state.stateByte;
    record.sampleRate = state.sampleRate;
    record.vendorId = ZQ640Device::kUsbVendorId;
    record.productId = ZQ640Device::kUsbProductId;
    record.nameLength = static_cast<uint16_t>(sizeof kDeviceName - 1);
    for (size_t i = 0; i + 1 < sizeof kDeviceName; ++i)
        record.name[i] = static_cast<uint16_t>(kDeviceName[i]);
}

// ---- UsbBulk ------------------------------------------------------------------

UsbBulk* UsbBulk::create()
{
    return new UsbBulk(LinkRef(DriverLink::start(clientSocketPath())));
}

UsbBulk::UsbBulk(LinkRef link)
    : ComponentObject<IUsbBulk>(nullptr, kUsbBulkFactoryID, true, IID_IUsbBulk), link_(std::move(link))
{
}

// The owner has to be the same pointer that SetObserver passes, or the registrations would not be
// found. This runs before link_ is destroyed, so the link is still alive for the call.
UsbBulk::~UsbBulk() { link_->removeOwner(this); }

HRESULT UsbBulk::GetDeviceList(UbDevData* list)
{
    if (!list)
        return E_POINTER;
    // One snapshot serves both the presence check and the record, so the two cannot disagree. An
    // absent device is an empty list with S_OK, not an error.
    const DriverLink::DeviceState state = link_->device();
    if (!state.present) {
        list->count = 0;
        list->records = nullptr;
        return S_OK;
    }
    // The caller owns the record and has to release it with free, as it comes from malloc. When
    // memory runs out, the caller's list is left untouched.
    auto* records = static_cast<tagUBDEVINFO*>(std::malloc(sizeof(tagUBDEVINFO)));
    if (!records)
        return E_OUTOFMEMORY;
    fillDeviceRecord(state, records[0]);
    list->count = 1;
    list->records = records;
    return S_OK;
}

HRESULT UsbBulk::OpenDevice(unsigned int index, IUsbBulkDev** device)
{
    if (!device)
        return E_POINTER;
    *device = nullptr;
    // Presence is checked only for the moment of opening. A device object outlives an unplug, and
    // its later calls ask the link again.
    if (index != 0 || !link_->device().present)
        return E_INVALIDARG;
    *device = new UsbBulkDev(link_);
    return S_OK;
}

HRESULT UsbBulk::SetObserver(int mode, IUsbBulkObserver* observer)
{
    if (mode == kUsbObserverAdd)
        return link_->addObserver(this, DriverLink::kListObserver, observer);
    if (mode == kUsbObserverRemove)
        return link_->removeObserver(this, observer);
    return E_INVALIDARG;
}

// ---- UsbBulkDev -------------------------------------------------------------------

UsbBulkDev::UsbBulkDev(LinkRef link)
    : ComponentObject<IUsbBulkDev>(nullptr, Y_GUID(), false, IID_IUnknown), link_(std::move(link))
{
}

UsbBulkDev::~UsbBulkDev() { link_->removeOwner(this); }

HRESULT UsbBulkDev::GetPortCount(unsigned int* count)
{
    if (!count)
        return E_POINTER;
    if (!link_->device().present)
        return E_FAIL;
    *count = 1;
    return S_OK;
}

HRESULT UsbBulkDev::OpenPort(unsigned int index, IUsbBulkPort** port)
{
    if (!port)
        return E_POINTER;
    *port = nullptr;
    if (index != 0)
        return E_INVALIDARG;
    auto* p = new UsbBulkPort(link_);
    // Opening is a separate step because it can fail with a result. On failure Release drops the
    // new port; open_ is still false then, so its destructor does not close a port it never got.
    const HRESULT r = p->open();
    if (r < 0) {
        p->Release();
        return r;
    }
    *port = p;
    return S_OK;
}

HRESULT UsbBulkDev::Reset(int mode) { return link_->reset(mode); }

HRESULT UsbBulkDev::GetDeviceInfo(tagUBDEVINFO* info)
{
    if (!info)
        return E_POINTER;
    const DriverLink::DeviceState state = link_->device();
    if (!state.present)
        return E_FAIL;
    fillDeviceRecord(state, *info);
    return S_OK;
}

HRESULT UsbBulkDev::SetObserver(int mode, IUsbBulkDevObserver* observer)
{
    if (mode == kUsbObserverAdd)
        return link_->addObserver(this, DriverLink::kDeviceObserver, observer);
    if (mode == kUsbObserverRemove)
        return link_->removeObserver(this, observer);
    return E_INVALIDARG;
}

// ---- UsbBulkPort -------------------------------------------------------------------

UsbBulkPort::UsbBulkPort(LinkRef link)
    : ComponentObject<IUsbBulkPort>(nullptr, Y_GUID(), false, IID_IUnknown), link_(std::move(link))
{
}

UsbBulkPort::~UsbBulkPort()
{
    // Observers go first: removeOwner waits for a call in progress, unless made from within one,
    // so the port is closed with no observer of it left registered.
    link_->removeOwner(key());
    if (open_)
        link_->closePort(key());
}

HRESULT UsbBulkPort::open()
{
    // The token is kept for every later Write, which lets the link tell this opening from one made
    // after a replug. Any non-negative result counts as open.
    const HRESULT r = link_->openPort(key(), &token_);
    open_ = r >= 0;
    return r;
}

HRESULT UsbBulkPort::SetObserver(int kind, IUsbBulkPortObserver* observer)
{
    // The kind is passed on unchanged, so these two constants have to equal DriverLink's
    // kPortReceive (3) and kPortComplete (4).
    if (kind == kUsbPortObserverReceive || kind == kUsbPortObserverComplete)
        return link_->addObserver(key(), kind, observer);
    if (kind == kUsbObserverRemove)
        return link_->removeObserver(key(), observer);
    return E_INVALIDARG;
}

HRESULT UsbBulkPort::Write(int mode, unsigned int length, const unsigned char* bytes, void* context)
{
    if (mode != kUsbWriteSync && mode != kUsbWritePortOpen && mode != kUsbWriteAsync)
        return E_INVALIDARG;
    if (!bytes)
        return E_POINTER;
    if (length == 0 || length > kMaxWrite)
        return E_INVALIDARG;
    // open_ only says that opening succeeded and stays true after an unplug; the token passed
    // below is what ties the write to this opening.
    if (!open_)
        return E_FAIL;
    return link_->write(key(), token_, mode, bytes, length, context);
}

}  // namespace devsim
