// A simulator of the test's own and the staged library on top of it, with
// the library's status and meter observers recorded.
#pragma once

#include "DeviceSession.h"
#include "ItemTable.h"
#include "MemObserverRecorder.h"
#include "MeterSignal.h"
#include "Recorders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace devsim {

class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.running()) << dev.output();
        lib = std::make_unique<StagedMemory>();
        ASSERT_TRUE(lib->ok()) << "the staged library cannot be had";
        lib->service->RegisterStatusObserver(&status);
        lib->service->RequestMeter(&meters);
    }
    void TearDown() override
    {
        if (lib && lib->ok()) {
            lib->service->CancelMeter(&meters);
            lib->service->UnregisterStatusObserver(&status);
        }
        lib.reset();
        EXPECT_EQ(0, dev.stop()) << dev.output();
    }

    // Opens the port as the application does and waits until the all-data
    // dump has landed and the device has taken every opening command.
    void open()
    {
        const int sent = dumpsSent();
        ASSERT_EQ(S_OK, lib->openLikeTheApplication());
        ASSERT_TRUE(waitUntil([&] { return dumpsSent() > sent; })) << dev.text("log");
        ASSERT_TRUE(heardAllBefore());
        ASSERT_TRUE(inStep()) << dev.text("log");
        // Nor is anything of the opening still on its way to the device.
        ASSERT_TRUE(deviceTookAllBefore());
    }
    int dumpsSent() { return std::stoi("0" + dev.status()["dumps-sent"]); }
    std::string ctl(const std::string& command)
    {
        ControlReply r = dev.ctl(command);
        EXPECT_TRUE(r.ok) << command << ": " << r.text;
        return r.text;
    }
    bool libraryHas(uint16_t id, uint16_t ch, uint32_t value, uint16_t index = 0)
    {
        return waitUntil([&] { return lib->get(id, ch, index) == value; });
    }
    bool deviceHas(uint16_t id, uint16_t ch, uint32_t value, uint16_t index = 0)
    {
        return waitUntil([&] { return dev.get(id, ch, index) == value; });
    }
    // The library's scene and the device's are the same.
    bool inStep(int timeoutMs = 5000)
    {
        if (waitUntil([&] { return lib->sceneHex() == dev.text("image scene"); }, timeoutMs))
            return true;
        const std::string a = lib->sceneHex(), b = dev.text("image scene");
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        ADD_FAILURE() << "the scenes differ from byte " << i / 2 << " of " << a.size() / 2 << ": library "
                      << a.substr(i & ~size_t(1), 16) << ", device " << b.substr(i & ~size_t(1), 16);
        return false;
    }
    // A front-panel edit of a parameter outside the scene that the library
    // has heard: everything the device said before it has been taken.
    bool heardAllBefore()
    {
        ++mark_;
        if (!dev.ctl("set " + std::to_string(SysLineOut4Level) + " 0 " + std::to_string(mark_)).ok)
            return false;
        return libraryHas(SysLineOut4Level, 0, mark_);
    }
    // A client write outside the scene that the device has taken:
    // everything the library wrote before it has arrived.
    bool deviceTookAllBefore()
    {
        ++mark_;
        if (lib->memory->SetPrm(SysLineOut3Level, 0, mark_, 0, 0, true) != S_OK)
            return false;
        return deviceHas(SysLineOut3Level, 0, mark_);
    }
    bool heardStatus(IStatusObserver::STATUS_TYPE type, unsigned length)
    {
        return waitUntil([&] {
            for (const auto& n : status.notes()) {
                if (n.type == type && n.length == length)
                    return true;
            }
            return false;
        });
    }

    DevSimProcess dev;
    std::unique_ptr<StagedMemory> lib;
    RecordingStatusObserver status;
    RecordingMeterObserver meters;

private:
    uint32_t mark_ = 0;
};

}  // namespace devsim
