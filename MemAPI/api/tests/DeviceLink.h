// The staged parameter memory on a fake driver (the device tests' fake of
// the driver's bulk plug-in, reached through the plug-in service): what the
// library writes to the port, and device messages delivered to it.
#pragma once

#include "FakeUsbBulk.h"
#include "StagedMemAPI.h"
#include "ZQ640Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

class DeviceLinkFixture : public testing::Test {
protected:
    using Bytes = std::vector<unsigned char>;

    void SetUp() override
    {
        FakeUsbDriver::setCurrent(&driver);
        driver.addDevice(ZQ640Device::kUsbVendorId, ZQ640Device::kUsbProductId, 48000, 1);
        memory = createStagedMemAPI();
        ASSERT_NE(nullptr, memory);
        ASSERT_EQ(S_OK, memory->Create());
    }
    void TearDown() override
    {
        if (memory) {
            EXPECT_EQ(0u, memory->Release());
        }
        driver.flush();
        // Everything the library took from the driver is given back.
        EXPECT_EQ(0, driver.outstandingRefs());
        EXPECT_EQ(0, driver.bulkObserverCount());
        FakeUsbDriver::setCurrent(nullptr);
    }

    // Buffered writes so far, joined.
    Bytes written() const
    {
        Bytes all;
        for (const auto& w : driver.writes(0))
            if (w.mode == kUsbWriteAsync)
                all.insert(all.end(), w.bytes.begin(), w.bytes.end());
        return all;
    }
    bool wroteSoon(const Bytes& message) const
    {
        return eventually([&] {
            const Bytes all = written();
            return std::search(all.begin(), all.end(), message.begin(), message.end()) != all.end();
        });
    }
    static bool eventually(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        for (int i = 0; i < timeoutMs; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    FakeUsbDriver driver;
    IZQMemAPI* memory = nullptr;
};
