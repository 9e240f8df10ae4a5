/*
 * Finds the device through the USB bulk plug-in, opens its first available port and connects the
 * observers that carry incoming data and driver events onward. The constructor loads the plug-in
 * and creates the observers; openDevPort then scans the driver's device list and keeps one device
 * and port, which releaseDevPort gives back. Both pointers are exchanged under deviceLock_, and
 * retainDevice lends the device to other calls with its own reference. The destructor closes the
 * port and silences the observers before it lets go of the driver and the plug-in.
 */
#include "AsyncManager.h"

#include "Folders.h"
#include "SysExFormat.h"
#include "UsbObservers.h"
#include "ZQ640Device.h"

#include <cstdlib>

namespace {

bool isOurDevice(const tagUBDEVINFO& r)
{
    return r.vendorId == ZQ640Device::kUsbVendorId && r.productId == ZQ640Device::kUsbProductId;
}

// The driver's list, freed with the block it came in.
class DeviceList {
public:
    explicit DeviceList(IUsbBulk* bulk)
    {
        // A null bulk counts as a failed query. On failure the list is reset, so the destructor
        // frees a null pointer and num() is 0.
        if (bulk && bulk->GetDeviceList(&list_) >= 0)
            ok_ = true;
        else
            list_ = UbDevData{0, nullptr};
    }
    ~DeviceList() { std::free(list_.records); }
    // A copy would free the same records a second time.
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    bool ok() const { return ok_; }
    unsigned int num() const { return list_.records ? list_.count : 0; }
    const tagUBDEVINFO& at(unsigned int i) const { return list_.records[i]; }

private:
    UbDevData list_{0, nullptr};
    bool ok_ = false;
};

}  // namespace

CAsyncManager::CAsyncManager(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status)
{
    // Created before the plug-in is looked for, so the destructor can use all three without null
    // checks even when the constructor returns early.
    portObserver_ = new UsbBulkPortObserver();
    devObserver_ = new UsbBulkDevObserver();
    bulkObserver_ = new UsbBulkObserver();
    portObserver_->set(memory, meters, status);
    devObserver_->set(status, this);
    bulkObserver_->set(status, this);

    CFPlugInRef plugin = nullptr;
    if (GetPlugInRef(&plugin) != 0 || !plugin)
        return;
    plugin_ = plugin;
    IUnknown* instance = CreateIUnknown(kUsbBulkPlugInTypeID, kUsbBulkFactoryID);
    if (!instance)
        return;
    void* bulk = nullptr;
    if (instance->QueryInterface(IID_IUsbBulk.toCFUUIDBytes(), &bulk) == S_OK && bulk)
        bulk_ = static_cast<IUsbBulk*>(bulk);
    // bulk_ holds its own reference from QueryInterface, so the instance is no longer needed.
    instance->Release();
    if (bulk_)
        bulk_->SetObserver(kUsbObserverAdd, bulkObserver_);
}

CAsyncManager::~CAsyncManager()
{
    releaseDevPort();
    // Events already running finish first; later ones reach nothing.
    bulkObserver_->set(nullptr, nullptr);
    devObserver_->set(nullptr, nullptr);
    if (bulk_) {
        bulk_->SetObserver(kUsbObserverRemove, bulkObserver_);
        bulk_->Release();
        bulk_ = nullptr;
    }
    // Released after bulk_, because the plug-in holds the code behind that interface.
    if (plugin_)
        CFRelease(plugin_);
    // The receive thread ends here even if the driver still holds the observer.
    portObserver_->detach();
    bulkObserver_->Release();
    devObserver_->Release();
    portObserver_->Release();
}

// noErr says only that the folder was found. *plugin can still be null when the plug-in did not
// load, so the caller checks both.
int CAsyncManager::GetPlugInRef(CFPlugInRef* plugin)
{
    std::string folder;
    int err = FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, true, folder);
    if (err != noErr)
        return err;
    std::string path = folder + "/" + kUsbBulkPlugInPath;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), static_cast<CFIndex>(path.size()), true);
    *plugin = CFPlugInCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return noErr;
}

