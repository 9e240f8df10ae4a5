// The FireWire stream driver stand-in, KorvaneFWStreamDevice.bundle: the
// service-matching object its factory makes, a plug-in interface per
// service and the device interface's function table over the services of
// the description file (FWDescription.h).
#include "FWDescription.h"
#include "FWStreamDriver.h"
#include "SafeFile.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>

using namespace Ostrel;

namespace {

// State shared by the objects of one factory call. The services vector is filled before the
// matching object is made and isn't resized afterwards, so an index or a Device pointer into it
// stays valid. The device entries take the lock because requests change rate, clock and mode.
struct Driver {
    std::mutex lock;
    std::vector<fwdriver::Service> services;

    void log(const std::string& line)
    {
        // Opened in append mode for this one line and closed on return, so the line is in the file
        // when the call ends. An unset or empty variable turns logging off.
        const char* path = std::getenv("ZQ640_FWDRIVER_LOG");
        if (!path || !*path)
            return;
        std::ofstream out(path, std::ios::app);
        out << line << "\n";
    }
};

// Fields shared by the objects whose first word is their table.
struct DeviceObject {
    const IKorvaneXJStreamDeviceInterface_t* table;
    std::atomic<int32_t> refs{1};
    std::shared_ptr<Driver> driver;
    size_t service;
};

struct PlugInObject {
    const IOCFPlugInInterfaceTable* table;
    std::atomic<int32_t> refs{1};
    std::shared_ptr<Driver> driver;
    size_t service;
};

DeviceObject* dev(void* self)
{
    return static_cast<DeviceObject*>(self);
}

// The service's answer for an entry it was told to fail; 0 otherwise.
int32_t failure(DeviceObject* d, int entry)
{
    // The caller must hold the lock. An entry listed with status 0 counts as not failing, since
    // ENTRY_GUARD tests for a nonzero value.
    auto& f = d->driver->services[d->service].failures;
    auto it = f.find(entry);
    return it == f.end() ? 0 : it->second;
}

fwdriver::Device* findDevice(DeviceObject* d, uint64_t id)
{
    // With duplicate IDs the first one in the vector wins, so a later one can't be reached by its
    // ID.
    for (auto& device : d->driver->services[d->service].devices)
        if (device.id == id)
            return &device;
    return nullptr;
}

HRESULT devQuery(void* self, REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    if (Y_GUID(iid) == kFWStreamDeviceInterfaceID || Y_GUID(iid) == IID_IUnknown) {
        ++dev(self)->refs;
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG devAddRef(void* self)
{
    return ULONG(++dev(self)->refs);
}

ULONG devRelease(void* self)
{
    // The count is taken from the decrement itself: when two threads release, one of them sees 0
    // and deletes, and neither reads the object again after it may have been freed.
    const int32_t left = --dev(self)->refs;
    if (left == 0)
        delete dev(self);
    return ULONG(left);
}

// Opens the body of a device entry. The guard is declared in the entry's own scope, so the lock
// lasts until its return; braces or a do-while around the macro would end it at once. A configured
// failure returns before the arguments are looked at, so it is answered even for a null pointer.
// The number must be the entry's position in kDeviceTable.
#define ENTRY_GUARD(entry)                                 \
    std::lock_guard<std::mutex> guard(dev(self)->driver->lock); \
    if (int32_t f = failure(dev(self), entry))             \
        return f;

int32_t devRegister(void* self, XJDriverNotifyProc, void*)
{
    ENTRY_GUARD(4)
    return 0;
}

int32_t devSystemInfo(void* self, void* record)
{
    ENTRY_GUARD(6)
    if (!record)
        return kIOReturnBadArgument;
    uint32_t size = 0;
    // The caller states its record's size in the first four bytes; memcpy reads them without
    // asking for alignment. Another size is refused before anything is written, because
    // buildSystemRecord gets no length to stay within.
    std::memcpy(&size, record, 4);
    if (size != Ostrel::kXJSystemRecordSize)
        return kIOReturnBadArgument;
    fwdriver::buildSystemRecord(dev(self)->driver->services[dev(self)->service], static_cast<uint8_t*>(record));
    return 0;
}

int32_t devIsActive(void* self, uint32_t* active)
{
    ENTRY_GUARD(7)
    if (!active)
        return kIOReturnBadArgument;
    *active = dev(self)->driver->services[dev(self)->service].active ? 1 : 0;
    return 0;
}

int32_t devDeviceInfo(void* self, uint64_t id, void* record)
{
    ENTRY_GUARD(9)
    if (!record)
        return kIOReturnBadArgument;
    uint32_t size = 0;
    std::memcpy(&size, record, 4);
    fwdriver::Device* d = findDevice(dev(self), id);
    if (!d || size != Ostrel::kXJDeviceRecordSize)
        return kIOReturnBadArgument;
    fwdriver::buildDeviceRecord(*d, static_cast<uint8_t*>(record));
    return 0;
}

int32_t devSampleRate(void* self, uint32_t* rate)
{
    ENTRY_GUARD(13)
    if (!rate)
        return kIOReturnBadArgument;
    *rate = dev(self)->driver->services[dev(self)->service].rate;
    return 0;
}

// The first device of the service stands as master clock; a service without devices answers 0 with
// success.
int32_t devMasterClock(void* self, uint64_t* id)
{
    ENTRY_GUARD(14)
    auto& devices = dev(self)->driver->services[dev(self)->service].devices;
    if (!id)
        return kIOReturnBadArgument;
    *id = devices.empty() ? 0 : devices.front().id;
    return 0;
}

int32_t devClockSource(void* self, uint64_t id, uint32_t* source)
{
    ENTRY_GUARD(15)
    fwdriver::Device* d = findDevice(dev(self), id);
    if (!d || !source)
        return kIOReturnBadArgument;
    *source = d->clock;
    return 0;
}

int32_t devClockStatus(void* self, uint64_t id, uint32_t* a, uint32_t* b)
{
    ENTRY_GUARD(16)
    if (!findDevice(dev(self), id) || !a || !b)
        return kIOReturnBadArgument;
    *a = 1;  // locked
    *b = dev(self)->driver->services[dev(self)->service].rate;
    return 0;
}

int32_t devIOMode(void* self, uint64_t id, uint32_t* mode)
{
    ENTRY_GUARD(17)
    fwdriver::Device* d = findDevice(dev(self), id);
    if (!d || !mode)
        return kIOReturnBadArgument;
    *mode = d->mode;
    return 0;
}

int32_t devAvailableRates(void* self, uint32_t* a, uint32_t* b)
{
    ENTRY_GUARD(18)
    if (!a || !b)
        return kIOReturnBadArgument;
    *a = 44100;
    *b = 96000;
    return 0;
}

int32_t devRequestRate(void* self, uint32_t rate)
{
    ENTRY_GUARD(22)
    dev(self)->driver->log("sample-rate " + std::to_string(rate));
    dev(self)->driver->services[dev(self)->service].rate = rate;
    return 0;
}

int32_t devRequestMasterClock(void* self, uint64_t id)
{
    ENTRY_GUARD(23)
    dev(self)->driver->log("master-clock " + std::to_string(id));
    return findDevice(dev(self), id) ? 0 : kIOReturnBadArgument;
}

int32_t devRequestClockSource(void* self, uint64_t id, uint32_t source)
{
    ENTRY_GUARD(24)
    dev(self)->driver->log("clock-source " + std::to_string(id) + " " + std::to_string(source));
    fwdriver::Device* d = findDevice(dev(self), id);
    if (!d)
        return kIOReturnBadArgument;
    d->clock = source;
    return 0;
}

int32_t devRequestIOMode(void* self, uint64_t id, uint32_t mode)
{
    dev(self)->driver->log("io-mode " + std::to_string(id) + " " + std::to_string(mode));
    ENTRY_GUARD(27)
    fwdriver::Device* d = findDevice(dev(self), id);
    // Valid indices run from 0 to one below the number of modes: with two modes, 1 is taken and 2
    // refused, and a device without modes refuses whatever index comes. A refused request leaves
    // the mode as it was.
    if (!d || mode >= d->modes.size())
        return kIOReturnBadArgument;
    d->mode = mode;
    return 0;
}

int32_t devClearOrder(void* self)
{
    ENTRY_GUARD(28)
    dev(self)->driver->log("clear-device-order");
    return 0;
}

int32_t devIdentify(void* self, uint64_t id)
{
    ENTRY_GUARD(29)
    dev(self)->driver->log("identify " + std::to_string(id));
    return findDevice(dev(self), id) ? 0 : kIOReturnBadArgument;
}

// The position in this table is the entry number, counting from 0: devQuery is 1, devSampleRate
// 13, devIdentify 29. It must agree with the interface's layout and with the numbers given to
// ENTRY_GUARD. The nullptr slots have no function behind them, so a caller must not call them.
const IKorvaneXJStreamDeviceInterface_t kDeviceTable = {
    nullptr, devQuery, devAddRef, devRelease, devRegister, nullptr, devSystemInfo, devIsActive, nullptr,
    devDeviceInfo, nullptr, nullptr, nullptr, devSampleRate, devMasterClock, devClockSource, devClockStatus,
    devIOMode, devAvailableRates, nullptr, nullptr, nullptr, devRequestRate, devRequestMasterClock,
    devRequestClockSource, nullptr, nullptr, devRequestIOMode, devClearOrder, devIdentify,
};

PlugInObject* plug(void* self)
{
    return static_cast<PlugInObject*>(self);
}

HRESULT plugQuery(void* self, REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (Y_GUID(iid) == kFWStreamDeviceInterfaceID) {
        // Each such query makes a separate object with its own count, but the driver state is
        // shared: a rate requested through one is read back through another of the same service.
        // The device object stays usable after the plug-in object is released, since it holds the
        // driver itself.
        auto* d = new (std::nothrow) DeviceObject{&kDeviceTable, {1}, plug(self)->driver, plug(self)->service};
        if (!d)
            return E_OUTOFMEMORY;
        *out = d;
        return S_OK;
    }
    if (Y_GUID(iid) == kIOCFPlugInInterfaceID || Y_GUID(iid) == IID_IUnknown) {
        ++plug(self)->refs;
        *out = self;
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG plugAddRef(void* self)
{
    return ULONG(++plug(self)->refs);
}

ULONG plugRelease(void* self)
{
    const int32_t left = --plug(self)->refs;
    if (left == 0)
        delete plug(self);
    return ULONG(left);
}

// The members after plugRelease aren't listed and are therefore zero, function pointers included.
const IOCFPlugInInterfaceTable kPlugInTable = {nullptr, plugQuery, plugAddRef, plugRelease};

class ServiceMatching final : public IFWServiceMatching {
public:
    explicit ServiceMatching(std::shared_ptr<Driver> d) : driver(std::move(d)) {}

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (!out)
            return E_POINTER;
        if (Y_GUID(iid) == IID_IUnknown || Y_GUID(iid) == kFWStreamPlugInTypeID) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override
    {
        const int32_t left = --refs;
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // A null or different class name isn't an error: the call succeeds with a count of 0.
    int32_t GetMatchingServices(const char* className, uint32_t* count) override
    {
        if (!count)
            return kIOReturnBadArgument;
        *count = className && std::strcmp(className, kFWStreamServiceClass) == 0
                     ? uint32_t(driver->services.size())
                     : 0;
        return 0;
    }

    int32_t CreatePlugInInterfaceForService(uint32_t index, REFIID pluginType, REFIID interfaceType,
                                            IOCFPlugInInterfaceRef* out) override
    {
        if (!out)
            return kIOReturnBadArgument;
        *out = nullptr;
        // The index runs from 0 to one below the count GetMatchingServices gives. *out is already
        // null here, so a refusal leaves no stale pointer with the caller.
        if (index >= driver->services.size() || Y_GUID(pluginType) != kFWStreamPlugInTypeID ||
            Y_GUID(interfaceType) != kIOCFPlugInInterfaceID)
            return kIOReturnBadArgument;
        // The caller gets the object's address as a pointer to a table pointer, which holds
        // because table is the first member. The count of 1 is the caller's reference.
        auto* p = new (std::nothrow) PlugInObject{&kPlugInTable, {1}, driver, index};
        if (!p)
            return kIOReturnError;
        *out = reinterpret_cast<IOCFPlugInInterfaceRef>(p);
        return 0;
    }

private:
    ~ServiceMatching() = default;
    std::atomic<int32_t> refs{1};
    std::shared_ptr<Driver> driver;
};

} // namespace

extern "C" __attribute__((visibility("default"))) void* KorvaneFWStreamFactory(CFAllocatorRef, CFUUIDRef typeId)
{
    if (!typeId || Y_GUID(CFUUIDGetUUIDBytes(typeId)) != kFWStreamPlugInTypeID)
        return nullptr;
    // No exception may leave through the C function, so a failed allocation ends in a null result.
    try {
        // Each factory call reads the description anew into its own Driver, so requests made
        // through one matching object don't show in another's services.
        auto driver = std::make_shared<Driver>();
        if (const char* path = std::getenv("ZQ640_FWDRIVER_DESC")) {
            // A description is small; a FIFO or a device is not waited on.
            std::string text, error;
            // A file that can't be read or parsed is reported on stderr, and the factory still
            // hands out its object; after a read failure that object has no services.
            if (!safefile::readRegularFile(path, size_t(1) << 20, text, error))
                std::fprintf(stderr, "KorvaneFWStreamDevice: %s\n", safefile::readError(path, error).c_str());
            else if (!fwdriver::parseDescription(text, driver->services, error))
                std::fprintf(stderr, "KorvaneFWStreamDevice: %s: %s\n", path, error.c_str());
        }
        return static_cast<IUnknown*>(new ServiceMatching(driver));
    } catch (...) {
        return nullptr;
    }
}
