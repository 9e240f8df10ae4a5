/*
 * Runs a scripted USB bulk driver in memory: test calls change device state under m_, and the
 * interface calls read or record against that same state. Whatever observers have to be told goes
 * through post() onto tasks_, and loop() runs those tasks one at a time on thread_ with m_
 * released, so a callback can call back into the fake. The observers for a task are copied and
 * retained while m_ is held, and notifyAll() drops those references after the calls. post() takes
 * m_ itself, so its callers give the lock up first.
 */
#include "FakeUsbBulk.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<FakeUsbDriver*> gCurrent{nullptr};

// Objects of the fake live as long as the driver; counts are only checked.
template <class I>
class Counted : public I {
public:
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (!out)
            return E_POINTER;
        // A null ownIid_, as ports and devices pass, leaves IID_IUnknown as the one identifier
        // that is answered.
        if (Y_GUID(iid) == IID_IUnknown || (ownIid_ && Y_GUID(iid) == *ownIid_)) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    // Nothing is deleted at zero: the driver's unique_ptrs own the objects, and the count exists
    // for outstandingRefs() to read.
    ULONG Release() override { return static_cast<ULONG>(--refs_); }
    int refs() const { return refs_; }

protected:
    explicit Counted(const Y_GUID* ownIid) : ownIid_(ownIid) {}

private:
    const Y_GUID* ownIid_;
    // The initial 1 stands for the fake's own reference, which outstandingRefs() subtracts again.
    std::atomic<int> refs_{1};
};

// Called with the driver's lock held. A null observer is ignored; a duplicate is kept as a second
// entry with its own reference, so observer counts reveal a double registration.
template <class O>
void addObserver(std::vector<O*>& list, O* o)
{
    if (!o)
        return;
    o->AddRef();
    list.push_back(o);
}

// Takes out one entry, the first match, and gives back the one reference addObserver() took for
// it. An observer that is not in the list is left alone.
template <class O>
void removeObserver(std::vector<O*>& list, O* o)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == o) {
            list.erase(it);
            o->Release();
            return;
        }
    }
}

// Calls every observer of a snapshot outside the driver's lock, holding a
// reference during the call, as a driver does.
template <class O, class F>
void notifyAll(std::vector<O*> snapshot, F call)
{
    for (O* o : snapshot)
        call(o);
    // Releasing in a second loop keeps every observer of the snapshot alive until the last one has
    // been called, even if one of them unregisters another on the way.
    for (O* o : snapshot)
        o->Release();
}

// Needs the driver's lock, so that no entry can be removed and released between the copy and its
// AddRef. Each result has to end in notifyAll(), which gives these references back.
template <class O>
std::vector<O*> retained(const std::vector<O*>& list)
{
    for (O* o : list)
        o->AddRef();
    return list;
}

}  // namespace

// The observer lists and the opens flag are read and written under the driver's m_; the port has
// no lock of its own.
class FakeUsbDriver::Port final : public Counted<IUsbBulkPort> {
public:
    Port(FakeUsbDriver* d, int dev, int index) : Counted(nullptr), d_(d), dev_(dev), index_(index) {}
    HRESULT SetObserver(int kind, IUsbBulkPortObserver* observer) override;
    HRESULT Write(int mode, unsigned int length, const unsigned char* bytes, void* context) override;

    FakeUsbDriver* d_;
    int dev_;
    int index_;
    bool opens = true;
    std::vector<IUsbBulkPortObserver*> receivers;
    std::vector<IUsbBulkPortObserver*> completers;
};

class FakeUsbDriver::Device final : public Counted<IUsbBulkDev> {
public:
    Device(FakeUsbDriver* d, int dev) : Counted(nullptr), d_(d), dev_(dev) {}
    HRESULT GetPortCount(unsigned int* count) override;
    HRESULT OpenPort(unsigned int index, IUsbBulkPort** port) override;
    HRESULT Reset(int mode) override;
    HRESULT GetDeviceInfo(tagUBDEVINFO* info) override;
    HRESULT SetObserver(int mode, IUsbBulkDevObserver* observer) override;

    FakeUsbDriver* d_;
    int dev_;
};

class FakeUsbDriver::Bulk final : public Counted<IUsbBulk> {
public:
    explicit Bulk(FakeUsbDriver* d) : Counted(&IID_IUsbBulk), d_(d) {}
    HRESULT GetDeviceList(UbDevData* list) override;
    HRESULT OpenDevice(unsigned int index, IUsbBulkDev** device) override;
    HRESULT SetObserver(int mode, IUsbBulkObserver* observer) override;

    FakeUsbDriver* d_;
};

