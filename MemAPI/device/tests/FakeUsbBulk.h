// In-process fake of the driver's USB bulk plug-in: records every call and
// write, and delivers received bytes, write completions and device events
// from a thread of its own, as the driver does. Tests script it; the
// library reaches it through the plug-in service (fakebundle/) or directly.
#pragma once

#include "UsbBulk.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeUsbDriver {
public:
    struct Write {
        int mode;
        std::vector<unsigned char> bytes;
        void* context;
    };

    FakeUsbDriver();
    ~FakeUsbDriver();
    FakeUsbDriver(const FakeUsbDriver&) = delete;
    FakeUsbDriver& operator=(const FakeUsbDriver&) = delete;

    // The plug-in's main interface (no reference added).
    IUsbBulk* bulk();
    // The driver the fake bundle's factory hands out (null: it makes nothing).
    static void setCurrent(FakeUsbDriver* driver);

    // Devices, in list order; returns the index.
    int addDevice(uint16_t vendor, uint16_t product, uint32_t sampleRate = 48000, int ports = 1);
    void setPortOpens(int dev, int port, bool opens);
    void setDeviceInfoFails(int dev, bool fails);
    void setListFails(bool fails);
    // Unplugging removes the device from the list, fails its writes, drops
    // held completions and tells the list observers.
    void unplug(int dev);
    void plug(int dev);
    // Changes the rate and tells the device observers.
    void setSampleRate(int dev, uint32_t rate);

    // Received bytes, delivered to the port's receive observers on the
    // driver's thread.
    void deliver(int dev, const std::vector<unsigned char>& bytes);
    // Asynchronous writes complete on the driver's thread, unless held.
    void holdCompletions(bool hold);
    void releaseCompletions();
    void setWriteResult(int dev, int32_t result);
    // The device's next n writes are refused (E_FAIL), as a driver that
    // fails for a while; later ones get the write result again.
    void failWrites(int dev, int n);

    std::vector<Write> writes(int dev) const;
    void clearWrites(int dev);
    // Waits until the device has seen at least n writes; false on timeout.
    bool waitForWrites(int dev, size_t n, int timeoutMs = 5000) const;
    // Waits until every queued driver event has been delivered.
    void flush();

    // Calls in order: "OpenDevice 0", "OpenPort 0 1", "Write 0 2",
    // "DevObserver 0 1", "PortObserver 0 3", "Reset 0 0", ...
    std::vector<std::string> calls() const;
    int observerCount(int dev, int kind) const;  // kind 3/4: port, 1: device
    int bulkObserverCount() const;
    int resetCount(int dev) const;
    // References the library holds on devices and ports beyond the fake's own.
    int outstandingRefs() const;

private:
    struct Dev;
    class Bulk;
    class Device;
    class Port;

    void post(std::function<void()> fn);
    void loop();
    void log(const std::string& s);

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<std::unique_ptr<Dev>> devs_;
    std::unique_ptr<Bulk> bulk_;
    std::vector<IUsbBulkObserver*> bulkObservers_;
    std::vector<std::string> calls_;
    bool listFails_ = false;
    bool holdCompletions_ = false;
    std::vector<std::pair<Port*, void*>> held_;

    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};