// Sets *busy to true only when no port could be opened and at least one answered busy. If port 0
// is busy and port 1 opens, the result is true and *busy is false.
bool CAsyncManager::openDevPort(bool* busy)
{
    if (busy)
        *busy = false;
    releaseDevPort();
    if (!bulk_)
        return false;
    DeviceList list(bulk_);
    if (!list.ok())
        return false;
    for (unsigned int i = 0; i < list.num() && !port_; ++i) {
        if (!isOurDevice(list.at(i)))
            continue;
        IUsbBulkDev* device = nullptr;
        // A matching device that does not open ends the scan, while one without a usable port lets
        // it go on to the next.
        if (bulk_->OpenDevice(i, &device) < 0 || !device)
            break;
        IUsbBulkPort* port = nullptr;
        unsigned int count = 0;
        if (device->GetPortCount(&count) >= 0) {
            for (unsigned int k = 0; k < count; ++k) {
                const HRESULT r = device->OpenPort(k, &port);
                if (r >= 0 && port)
                    break;
                if (r == kUsbPortBusy && busy)
                    *busy = true;
                // Drops whatever a failed OpenPort left behind, so the null test after the loop
                // can be relied on.
                port = nullptr;
            }
        }
        if (!port) {
            device->Release();
            continue;
        }
        // Attached before the open messages are written, so a reply already has a receiver.
        port->SetObserver(kUsbPortObserverReceive, portObserver_);
        for (int n = 0; n < 3; ++n)
            port->Write(kUsbWritePortOpen, sizeof SysEx::kPortOpenMessage, SysEx::kPortOpenMessage, nullptr);
        {
            MyLocker g(&deviceLock_);
            port_ = port;
            device_ = device;
        }
        device->SetObserver(kUsbObserverAdd, devObserver_);
        // The first device whose port opens is kept: the scan ends here.
    }
    if (port_ && busy)
        *busy = false;
    return port_ != nullptr;
}

// Takes both pointers out under the lock but calls the driver after releasing it, so a driver call
// that waits for another thread cannot block on deviceLock_. A second call finds nulls and does
// nothing.
void CAsyncManager::releaseDevPort()
{
    IUsbBulkPort* port;
    IUsbBulkDev* device;
    {
        MyLocker g(&deviceLock_);
        port = port_;
        device = device_;
        port_ = nullptr;
        device_ = nullptr;
    }
    if (port) {
        port->SetObserver(kUsbObserverRemove, portObserver_);
        port->Release();
    }
    if (device) {
        device->SetObserver(kUsbObserverRemove, devObserver_);
        device->Release();
    }
}

bool CAsyncManager::isExistDevice() const
{
    DeviceList list(bulk_);
    for (unsigned int i = 0; i < list.num(); ++i) {
        if (isOurDevice(list.at(i)))
            return true;
    }
    return false;
}

// Returns false when no device is held or the driver query fails, and then leaves *rate untouched.
// rate may be null.
bool CAsyncManager::getSampleRate(unsigned int* rate) const
{
    IUsbBulkDev* device = retainDevice();
    if (!device)
        return false;
    tagUBDEVINFO info{};
    bool ok = device->GetDeviceInfo(&info) >= 0;
    device->Release();
    if (ok && rate)
        *rate = info.sampleRate;
    return ok;
}

void CAsyncManager::resetDev()
{
    if (IUsbBulkDev* device = retainDevice()) {
        device->Reset(0);
        device->Release();
    }
}

IUsbBulkDev* CAsyncManager::retainDevice() const
{
    MyLocker g(&deviceLock_);
    // The reference is added under the lock; otherwise releaseDevPort on another thread could drop
    // the last one between the read and the use. Callers must Release a non-null result.
    if (device_)
        device_->AddRef();
    return device_;
}