// One scripted device with all its ports, created together in addDevice() and kept until the
// driver goes. Unplugging only clears a flag, so pointers the library still holds stay valid.
struct FakeUsbDriver::Dev {
    tagUBDEVINFO info{};
    bool plugged = true;
    bool infoFails = false;
    // Returned by Write(). A negative value other than kUsbWritePending refuses the write, and
    // unplug() and plug() overwrite whatever a test has set here.
    int32_t writeResult = 0;
    int failing = 0;  // writes still to refuse (failWrites)
    int resets = 0;
    std::unique_ptr<Device> device;
    std::vector<std::unique_ptr<Port>> ports;
    std::vector<IUsbBulkDevObserver*> observers;
    std::vector<Write> writes;
};

// The thread starts in the initializer list and uses m_, cv_ and tasks_ at once, so thread_ must
// stay the last member declared in the class.
FakeUsbDriver::FakeUsbDriver() : bulk_(new Bulk(this)), thread_([this] { loop(); }) {}

FakeUsbDriver::~FakeUsbDriver()
{
    // Lets queued events reach their observers while devices and ports still exist; the tasks hold
    // plain Port pointers.
    flush();
    {
        std::lock_guard<std::mutex> g(m_);
        quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
    FakeUsbDriver* self = this;
    // Clears the global only if it still names this driver, so one made current later is not
    // disturbed. The exchange writes to its first argument on failure, hence the local copy of
    // this.
    gCurrent.compare_exchange_strong(self, nullptr);
}

IUsbBulk* FakeUsbDriver::bulk() { return bulk_.get(); }

void FakeUsbDriver::setCurrent(FakeUsbDriver* driver) { gCurrent = driver; }

// The returned index is a position in devs_ and stays the same for the driver's life, since
// nothing is removed from there. The test methods throw from at() for an index that was not handed
// out.
int FakeUsbDriver::addDevice(uint16_t vendor, uint16_t product, uint32_t sampleRate, int ports)
{
    std::lock_guard<std::mutex> g(m_);
    auto d = std::make_unique<Dev>();
    int index = static_cast<int>(devs_.size());
    d->info.state = 1;
    d->info.sampleRate = sampleRate;
    d->info.vendorId = vendor;
    d->info.productId = product;
    const char name[] = "ZQ640";
    // The terminator is not counted: the array has 6 bytes, so the length is 5, and the loop
    // widens those 5 characters to 16 bits each.
    d->info.nameLength = sizeof name - 1;
    for (size_t i = 0; i + 1 < sizeof name; ++i)
        d->info.name[i] = static_cast<uint16_t>(name[i]);
    d->device.reset(new Device(this, index));
    for (int k = 0; k < ports; ++k)
        d->ports.emplace_back(new Port(this, index, k));
    devs_.push_back(std::move(d));
    return index;
}

void FakeUsbDriver::setPortOpens(int dev, int port, bool opens)
{
    std::lock_guard<std::mutex> g(m_);
    devs_.at(static_cast<size_t>(dev))->ports.at(static_cast<size_t>(port))->opens = opens;
}

void FakeUsbDriver::setDeviceInfoFails(int dev, bool fails)
{
    std::lock_guard<std::mutex> g(m_);
    devs_.at(static_cast<size_t>(dev))->infoFails = fails;
}

void FakeUsbDriver::setListFails(bool fails)
{
    std::lock_guard<std::mutex> g(m_);
    listFails_ = fails;
}

void FakeUsbDriver::unplug(int dev)
{
    std::vector<IUsbBulkObserver*> observers;
    {
        std::lock_guard<std::mutex> g(m_);
        Dev& d = *devs_.at(static_cast<size_t>(dev));
        d.plugged = false;
        d.writeResult = static_cast<int32_t>(E_FAIL);
        // held_ is one list for the whole driver, so this empties it whatever port an entry
        // belongs to; a later releaseCompletions() finds nothing of it.
        held_.clear();
        observers = retained(bulkObservers_);
    }
    post([observers] { notifyAll(observers, [](IUsbBulkObserver* o) { o->Event(USBBULK_EVENT_DEVICE_LIST_CHANGED); }); });
}

// Sends the list event even if the device was plugged already, which lets a test produce a list
// change with the device still there. The write result returns to 0, but a remaining failWrites()
// count is kept.
void FakeUsbDriver::plug(int dev)
{
    std::vector<IUsbBulkObserver*> observers;
    {
        std::lock_guard<std::mutex> g(m_);
        Dev& d = *devs_.at(static_cast<size_t>(dev));
        d.plugged = true;
        d.writeResult = 0;
        observers = retained(bulkObservers_);
    }
    post([observers] { notifyAll(observers, [](IUsbBulkObserver* o) { o->Event(USBBULK_EVENT_DEVICE_LIST_CHANGED); }); });
}

// The event carries no rate; an observer has to ask GetDeviceInfo(), which answers with the value
// current at that time and not the one set when the event was queued.
void FakeUsbDriver::setSampleRate(int dev, uint32_t rate)
{
    std::vector<IUsbBulkDevObserver*> observers;
    {
        std::lock_guard<std::mutex> g(m_);
        Dev& d = *devs_.at(static_cast<size_t>(dev));
        d.info.sampleRate = rate;
        observers = retained(d.observers);
    }
    post([observers] { notifyAll(observers, [](IUsbBulkDevObserver* o) { o->Event(USBBULKDEV_EVENT_DEVICE_CHANGED); }); });
}

// The receivers are those registered at this call, on every port of the device. The bytes are
// captured by value because the task may run after the caller's vector is gone.
void FakeUsbDriver::deliver(int dev, const std::vector<unsigned char>& bytes)
{
    std::vector<std::pair<Port*, std::vector<IUsbBulkPortObserver*>>> targets;
    {
        std::lock_guard<std::mutex> g(m_);
        for (auto& p : devs_.at(static_cast<size_t>(dev))->ports)
            targets.emplace_back(p.get(), retained(p->receivers));
    }
    post([targets, bytes] {
        // Lives on the driver thread's stack, so observers have to copy what they need before
        // Event() returns.
        UbPortData data{static_cast<uint32_t>(bytes.size()), bytes.data()};
        for (const auto& t : targets) {
            Port* port = t.first;
            notifyAll(t.second, [&](IUsbBulkPortObserver* o) {
                o->Event(port, USBBULKPORT_EVENT_RECEIVED, reinterpret_cast<unsigned long>(&data), 0);
            });
        }
    });
}

void FakeUsbDriver::holdCompletions(bool hold)
{
    std::lock_guard<std::mutex> g(m_);
    holdCompletions_ = hold;
}

// Completes held writes in the order they were made and ends the holding, so later asynchronous
// writes complete by themselves.
void FakeUsbDriver::releaseCompletions()
{
    std::vector<std::pair<Port*, void*>> held;
    {
        std::lock_guard<std::mutex> g(m_);
        held.swap(held_);
        holdCompletions_ = false;
    }
    for (const auto& h : held) {
        Port* port = h.first;
        void* context = h.second;
        std::vector<IUsbBulkPortObserver*> observers;
        {
            std::lock_guard<std::mutex> g(m_);
            // Observers are looked up now, not when the write was made: if the port's complete
            // observer has been removed in between, nobody is told of this write.
            observers = retained(port->completers);
        }
        post([port, context, observers] {
            notifyAll(observers, [&](IUsbBulkPortObserver* o) {
                o->Event(port, USBBULKPORT_EVENT_WRITE_COMPLETE, 1, reinterpret_cast<unsigned long>(context));
            });
        });
    }
}

void FakeUsbDriver::setWriteResult(int dev, int32_t result)
{
    std::lock_guard<std::mutex> g(m_);
    devs_.at(static_cast<size_t>(dev))->writeResult = result;
}

// Sets the count and does not add to it. A refused write appears in calls() but not in writes(),
// and it uses up one of the n.
void FakeUsbDriver::failWrites(int dev, int n)
{
    std::lock_guard<std::mutex> g(m_);
    devs_.at(static_cast<size_t>(dev))->failing = n;
}

std::vector<FakeUsbDriver::Write> FakeUsbDriver::writes(int dev) const
{
    std::lock_guard<std::mutex> g(m_);
    return devs_.at(static_cast<size_t>(dev))->writes;
}

void FakeUsbDriver::clearWrites(int dev)
{
    std::lock_guard<std::mutex> g(m_);
    devs_.at(static_cast<size_t>(dev))->writes.clear();
}

bool FakeUsbDriver::waitForWrites(int dev, size_t n, int timeoutMs) const
{
    // Counts what is recorded since the last clearWrites(), the port-open messages included.
    // Write() signals cv_ for each recorded write.
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs),
                        [&] { return devs_.at(static_cast<size_t>(dev))->writes.size() >= n; });
}

