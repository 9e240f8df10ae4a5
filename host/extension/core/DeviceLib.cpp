/*
 * Keeps the list of connected interfaces in step with the driver's device list. Construction loads
 * the USB and memory plug-ins, registers a list observer and creates one CkNetDevInfo for each
 * record of our model. refreshDeviceList later matches those objects to a new driver list, marks
 * the missing ones as removed instead of deleting them, and adds newcomers. The owner is asked
 * which device is active and told to close when one goes away. Device objects live until the
 * library is destroyed.
 */
#include "DeviceLib.h"

#include "Observers.h"

#include "Folders.h"
#include "ZQ640Device.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Ostrel {

namespace {

CFPlugInRef plugInAt(const std::string& path)
{
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), CFIndex(path.size()), true);
    if (!url)
        return nullptr;
    CFPlugInRef plugIn = CFPlugInCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return plugIn;
}

// Compares the product ID alone; the other fields of the record are not looked at.
bool isOurModel(const tagUBDEVINFO& r)
{
    return r.productId == ZQ640Device::kUsbProductId;
}

} // namespace

CDeviceLib::CDeviceLib(IDeviceLibOwner* owner) : owner(owner)
{
    if (GetPlugInRef_USB(&bulkPlugIn) != 0)
        return;
    bulk = reinterpret_cast<IUsbBulk*>(CreateIUnknown(kUsbBulkPlugInTypeID, kUsbBulkFactoryID));
    // Without the memory plug-in start() is not reached, so no observer is registered and the
    // device list stays empty.
    if (GetPlugInRef_memAPI(&memoryPlugIn) != 0)
        return;
    start();
}

CDeviceLib::CDeviceLib(IDeviceLibOwner* owner, IUsbBulk* bulk, CFPlugInRef memory)
    : owner(owner), bulk(bulk), memoryPlugIn(memory)
{
    // The destructor releases both arguments: the bulk interface's reference is taken over from
    // the caller, while the memory plug-in gets one of its own here.
    if (memoryPlugIn)
        CFRetain(memoryPlugIn);
    if (memoryPlugIn)
        start();
}

void CDeviceLib::start()
{
    // Registered before the first listing, so that an interface plugged in between the two steps
    // is not missed.
    listObserver = new IMyUsbBulkObserver(nullptr, IID_IUnknown, false);
    if (bulk)
        bulk->SetObserver(kUsbObserverAdd, listObserver);
    createDeviceList();
}

CDeviceLib::~CDeviceLib()
{
    if (bulk && listObserver)
        bulk->SetObserver(kUsbObserverRemove, listObserver);
    if (listObserver)
        listObserver->Release();
    listObserver = nullptr;
    // Each device leaves the vector before it is closed, so code that walks the list meanwhile
    // does not meet a half-closed one.
    while (!devices.empty()) {
        CkNetDevInfo* dev = devices.front();
        devices.erase(devices.begin());
        dev->closeMemAPI();
        delete dev;
    }
    // Released after the devices, which were opened through it; the plug-in references go last,
    // since the interfaces' code lives in those bundles.
    if (bulk)
        bulk->Release();
    bulk = nullptr;
    if (bulkPlugIn)
        CFRelease(bulkPlugIn);
    if (memoryPlugIn)
        CFRelease(memoryPlugIn);
}

// Needs a non-null bulk, which both callers check. index is the position in the driver's whole
// list, other models included. The device gets the address of memoryPlugIn, so it must not outlive
// this library.
CkNetDevInfo* CDeviceLib::addDevice(const tagUBDEVINFO& record, uint32 index)
{
    CkNetDevInfo* dev = new (std::nothrow) CkNetDevInfo(index, &memoryPlugIn);
    if (!dev)
        return nullptr;
    devices.push_back(dev);
    IUsbBulkDev* bulkDev = nullptr;
    // A device that cannot be opened stays in the list with its record but without a bulk device,
    // and getRecentUBDEVINFO then returns false for it.
    if (bulk->OpenDevice(index, &bulkDev) >= 0 && bulkDev)
        dev->setUsbBulkDev(bulkDev);
    dev->setUBDEVINFO(&record);
    return dev;
}

void CDeviceLib::createDeviceList()
{
    if (!bulk)
        return;
    UbDevData list{0, nullptr};
    if (bulk->GetDeviceList(&list) != S_OK)
        return;
    driverCount = list.count;
    for (uint32 i = 0; i < list.count && list.records; ++i) {
        if (isOurModel(list.records[i]))
            addDevice(list.records[i], i);
    }
    std::free(list.records);
    // An empty list keeps the bulk interface and its observer: an interface
    // plugged in later is picked up by the next refresh.
}

