// A fake driver with one ZQ640 listed and its port opened directly, for
// tests of the layers above the port.
#pragma once

#include "FakeUsbBulk.h"
#include "ZQ640Device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// Whether done() holds within ms, asked every millisecond.
inline bool eventually(const std::function<bool()>& done, int ms = 5000)
{
    for (int i = 0; i < ms; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class PortFixture : public testing::Test {
protected:
    void SetUp() override
    {
        driver.addDevice(ZQ640Device::kUsbVendorId, ZQ640Device::kUsbProductId, 48000, 2);
        ASSERT_EQ(S_OK, driver.bulk()->OpenDevice(0, &device));
        ASSERT_EQ(S_OK, device->OpenPort(0, &port));
        ASSERT_EQ(S_OK, device->OpenPort(1, &otherPort));
    }
    void TearDown() override
    {
        otherPort->Release();
        port->Release();
        device->Release();
    }

    // Async writes so far, their bytes joined.
    std::vector<unsigned char> asyncBytes() const
    {
        std::vector<unsigned char> all;
        for (const auto& w : driver.writes(0))
            if (w.mode == kUsbWriteAsync)
                all.insert(all.end(), w.bytes.begin(), w.bytes.end());
        return all;
    }
    std::vector<size_t> writeSizes(int mode) const
    {
        std::vector<size_t> sizes;
        for (const auto& w : driver.writes(0))
            if (w.mode == mode)
                sizes.push_back(w.bytes.size());
        return sizes;
    }

    FakeUsbDriver driver;
    IUsbBulkDev* device = nullptr;
    IUsbBulkPort* port = nullptr;
    IUsbBulkPort* otherPort = nullptr;
};