// An empty queue is not enough, because loop() removes a task before running it; busy_ covers that
// time. Calling this from an observer callback would wait for the very task that is running.
void FakeUsbDriver::flush()
{
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return tasks_.empty() && !busy_; });
}

std::vector<std::string> FakeUsbDriver::calls() const
{
    std::lock_guard<std::mutex> g(m_);
    return calls_;
}

int FakeUsbDriver::observerCount(int dev, int kind) const
{
    std::lock_guard<std::mutex> g(m_);
    const Dev& d = *devs_.at(static_cast<size_t>(dev));
    if (kind == kUsbObserverAdd)
        return static_cast<int>(d.observers.size());
    // For a port kind the result is the sum over all ports of the device; a kind other than
    // kUsbPortObserverReceive counts the complete observers.
    int n = 0;
    for (const auto& p : d.ports)
        n += static_cast<int>(kind == kUsbPortObserverReceive ? p->receivers.size() : p->completers.size());
    return n;
}

int FakeUsbDriver::bulkObserverCount() const
{
    std::lock_guard<std::mutex> g(m_);
    return static_cast<int>(bulkObservers_.size());
}

int FakeUsbDriver::resetCount(int dev) const
{
    std::lock_guard<std::mutex> g(m_);
    return devs_.at(static_cast<size_t>(dev))->resets;
}