int32 CDeviceLib::refreshDeviceList()
{
    UbDevData list{0, nullptr};
    if (!bulk || bulk->GetDeviceList(&list) != S_OK) {
        // Without a list every device is taken as gone. The objects stay, so a later refresh can
        // bring them back.
        for (CkNetDevInfo* dev : devices) {
            if (owner)
                owner->closeDevice();
            dev->record().state = 0;
            dev->setRemoved(true);
        }
        return 1;
    }
    driverCount = list.count;
    int changes = 0;
    // One flag per driver record, so that no two devices take the same one. If ours was at 0 and
    // the list is now {other model, ours}, index 0 fails the model test, the search claims 1, and
    // the last loop adds nothing.
    std::vector<bool> claimed(list.count, false);
    for (CkNetDevInfo* dev : devices) {
        // Each device keeps its own record: the one at its last index when
        // that is still one of ours, else the first one no device has.
        int32 found = -1;
        const uint32 last = dev->getIndex();
        if (last < list.count && isOurModel(list.records[last]) && !claimed[last]) {
            found = int32(last);
        } else {
            for (uint32 i = 0; i < list.count; ++i) {
                if (isOurModel(list.records[i]) && !claimed[i]) {
                    found = int32(i);
                    break;
                }
            }
        }
        if (found >= 0) {
            claimed[size_t(found)] = true;
            dev->setIndex(uint32(found));
            dev->setUBDEVINFO(&list.records[found]);
            // A returning interface counts as a change even when its index is the same as before.
            if (dev->isRemoved()) {
                dev->setRemoved(false);
                ++changes;
            }
        } else {
            if (!dev->isRemoved())
                ++changes;
            // Clearing state makes the owner's close happen once per loss: later refreshes find 0
            // here until a new record is stored.
            if (dev->record().state != 0) {
                if (owner)
                    owner->closeDevice();
                dev->record().state = 0;
            }
            dev->setRemoved(true);
        }
    }
    // Interfaces that were not there before.
    for (uint32 i = 0; i < list.count; ++i) {
        // Runs after the loop above for two reasons: the claims must be complete, and addDevice
        // grows devices, which would invalidate that loop's iterators. addDevice stands last in
        // the condition, so it is called just for unclaimed records of our model.
        if (isOurModel(list.records[i]) && !claimed[i] && addDevice(list.records[i], i))
            ++changes;
    }
    std::free(list.records);
    if (changes)
        return 1;
    // Reached just when the set of devices is unchanged; then the active device has its port
    // closed and opened again.
    for (CkNetDevInfo* dev : devices) {
        if (owner && !dev->isRemoved() && owner->isActiveDevice(dev))
            dev->closeToOpen();
    }
    return 0;
}

int32 CDeviceLib::checkDevInfo()
{
    // Looks at the first device alone and stores the new record at the end, so a difference is
    // reported once. With the port open, 44100 changing to 48000 gives 2, and the next call gives
    // 0. The rate takes precedence when the state has changed as well.
    CkNetDevInfo* dev = devices.empty() ? nullptr : devices.front();
    if (!dev)
        return 0;
    tagUBDEVINFO now;
    std::memset(&now, 0, sizeof now);
    if (!dev->getRecentUBDEVINFO(&now))
        return 0;
    int32 result = 0;
    if (dev->IsOpenPort() && now.sampleRate != dev->record().sampleRate)
        result = 2;
    else if (now.state != dev->record().state)
        result = 3;
    dev->setUBDEVINFO(&now);
    return result;
}

CkNetDevInfo* CDeviceLib::getDevice(bool activeOnly)
{
    for (CkNetDevInfo* dev : devices) {
        if (dev->isRemoved())
            continue;
        // With no owner nothing counts as active, so activeOnly then gives null.
        if (!activeOnly || (owner && owner->isActiveDevice(dev)))
            return dev;
    }
    return nullptr;
}

int32 CDeviceLib::GetBundleRefByID(const char* identifier, CFBundleRef* bundle)
{
    if (!identifier || !bundle)
        return -18;
    CFArrayRef all = CFBundleGetAllBundles();
    *bundle = nullptr;
    for (CFIndex i = 0; all && i < CFArrayGetCount(all); ++i) {
        CFBundleRef b = static_cast<CFBundleRef>(const_cast<void*>(CFArrayGetValueAtIndex(all, i)));
        const char* id = b ? CFBundleGetIdentifier(b) : nullptr;
        if (id && std::strcmp(id, identifier) == 0) {
            *bundle = b;
            break;
        }
    }
    if (all)
        CFRelease(all);
    return *bundle ? 0 : -18;
}

int32 CDeviceLib::GetPlugInRef_memAPI(CFPlugInRef* plugIn)
{
    CFBundleRef own = nullptr;
    if (!plugIn || GetBundleRefByID(kExtensionBundleId, &own) != 0)
        return -18;
    // The memory plug-in is looked for inside the extension's own bundle, in its built-in plug-ins
    // folder. Both URLs come from Copy or Create calls and are released once used.
    CFURLRef plugIns = CFBundleCopyBuiltInPlugInsURL(own);
    if (!plugIns)
        return -18;
    CFURLRef memory = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, plugIns, "MemAPI_ZQ640.bundle", true);
    CFRelease(plugIns);
    if (!memory)
        return -18;
    const std::string path = ZQURLPath(memory);
    CFRelease(memory);
    *plugIn = path.empty() ? nullptr : plugInAt(path);
    return *plugIn ? 0 : -18;
}

int32 CDeviceLib::GetPlugInRef_USB(CFPlugInRef* plugIn)
{
    if (!plugIn)
        return -18;
    std::string folder;
    const int err = FSFindFolder(kSystemDomain, kKernelExtensionsFolderType, false, folder);
    // The folder lookup's error is passed on unchanged, so a caller must test for any nonzero
    // result and not just for -18.
    if (err != noErr)
        return err;
    *plugIn = plugInAt(folder + "/" + kUsbBulkPlugInPath);
    return *plugIn ? 0 : -18;
}

} // namespace Ostrel
