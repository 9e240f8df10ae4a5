// The driver's bulk plug-in as a client gets it (the staged bundle, made by
// its ids), and recording observers for its three kinds of events. The
// observers count their references and live on the test's stack.
#pragma once

#include "DevSimProcess.h"
#include "StagedBundles.h"
#include "UsbBulk.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

// The staged bundle's IUsbBulk (one reference, the caller's); null when the
// bundle does not load.
IUsbBulk* makeStagedUsbBulk();

template <class I>
class CountedObserver : public I {
public:
    explicit CountedObserver(const Y_GUID& iid) : iid_(iid) {}
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (Y_GUID(iid) == IID_IUnknown || Y_GUID(iid) == iid_) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override { return static_cast<ULONG>(--refs_); }
    int refs() const { return refs_; }

    size_t count() const
    {
        std::lock_guard<std::mutex> g(m_);
        return threads_.size();
    }
    bool waitFor(size_t n, int timeoutMs = 5000) const
    {
        return waitUntil([&] { return count() >= n; }, timeoutMs);
    }
    // Whether every call came on a thread other than `not`.
    bool calledOffThread(std::thread::id notThis) const
    {
        std::lock_guard<std::mutex> g(m_);
        for (const std::thread::id& t : threads_) {
            if (t == notThis)
                return false;
        }
        return true;
    }

protected:
    void called()
    {
        std::lock_guard<std::mutex> g(m_);
        threads_.push_back(std::this_thread::get_id());
    }
    mutable std::mutex m_;

private:
    Y_GUID iid_;
    std::atomic<int> refs_{1};
    std::vector<std::thread::id> threads_;
};

class ListRecorder : public CountedObserver<IUsbBulkObserver> {
public:
    ListRecorder() : CountedObserver(IID_IUsbBulkObserver) {}
    HRESULT Event(_USBBULK_EVENT) override
    {
        called();
        return S_OK;
    }
};

// Given a device to ask (before it is registered), each call also records
// the sample rate the device reports from within the call (0: no record).
class DevRecorder : public CountedObserver<IUsbBulkDevObserver> {
public:
    DevRecorder() : CountedObserver(IID_IUsbBulkDevObserver) {}
    void ask(IUsbBulkDev* device) { device_ = device; }
    HRESULT Event(_USBBULKDEV_EVENT) override
    {
        tagUBDEVINFO info{};
        const uint32_t rate = device_ && device_->GetDeviceInfo(&info) >= 0 ? info.sampleRate : 0;
        {
            std::lock_guard<std::mutex> g(m_);
            rates_.push_back(rate);
        }
        called();
        return S_OK;
    }
    std::vector<uint32_t> rates() const
    {
        std::lock_guard<std::mutex> g(m_);
        return rates_;
    }

private:
    IUsbBulkDev* device_ = nullptr;
    std::vector<uint32_t> rates_;
};

class PortRecorder : public CountedObserver<IUsbBulkPortObserver> {
public:
    struct Completion {
        unsigned long info;
        unsigned long context;
    };
    PortRecorder() : CountedObserver(IID_IUsbBulkPortObserver) {}
    HRESULT Event(IUsbBulkPort* port, _USBBULKPORT_EVENT event, unsigned long info, unsigned long context) override
    {
        {
            std::lock_guard<std::mutex> g(m_);
            lastPort_ = port;
            if (event == USBBULKPORT_EVENT_RECEIVED) {
                const auto* d = reinterpret_cast<const UbPortData*>(info);
                deliveries_.emplace_back(d->bytes, d->bytes + d->length);
            } else if (event == USBBULKPORT_EVENT_WRITE_COMPLETE) {
                completions_.push_back({info, context});
            }
        }
        called();
        return S_OK;
    }
    std::vector<std::vector<uint8_t>> deliveries() const
    {
        std::lock_guard<std::mutex> g(m_);
        return deliveries_;
    }
    std::vector<uint8_t> received() const
    {
        std::vector<uint8_t> all;
        for (const auto& d : deliveries())
            all.insert(all.end(), d.begin(), d.end());
        return all;
    }
    std::vector<Completion> completions() const
    {
        std::lock_guard<std::mutex> g(m_);
        return completions_;
    }
    IUsbBulkPort* lastPort() const
    {
        std::lock_guard<std::mutex> g(m_);
        return lastPort_;
    }

private:
    std::vector<std::vector<uint8_t>> deliveries_;
    std::vector<Completion> completions_;
    IUsbBulkPort* lastPort_ = nullptr;
};

}  // namespace devsim