int FakeUsbDriver::outstandingRefs() const
{
    std::lock_guard<std::mutex> g(m_);
    int n = 0;
    for (const auto& d : devs_) {
        n += d->device->refs() - 1;
        for (const auto& p : d->ports)
            n += p->refs() - 1;
    }
    return n;
}

void FakeUsbDriver::post(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> g(m_);
        tasks_.push_back(std::move(fn));
    }
    cv_.notify_all();
}

void FakeUsbDriver::loop()
{
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        cv_.wait(l, [this] { return quit_ || !tasks_.empty(); });
        // The wait ends with an empty queue only when quit_ is set, so tasks queued before the end
        // are still run.
        if (tasks_.empty())
            return;
        std::function<void()> fn = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        // Tasks call observers, which may write, register or remove themselves, and each of those
        // takes m_.
        l.unlock();
        fn();
        l.lock();
        busy_ = false;
        cv_.notify_all();
    }
}

// The caller holds m_, which makes the order of calls_ the order in which calls took effect.
void FakeUsbDriver::log(const std::string& s) { calls_.push_back(s); }

HRESULT FakeUsbDriver::Bulk::GetDeviceList(UbDevData* list)
{
    std::lock_guard<std::mutex> g(d_->m_);
    d_->log("GetDeviceList");
    if (d_->listFails_ || !list)
        return E_FAIL;
    std::vector<const tagUBDEVINFO*> present;
    for (const auto& dev : d_->devs_)
        if (dev->plugged)
            present.push_back(&dev->info);
    list->count = static_cast<uint32_t>(present.size());
    // The extra record keeps the requested size above zero when no device is present. The fake
    // keeps no pointer to the block, so it belongs to the caller.
    list->records = static_cast<tagUBDEVINFO*>(std::malloc(sizeof(tagUBDEVINFO) * (present.size() + 1)));
    for (size_t i = 0; i < present.size(); ++i)
        std::memcpy(&list->records[i], present[i], sizeof(tagUBDEVINFO));
    return S_OK;
}

HRESULT FakeUsbDriver::Bulk::OpenDevice(unsigned int index, IUsbBulkDev** device)
{
    std::lock_guard<std::mutex> g(d_->m_);
    d_->log("OpenDevice " + std::to_string(index));
    // The index is into the list of present devices.
    unsigned int k = 0;
    for (const auto& dev : d_->devs_) {
        if (!dev->plugged)
            continue;
        // Only plugged devices advance k. With device 0 unplugged and device 1 present, index 0
        // opens device 1, while the log line still shows the index that was asked for.
        if (k++ == index) {
            dev->device->AddRef();
            *device = dev->device.get();
            return S_OK;
        }
    }
    *device = nullptr;
    return E_FAIL;
}

// A mode other than kUsbObserverAdd removes the observer.
HRESULT FakeUsbDriver::Bulk::SetObserver(int mode, IUsbBulkObserver* observer)
{
    std::lock_guard<std::mutex> g(d_->m_);
    if (mode == kUsbObserverAdd)
        addObserver(d_->bulkObservers_, observer);
    else
        removeObserver(d_->bulkObservers_, observer);
    return S_OK;
}

HRESULT FakeUsbDriver::Device::GetPortCount(unsigned int* count)
{
    std::lock_guard<std::mutex> g(d_->m_);
    *count = static_cast<unsigned int>(d_->devs_[static_cast<size_t>(dev_)]->ports.size());
    return S_OK;
}

HRESULT FakeUsbDriver::Device::OpenPort(unsigned int index, IUsbBulkPort** port)
{
    std::lock_guard<std::mutex> g(d_->m_);
    d_->log("OpenPort " + std::to_string(dev_) + " " + std::to_string(index));
    auto& ports = d_->devs_[static_cast<size_t>(dev_)]->ports;
    if (index >= ports.size() || !ports[index]->opens) {
        *port = nullptr;
        return E_FAIL;
    }
    ports[index]->AddRef();
    *port = ports[index].get();
    return S_OK;
}

HRESULT FakeUsbDriver::Device::Reset(int mode)
{
    std::lock_guard<std::mutex> g(d_->m_);
    d_->log("Reset " + std::to_string(dev_) + " " + std::to_string(mode));
    d_->devs_[static_cast<size_t>(dev_)]->resets++;
    return S_OK;
}

// Answers for an unplugged device too; only setDeviceInfoFails() or a null argument makes it fail.
HRESULT FakeUsbDriver::Device::GetDeviceInfo(tagUBDEVINFO* info)
{
    std::lock_guard<std::mutex> g(d_->m_);
    Dev& d = *d_->devs_[static_cast<size_t>(dev_)];
    if (d.infoFails || !info)
        return E_FAIL;
    *info = d.info;
    return S_OK;
}

HRESULT FakeUsbDriver::Device::SetObserver(int mode, IUsbBulkDevObserver* observer)
{
    std::lock_guard<std::mutex> g(d_->m_);
    d_->log("DevObserver " + std::to_string(dev_) + " " + std::to_string(mode));
    auto& list = d_->devs_[static_cast<size_t>(dev_)]->observers;
    if (mode == kUsbObserverAdd)
        addObserver(list, observer);
    else
        removeObserver(list, observer);
    return S_OK;
}

HRESULT FakeUsbDriver::Port::SetObserver(int kind, IUsbBulkPortObserver* observer)
{
    std::lock_guard<std::mutex> g(d_->m_);
    d_->log("PortObserver " + std::to_string(dev_) + " " + std::to_string(kind));
    if (kind == kUsbPortObserverReceive)
        addObserver(receivers, observer);
    else if (kind == kUsbPortObserverComplete)
        addObserver(completers, observer);
    else if (kind == kUsbObserverRemove) {
        // Removal does not say which kind is meant, so one entry is taken from each list; a list
        // without this observer is unchanged.
        removeObserver(receivers, observer);
        removeObserver(completers, observer);
    } else
        return E_FAIL;
    return S_OK;
}

HRESULT FakeUsbDriver::Port::Write(int mode, unsigned int length, const unsigned char* bytes, void* context)
{
    std::vector<IUsbBulkPortObserver*> observers;
    int32_t result;
    {
        std::lock_guard<std::mutex> g(d_->m_);
        d_->log("Write " + std::to_string(dev_) + " " + std::to_string(mode));
        Dev& d = *d_->devs_[static_cast<size_t>(dev_)];
        result = d.writeResult;
        // A pending refusal wins over writeResult and is counted down here, so failWrites(dev, 2)
        // refuses two writes and the third gets writeResult again.
        if (d.failing > 0) {
            --d.failing;
            result = static_cast<int32_t>(E_FAIL);
        }
        // Refused writes leave before being recorded and get no completion. kUsbWritePending is
        // let through whatever its sign.
        if (result < 0 && result != kUsbWritePending)
            return result;
        // The bytes are copied here: the caller may free them once completed.
        d.writes.push_back({mode, std::vector<unsigned char>(bytes, bytes + length), context});
        d_->cv_.notify_all();
        // Other modes finish with the return value; only asynchronous writes are followed by a
        // completion event.
        if (mode != kUsbWriteAsync)
            return result;
        if (d_->holdCompletions_) {
            d_->held_.emplace_back(this, context);
            return result;
        }
        observers = retained(completers);
    }
    // Queued and not called directly, so the completion never arrives on the writer's stack; it
    // may still reach the observer before Write() has returned to its caller.
    d_->post([this, context, observers] {
        notifyAll(observers, [&](IUsbBulkPortObserver* o) {
            o->Event(this, USBBULKPORT_EVENT_WRITE_COMPLETE, 1, reinterpret_cast<unsigned long>(context));
        });
    });
    return result;
}

// Found by the fake bundle's factory through the executable's symbols.
extern "C" __attribute__((visibility("default"))) IUnknown* ZQTestUsbBulkProvider()
{
    FakeUsbDriver* d = gCurrent;
    if (!d)
        return nullptr;
    IUsbBulk* b = d->bulk();
    // The caller gets a reference of its own, unlike with bulk(), and gives it back with
    // Release().
    b->AddRef();
    return b;
}
