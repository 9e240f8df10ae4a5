// The model service end to end through the plug-in service: the driver's
// bulk plug-in is loaded from the kernel-extensions folder (a fake bundle
// that hands out the test's FakeUsbDriver).
#include "AsyncManager.h"
#include "FakeMemAPI.h"
#include "FakeUsbBulk.h"
#include "Recorders.h"
#include "SysExCodec.h"
#include "SysExFormat.h"
#include "ZQ640Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using Bytes = std::vector<unsigned char>;
using PRM_INFO = IModelService::PRM_INFO;

// The ids the device code itself declares, so devices added with them are the ones it recognises
// and others act as strangers.
constexpr uint16_t kVendor = ZQ640Device::kUsbVendorId;
constexpr uint16_t kProduct = ZQ640Device::kUsbProductId;

// Gives each test a fresh fake driver and at most one memory at a time. The driver is a member and
// is destroyed after TearDown(), so it outlives the library objects that use it.
class ModelServiceTest : public testing::Test {
protected:
    void SetUp() override { FakeUsbDriver::setCurrent(&driver); }

    void TearDown() override
    {
        // The memory goes first, since its service gives the port, the device and the observers
        // back on destruction; the counts below would be nonzero otherwise. Tests that release it
        // themselves set the pointer to null.
        if (memory)
            memory->Release();
        memory = nullptr;
        driver.flush();
        // Everything the library took from the driver is given back.
        EXPECT_EQ(0, driver.outstandingRefs());
        EXPECT_EQ(0, driver.bulkObserverCount());
        FakeUsbDriver::setCurrent(nullptr);
    }

    // A parameter memory with its model service, the way clients get one.
    IModelService* create()
    {
        memory = new FakeMemAPI;
        memory->createModelService();
        void* p = nullptr;
        // The service comes back with an added reference, which is dropped again below. The
        // returned pointer is therefore good only as long as memory is.
        EXPECT_EQ(S_OK, memory->QueryInterface(IID_IModelService.toCFUUIDBytes(), &p));
        auto* s = static_cast<IModelService*>(p);
        s->Release();  // the test keeps the memory's reference only
        return s;
    }

    std::vector<FakeUsbDriver::Write> writesOfMode(int dev, int mode) const
    {
        std::vector<FakeUsbDriver::Write> out;
        for (const auto& w : driver.writes(dev))
            if (w.mode == mode)
                out.push_back(w);
        return out;
    }

    // Joins the payloads in write order, because how messages are divided over writes is the
    // library's choice. Tests compare the byte stream and not the number of writes.
    Bytes asyncBytes(int dev) const
    {
        Bytes all;
        for (const auto& w : writesOfMode(dev, kUsbWriteAsync))
            all.insert(all.end(), w.bytes.begin(), w.bytes.end());
        return all;
    }

    // Polls about once a millisecond, for at least five seconds in all. It stops at n bytes or
    // more, so the comparison that follows in the tests also catches surplus bytes.
    bool waitForAsyncBytes(int dev, size_t n) const
    {
        for (int i = 0; i < 5000; ++i) {
            if (asyncBytes(dev).size() >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    FakeUsbDriver driver;
    FakeMemAPI* memory = nullptr;
};

TEST_F(ModelServiceTest, CommandsNeedAnOpenedPort)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    PRM_INFO info{3, 5, 200, 0};
    // All four kinds of command are refused before OpenPort(): a parameter, both meter calls and
    // the monitor mode. The same parameter command is accepted afterwards, so only the port makes
    // the difference.
    EXPECT_EQ(E_FAIL, s->SendCommand(IModelService::XJ_SET_PRM, &info, 0));
    EXPECT_EQ(E_FAIL, s->StopMeter());
    EXPECT_EQ(E_FAIL, s->StartMeter());
    EXPECT_EQ(E_FAIL, s->SendCommand(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 1));
    ASSERT_EQ(S_OK, s->OpenPort());
    EXPECT_EQ(S_OK, s->SendCommand(IModelService::XJ_SET_PRM, &info, 0));
    Bytes expected;
    SysEx::encodeSetPrm(info, expected);
    // The command returns before its bytes are written, so the test has to wait for them.
    ASSERT_TRUE(waitForAsyncBytes(0, expected.size()));
    EXPECT_EQ(expected, asyncBytes(0));
}

TEST_F(ModelServiceTest, OpenWritesThePortOpenMessageThreeTimesBeforeTheDeviceObserver)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    ASSERT_EQ(S_OK, s->OpenPort());
    std::vector<std::string> calls = driver.calls();
    // How often the device list is read is not part of the expected order, so those entries are
    // taken out before comparing.
    calls.erase(std::remove(calls.begin(), calls.end(), "GetDeviceList"), calls.end());
    // The receive observer (kind 3) is in place before the first write, and the complete observer
    // (kind 4) comes last, after the device observer. The three open messages use the port-open
    // write mode, which gets no completion event.
    const std::vector<std::string> expected = {"OpenDevice 0", "OpenPort 0 0", "PortObserver 0 3",
                                               "Write 0 2", "Write 0 2", "Write 0 2", "DevObserver 0 1",
                                               "PortObserver 0 4"};
    EXPECT_EQ(expected, calls);
    const Bytes portOpen = {0xF0, 0x7D, 0x30, 0x06, 0x40, 0x03, 0x09, 0x01, 0xF7};
    // The number of messages is already fixed by the call list above; this loop checks only their
    // content.
    for (const auto& w : writesOfMode(0, kUsbWritePortOpen))
        EXPECT_EQ(portOpen, w.bytes);
}

TEST_F(ModelServiceTest, KeepsTheFirstDeviceWhosePortOpens)
{
    // Device 0 does not match the vendor, so it must not even be opened: the first call expected
    // below is for device 1.
    driver.addDevice(0x1234, kProduct);          // another maker's device
    int broken = driver.addDevice(kVendor, kProduct, 48000, 2);
    driver.setPortOpens(broken, 0, false);
    driver.setPortOpens(broken, 1, false);
    int good = driver.addDevice(kVendor, kProduct, 96000, 3);
    driver.setPortOpens(good, 0, false);         // its second port opens
    driver.addDevice(kVendor, kProduct, 44100);  // never looked at
    IModelService* s = create();
    ASSERT_EQ(S_OK, s->OpenPort());
    std::vector<std::string> opens;
    // Keeps the entries that start with "Open", which are OpenDevice and OpenPort.
    for (const std::string& c : driver.calls())
        if (c.rfind("Open", 0) == 0)
            opens.push_back(c);
    // Both ports of device 1 are tried before it is given up, then device 2 is kept at its port 1.
    // Its port 2 and device 3 do not appear, so the search ends at the first success.
    const std::vector<std::string> expected = {"OpenDevice 1", "OpenPort 1 0", "OpenPort 1 1", "OpenDevice 2",
                                               "OpenPort 2 0", "OpenPort 2 1"};
    EXPECT_EQ(expected, opens);
    unsigned rate = 0;
    EXPECT_EQ(S_OK, s->GetSampleRate(&rate));
    // The rate tells the devices apart: 96000 belongs to the third one added, 48000 to the one
    // whose ports stay closed.
    EXPECT_EQ(96000u, rate);
    EXPECT_EQ(1, driver.observerCount(good, kUsbObserverAdd));
    EXPECT_EQ(0, driver.observerCount(broken, kUsbObserverAdd));
}

TEST_F(ModelServiceTest, NoDeviceOrNoPort)
{
    driver.addDevice(0x1234, 0x0001);
    IModelService* s = create();
    // The answer works like S_OK and S_FALSE: 0 means a device is there, 1 means none is.
    EXPECT_EQ(1, s->IsExistDevice());
    EXPECT_EQ(E_FAIL, s->OpenPort());
    unsigned rate = 0;
    // The null pointer is reported ahead of the missing port; with a valid pointer the same state
    // gives E_FAIL.
    EXPECT_EQ(E_POINTER, s->GetSampleRate(nullptr));
    EXPECT_EQ(E_FAIL, s->GetSampleRate(&rate));

    int ours = driver.addDevice(kVendor, kProduct);
    driver.setPortOpens(ours, 0, false);
    // Presence depends on the list alone: the device counts as existing although its only port
    // refuses to open.
    EXPECT_EQ(0, s->IsExistDevice());
    EXPECT_EQ(E_FAIL, s->OpenPort());
    EXPECT_EQ(0, driver.outstandingRefs());  // the device was released again

    // A list that cannot be read counts as no device, even with a matching one plugged in.
    driver.setListFails(true);
    EXPECT_EQ(1, s->IsExistDevice());
    EXPECT_EQ(E_FAIL, s->OpenPort());
}

TEST_F(ModelServiceTest, WithoutThePlugInNothingIsListedOrOpened)
{
    // SetUp() has already made the driver current, so this has to come before create() for the
    // service to find no plug-in.
    FakeUsbDriver::setCurrent(nullptr);  // the bundle's factory makes nothing
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    EXPECT_EQ(1, s->IsExistDevice());
    EXPECT_EQ(E_FAIL, s->OpenPort());
    // Closing with nothing open is a success and not an error.
    EXPECT_EQ(S_OK, s->ClosePort());
}

TEST_F(ModelServiceTest, ReopeningReleasesTheOldPortFirst)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    ASSERT_EQ(S_OK, s->OpenPort());
    ASSERT_EQ(S_OK, s->OpenPort());
    // The fake keeps duplicate registrations, so a first port that was not let go would show up
    // here as 2.
    EXPECT_EQ(1, driver.observerCount(0, kUsbPortObserverReceive));
    EXPECT_EQ(1, driver.observerCount(0, kUsbPortObserverComplete));
    EXPECT_EQ(1, driver.observerCount(0, kUsbObserverAdd));
    EXPECT_EQ(2, driver.outstandingRefs());  // one device, one port
    ASSERT_EQ(S_OK, s->ClosePort());
    EXPECT_EQ(0, driver.observerCount(0, kUsbPortObserverReceive));
    EXPECT_EQ(0, driver.observerCount(0, kUsbPortObserverComplete));
    EXPECT_EQ(0, driver.outstandingRefs());
}

// Checks which driver events become status notes: a rate change that can be read, a list change
// with the device present and one with it gone give one note each, while a rate change whose info
// cannot be read gives none.
TEST_F(ModelServiceTest, DeviceEventsReachStatusObservers)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    RecordingStatusObserver status;
    s->RegisterStatusObserver(&status);
    ASSERT_EQ(S_OK, s->OpenPort());

    driver.setSampleRate(0, 88200);
    driver.plug(0);  // the list changed, ours is there
    // The info failure below takes effect at once, while events wait in the queue. Without this
    // flush the 88200 event might be handled with the info already failing, and its note would be
    // missing.
    driver.flush();
    driver.setDeviceInfoFails(0, true);
    driver.setSampleRate(0, 96000);  // unreadable: nothing
    driver.unplug(0);
    driver.flush();
    auto notes = status.notes();
    ASSERT_EQ(3u, notes.size());
    EXPECT_EQ(IStatusObserver::STATUS_SAMPLE_RATE, notes[0].type);
    // The length field carries the value itself: the rate here, and 1 or 0 for presence in the
    // notes below.
    EXPECT_EQ(88200u, notes[0].length);
    EXPECT_EQ(IStatusObserver::STATUS_DEVICE_PRESENT, notes[1].type);
    EXPECT_EQ(1u, notes[1].length);
    EXPECT_EQ(IStatusObserver::STATUS_DEVICE_PRESENT, notes[2].type);
    EXPECT_EQ(0u, notes[2].length);
    // The observer is a local and is destroyed before TearDown() releases the memory, so it has to
    // be taken out here.
    s->UnregisterStatusObserver(&status);
}

// Pulls the device away while another thread keeps sending, then checks that commands fail, that
// closing still works and that the same service can open the device again.
TEST_F(ModelServiceTest, UnpluggingWhileWriting)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    RecordingStatusObserver status;
    s->RegisterStatusObserver(&status);
    ASSERT_EQ(S_OK, s->OpenPort());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (uint32_t v = 0; !stop; ++v) {
            // Cycles through ids 16 to 19, channels 0 to 7 and values 0 to 127, so that
            // neighbouring commands differ.
            PRM_INFO info{static_cast<uint16_t>(16 + v % 4), static_cast<uint16_t>(v % 8), v % 128, 0};
            s->SendCommand(IModelService::XJ_SET_PRM, &info, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The three port-open messages count towards the ten, so the remaining seven come from the
    // writer thread.
    ASSERT_TRUE(driver.waitForWrites(0, 10));
    driver.unplug(0);
    ASSERT_TRUE(status.waitFor(1));
    // Leaves the writer running against a device that refuses everything, so that sending after
    // the loss is exercised too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    writer.join();
    EXPECT_EQ(0u, status.notes()[0].length);
    EXPECT_EQ(E_FAIL, s->SendCommand(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 1));
    EXPECT_EQ(1, s->IsExistDevice());

    // The client closes and, once the device is back, opens again.
    ASSERT_EQ(S_OK, s->ClosePort());
    // Plugging in also sets the fake's write result back to 0; the port-open writes would be
    // refused otherwise.
    driver.plug(0);
    driver.clearWrites(0);
    ASSERT_EQ(S_OK, s->OpenPort());
    EXPECT_EQ(S_OK, s->SendCommand(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 0));
    // The monitor mode command is written synchronously, so its write is already recorded when
    // SendCommand() returns and nothing has to be waited for.
    EXPECT_EQ(kUsbWriteSync, driver.writes(0).back().mode);
    s->UnregisterStatusObserver(&status);
}

TEST_F(ModelServiceTest, OutputBufferedAtCloseNeverReachesTheReopenedPort)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    auto* service = memory->service();
    ASSERT_EQ(S_OK, s->OpenPort());
    PRM_INFO a{3, 5, 200, 0};
    // A held batch: the output waits in the buffers.
    ASSERT_EQ(S_OK, service->SendCommand2(IModelService::XJ_SET_PRM, &a, 0, true));
    // A second held command of another kind, so that more than parameter changes is waiting when
    // the port closes.
    ASSERT_EQ(S_OK, service->SendCommand2(IModelService::XJ_STORE, nullptr, 0, true));
    ASSERT_EQ(S_OK, s->ClosePort());
    driver.clearWrites(0);
    ASSERT_EQ(S_OK, s->OpenPort());
    PRM_INFO b{4, 1, 1, 0};
    // This command is not held, so it sends out whatever is buffered. Bytes left from before the
    // close would now come out with it and break the comparison.
    ASSERT_EQ(S_OK, service->SendCommand2(IModelService::XJ_SET_PRM, &b, 0, false));
    Bytes expected;
    SysEx::encodeSetPrm(b, expected);
    ASSERT_TRUE(waitForAsyncBytes(0, expected.size()));
    // The wait above ends as soon as enough bytes are there; this pause gives unwanted extra ones
    // time to appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(expected, asyncBytes(0));
}

// A program that changes parameters and closes its port at once (as it
// ends, or as it hands the device over), or lets its memory go with the
// port open, keeps every change: what was queued reaches the port before it
// goes, in order, and nothing reaches the port opened next.
TEST_F(ModelServiceTest, WhatWasQueuedForAPortReachesItBeforeItGoes)
{
    driver.addDevice(kVendor, kProduct);
    // Both ways of letting a port go are run with a new memory and service each, on the same fake
    // device.
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "the memory released with the port open" : "the port closed");
        IModelService* s = create();
        auto* service = memory->service();
        ASSERT_EQ(S_OK, s->OpenPort());
        driver.clearWrites(0);
        Bytes expected;
        for (uint16_t channel = 0; channel < 8; ++channel)
            for (uint16_t id = 10; id < 40; ++id) {
                // 8 channels with 30 ids give 240 messages, sent faster than they need to be
                // written. The value is id plus channel, 46 for id 39 on channel 7, and with id
                // and channel makes each message distinct, so a lost or swapped one shows.
                PRM_INFO p{id, channel, uint32_t(id + channel), 0};
                ASSERT_EQ(S_OK, service->SendCommand2(IModelService::XJ_SET_PRM, &p, 0, false));
                Bytes one;
                SysEx::encodeSetPrm(p, one);
                expected.insert(expected.end(), one.begin(), one.end());
            }
        if (release) {
            memory->Release();
            memory = nullptr;
            // Compared without waiting: by the time Release() returns, everything queued must have
            // been written.
            EXPECT_EQ(expected, asyncBytes(0));
            continue;
        }
        ASSERT_EQ(S_OK, s->ClosePort());
        // The same holds for ClosePort(): no wait, so output that arrived after the return would
        // fail here.
        EXPECT_EQ(expected, asyncBytes(0));
        driver.clearWrites(0);
        ASSERT_EQ(S_OK, s->OpenPort());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(asyncBytes(0).empty()) << "the closed port's output reached the opened one";
        // The next round creates its own memory, so this one has to be gone first; null keeps
        // TearDown() from releasing it again.
        memory->Release();
        memory = nullptr;
    }
}

// Follows meters both ways: the start and stop requests to the device, and meter blocks from the
// device to the observers, one call per registration.
TEST_F(ModelServiceTest, MetersFromTheDeviceReachEveryRegistration)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    RecordingMeterObserver once, twice;
    ASSERT_EQ(S_OK, s->OpenPort());
    // Start with nobody registered still sends the request.
    ASSERT_EQ(S_OK, s->StartMeter());
    Bytes start;
    SysEx::encodeStartMeter(true, start);
    ASSERT_TRUE(waitForAsyncBytes(0, start.size()));
    EXPECT_EQ(start, asyncBytes(0));

    s->RequestMeter(&once);
    s->RequestMeter(&twice);
    // The second registration of the same observer is intended: one block must then reach it
    // twice.
    s->RequestMeter(&twice);
    // Each meter value is three bytes of seven bits, highest first: 00 00 05 gives 5, and 7F 7F 7F
    // gives 127 * 16384 + 127 * 128 + 127 = 0x1FFFFF, the largest possible.
    driver.deliver(0, {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x02, 0x02, 0x00, 0x00, 0x05, 0x7F, 0x7F, 0x7F, 0xF7});
    ASSERT_TRUE(twice.waitFor(2));
    ASSERT_TRUE(once.waitFor(1));
    EXPECT_EQ((std::vector<unsigned>{5, 0x1FFFFF}), once.blocks()[0]);
    // One cancel ends both registrations: the next block must leave this observer at two blocks.
    s->CancelMeter(&twice);
    driver.deliver(0, {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x02, 0x02, 0x00, 0x00, 0x06, 0xF7});
    ASSERT_TRUE(once.waitFor(2));
    EXPECT_EQ(2u, twice.blocks().size());
    s->CancelMeter(&once);

    ASSERT_EQ(S_OK, s->StopMeter());
    Bytes stop;
    SysEx::encodeStartMeter(false, stop);
    // Stopping is written synchronously, unlike starting, so it is the last recorded write as soon
    // as StopMeter() returns.
    EXPECT_EQ(stop, driver.writes(0).back().bytes);
    EXPECT_EQ(kUsbWriteSync, driver.writes(0).back().mode);
}

TEST_F(ModelServiceTest, DeviceChangesLandInMemoryWithoutEcho)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    RecordingStatusObserver status;
    s->RegisterStatusObserver(&status);
    ASSERT_EQ(S_OK, s->OpenPort());
    driver.clearWrites(0);
    // One delivery carrying a change, a store-finished function value and a
    // version report with two entries.
    Bytes change = {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x01, 0x01, 0x00, 0x00, 0x10,
                    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x5A, 0xF7};
    Bytes function = {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x03, 0x02, 0x01, 0x00, 0x00, 0x01, 0xF7};
    Bytes version = {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x00, 0x70, 0x02, 0x00};
    // Each entry is exactly 16 characters, copied without the terminator. The eight leading dots
    // are not part of the text told to observers, which is "BOOT1.00" and "MAIN2.00".
    for (const char* t : {"........BOOT1.00", "........MAIN2.00"})
        version.insert(version.end(), t, t + 16);
    version.push_back(0xF7);
    Bytes all = change;
    all.insert(all.end(), function.begin(), function.end());
    all.insert(all.end(), version.begin(), version.end());
    // Cuts the stream after 7 bytes, inside the 19-byte change message. The first part has to be
    // kept until the rest arrives, and the second delivery then completes three messages at once.
    driver.deliver(0, Bytes(all.begin(), all.begin() + 7));
    driver.deliver(0, Bytes(all.begin() + 7, all.end()));
    ASSERT_TRUE(status.waitFor(2));
    // The notes and the call on the memory are waited for separately, so the test does not depend
    // on which comes first.
    ASSERT_TRUE(memory->waitForCalls(1));
    auto sets = memory->sets();
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(16, sets[0].prmId);
    // The change is stored without being sent on, since the device that reported it has the value
    // already.
    EXPECT_FALSE(sets[0].send);
    auto notes = status.notes();
    EXPECT_EQ(IStatusObserver::STATUS_FUNCTION, notes[0].type);
    EXPECT_EQ(1u, notes[0].length);
    EXPECT_EQ(IStatusObserver::STATUS_VERSION, notes[1].type);
    // The version note is an array of three text pointers and its length is in bytes, 24 with
    // 8-byte pointers. The report has two entries, so the third pointer is null.
    EXPECT_EQ(3 * sizeof(void*), notes[1].length);
    EXPECT_EQ((std::vector<bool>{true, true, false}), notes[1].present);
    EXPECT_EQ(u"BOOT1.00", notes[1].texts[0]);
    EXPECT_EQ(u"MAIN2.00", notes[1].texts[1]);
    // An echo would be written later from another thread, so the empty list means something only
    // after a pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(driver.writes(0).empty());  // nothing echoed
    s->UnregisterStatusObserver(&status);
}

TEST_F(ModelServiceTest, StoreClearsTheDirtyFlagAndResetReachesTheDevice)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    ASSERT_EQ(S_OK, s->OpenPort());
    EXPECT_EQ(S_OK, s->SendCommand(IModelService::XJ_STORE, nullptr, 0));
    EXPECT_EQ(1, memory->clearDirtyCount());
    EXPECT_EQ(S_OK, s->SendCommand(IModelService::XJ_STORE2, nullptr, 0));
    // The count stays at 1: XJ_STORE2 is accepted but does not clear the dirty flag.
    EXPECT_EQ(1, memory->clearDirtyCount());
    memory->service()->resetDev();
    EXPECT_EQ(1, driver.resetCount(0));
}

// Covers changes to the observer lists during a notification: removing oneself, removing another
// whose turn is still to come, and registering again. No port is opened, so list events reach
// status observers without one.
TEST_F(ModelServiceTest, ObserversMayUnregisterFromTheirCallback)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    RecordingStatusObserver self, other, last;
    self.onNotify = [&] { s->UnregisterStatusObserver(&self); };
    // `last` is removed by `other` before its turn, and is not called.
    other.onNotify = [&] { s->UnregisterStatusObserver(&last); };
    s->RegisterStatusObserver(&self);
    s->RegisterStatusObserver(&other);
    s->RegisterStatusObserver(&last);
    // Two list events follow. `self` leaves during the first and has one note, `other` stays for
    // both, and `last` is removed in the first round before its turn and has none.
    driver.unplug(0);
    driver.plug(0);
    driver.flush();
    EXPECT_EQ(1u, self.notes().size());
    EXPECT_EQ(2u, other.notes().size());
    EXPECT_EQ(0u, last.notes().size());
    s->UnregisterStatusObserver(&other);

    RecordingMeterObserver meter;
    // Cancels, registers again and cancels once more within one callback. The observer ends up
    // unregistered, so the second broadcast must not reach it and one block is all it sees.
    meter.onUpdate = [&] { s->CancelMeter(&meter); s->RequestMeter(&meter); s->CancelMeter(&meter); };
    s->RequestMeter(&meter);
    memory->service()->broadcastMeter(nullptr, 0);
    memory->service()->broadcastMeter(nullptr, 0);
    EXPECT_EQ(1u, meter.blocks().size());
}

// A reference taken on the service counts on the memory, so either pointer can keep the pair alive
// and the last release ends both.
TEST_F(ModelServiceTest, LastClientReleaseDestroysMemoryAndServiceTogether)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    ASSERT_EQ(S_OK, s->OpenPort());
    s->AddRef();  // a client holding only the model service
    EXPECT_EQ(2, memory->refs());
    memory->Release();
    // The test has given its reference away. With null here TearDown() does not touch an object
    // that s->Release() destroys below.
    memory = nullptr;
    EXPECT_EQ(1, driver.outstandingRefs() > 0 ? 1 : 0);  // still open
    s->Release();  // the last one: threads joined, port closed (LeakSanitizer checks the rest)
    // Checked right after the release without a flush: the port and device must be given back
    // before Release() returns.
    EXPECT_EQ(0, driver.outstandingRefs());
    EXPECT_EQ(0, driver.observerCount(0, kUsbPortObserverReceive));
    EXPECT_EQ(0, driver.observerCount(0, kUsbObserverAdd));
}

// A memory that watches the dumps its service asks for.
class WatchingMemAPI : public FakeMemAPI, public DumpRequestWatch {
public:
    // The three counters are atomic because the service may report from a thread other than the
    // one the test reads them on.
    void dumpRequested() override { ++requested; }
    void dumpRequestFailed() override { ++failed; }
    void dumpRequestsDropped() override { ++dropped; }
    HRESULT recallDeviceDump(const uint8_t* data, uint32_t size, bool all) override
    {
        return all ? SetAllData(data, size) : SetSceneData(data, size, SEND_NONE);
    }
    std::atomic<int> requested{0};
    std::atomic<int> failed{0};
    std::atomic<int> dropped{0};
};

TEST_F(ModelServiceTest, DumpRequestsAndTheirEndAreToldToTheMemory)
{
    driver.addDevice(kVendor, kProduct);
    // Two pointers to one object: `memory` lets TearDown() release it, `watching` gives access to
    // the counters.
    auto* watching = new WatchingMemAPI;
    memory = watching;
    memory->createModelService();
    IModelService* s = memory->service();

    // Not queued without a port: counted and taken back.
    EXPECT_EQ(E_FAIL, s->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0));
    // The request is counted before it is known whether it can be queued, and a failure is told
    // separately. Outstanding requests are therefore requested minus failed, here 1 - 1 = 0.
    EXPECT_EQ(1, watching->requested);
    EXPECT_EQ(1, watching->failed);

    ASSERT_EQ(S_OK, s->OpenPort());
    const PRM_INFO info{3, 5, 200, 0};
    ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0));
    ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_REQUEST_SCENE, nullptr, 0));
    // Requests answered by no scene or all-data dump are not counted.
    ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_REQUEST_MORPH, nullptr, 0));
    ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_REQUEST_VERSION, nullptr, 0));
    ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_REQUEST_PRM, &info, sizeof info));
    // One from the refused attempt above plus all-data and scene. The morph, version and
    // single-parameter requests add nothing.
    EXPECT_EQ(3, watching->requested);
    EXPECT_EQ(1, watching->failed);
    EXPECT_EQ(0, watching->dropped);

    ASSERT_EQ(S_OK, s->ClosePort());
    // Two requests were outstanding, yet the drop is told once: it covers all of them and is not
    // counted per request.
    EXPECT_EQ(1, watching->dropped);
    ASSERT_EQ(S_OK, s->OpenPort());
    // A list change with the device still present must not count as a drop.
    driver.plug(0);
    driver.flush();
    EXPECT_EQ(1, watching->dropped);
    driver.unplug(0);
    driver.flush();
    // Losing the device is told as a drop as well, even though nothing has been requested since
    // the port was opened again.
    EXPECT_EQ(2, watching->dropped);
}

}  // namespace

namespace {

// Writes refused again and again, then taken: the device's values are asked
// for once writes go through, and the loss is told once.
TEST_F(ModelServiceTest, AfterWritesRefusedAgainAndAgainTheDeviceIsReadBack)
{
    driver.addDevice(kVendor, kProduct);
    Bytes request;
    SysEx::encodeRequestData(3, request);  // all data
    // One refusal hits only the parameter write; with more, later writes are refused too before
    // one gets through.
    for (int refused : {1, 2, 5}) {
        SCOPED_TRACE(std::to_string(refused) + " writes refused");
        IModelService* s = create();
        RecordingStatusObserver status;
        s->RegisterStatusObserver(&status);
        ASSERT_EQ(S_OK, s->OpenPort());
        driver.clearWrites(0);
        driver.failWrites(0, refused);
        PRM_INFO p{3, 5, 200, 0};
        ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_SET_PRM, &p, 0));
        ASSERT_TRUE(waitForAsyncBytes(0, request.size()));
        // The fake does not record refused writes. What arrives is exactly one request for all
        // data: the lost parameter is not sent again, and the request is not repeated once it has
        // been taken.
        EXPECT_EQ(request, asyncBytes(0));
        int told = 0;
        for (const auto& n : status.notes())
            told += n.type == IStatusObserver::STATUS_WRITE_FAILED ? 1 : 0;
        // One note whatever the number of refusals, since they belong to the same loss.
        EXPECT_EQ(1, told);
        s->UnregisterStatusObserver(&status);
        memory->Release();
        memory = nullptr;
    }
}

}  // namespace

namespace {

// Polls about once a millisecond for at least ms milliseconds. The last check after the loop
// catches a condition that became true during the final sleep.
bool eventuallyTrue(const std::function<bool()>& done, int ms = 5000)
{
    for (int i = 0; i < ms; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Two writes that hang, given up on one after the other: the read-back
// asked for after the first shows the device without either, so the loss
// of the second is no news. A write lost after that read-back landed is.
TEST_F(ModelServiceTest, WritesLostInOneEpisodeAreToldOnce)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    ModelService* service = memory->service();
    RecordingStatusObserver status;
    s->RegisterStatusObserver(&status);
    ASSERT_EQ(S_OK, s->OpenPort());
    driver.clearWrites(0);
    const auto told = [&] {
        int n = 0;
        for (const auto& note : status.notes())
            n += note.type == IStatusObserver::STATUS_WRITE_FAILED ? 1 : 0;
        return n;
    };
    Bytes request;
    SysEx::encodeRequestData(3, request);  // all data
    // Counts writes that consist of the request and nothing else; the same bytes inside a longer
    // write are not found.
    const auto requests = [&] {
        int n = 0;
        for (const auto& w : driver.writes(0))
            n += w.bytes == request ? 1 : 0;
        return n;
    };
    driver.holdCompletions(true);
    PRM_INFO a{3, 5, 200, 0}, b{4, 5, 100, 0};
    ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_SET_PRM, &a, 0));
    // Waiting for the first write before sending the second keeps the two parameters in separate
    // writes, so that two of them hang.
    ASSERT_TRUE(driver.waitForWrites(0, 1));
    ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_SET_PRM, &b, 0));
    ASSERT_TRUE(driver.waitForWrites(0, 2));
    // Both hang; what follows completes.
    driver.holdCompletions(false);
    // Nothing signals a write that hangs, so the service has to run out its own time limit first;
    // hence the long timeout.
    ASSERT_TRUE(eventuallyTrue([&] { return told() >= 1; }, 30000));
    ASSERT_TRUE(eventuallyTrue([&] { return requests() >= 1; }));
    // Each episode told carries its number; the dump that lands after it,
    // once its values are told, is said once with the number it answers.
    const auto notes = [&](IStatusObserver::STATUS_TYPE type) {
        std::vector<unsigned int> n;
        for (const auto& note : status.notes())
            if (note.type == type)
                n.push_back(note.length);
        return n;
    };
    EXPECT_EQ(notes(IStatusObserver::STATUS_WRITE_FAILED), std::vector<unsigned int>{1});
    EXPECT_TRUE(notes(IStatusObserver::STATUS_READ_BACK).empty());
    // The fake answers no requests, so the test reports the dump itself: first that it has landed,
    // then that its values have been applied. The read-back note is expected after both.
    service->deviceDumpLanded();
    service->deviceDumpApplied();
    EXPECT_EQ(notes(IStatusObserver::STATUS_READ_BACK), std::vector<unsigned int>{1});
    // Given up on with the first or on its own, with its own read-back.
    eventuallyTrue([&] { return requests() >= 2; }, 15000);
    EXPECT_EQ(1, told());

    service->deviceDumpLanded();
    service->deviceDumpApplied();
    // A second dump with no loss since the first adds no note: the list still holds only episode
    // 1.
    EXPECT_EQ(notes(IStatusObserver::STATUS_READ_BACK), std::vector<unsigned int>{1}) << "no loss since";
    // A refusal after the read-back starts a new episode, which must be told and numbered 2, and
    // the dump that follows must answer with 2.
    driver.failWrites(0, 1);
    PRM_INFO c{5, 5, 1, 0};
    ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_SET_PRM, &c, 0));
    EXPECT_TRUE(eventuallyTrue([&] { return told() >= 2; }, 30000));
    EXPECT_EQ(2, told());
    EXPECT_EQ(notes(IStatusObserver::STATUS_WRITE_FAILED), (std::vector<unsigned int>{1, 2}));
    service->deviceDumpLanded();
    service->deviceDumpApplied();
    EXPECT_EQ(notes(IStatusObserver::STATUS_READ_BACK), (std::vector<unsigned int>{1, 2}));
    // Delivers the completions of the two hung writes long after they were given up, while the
    // port is still open.
    driver.releaseCompletions();
    s->UnregisterStatusObserver(&status);
}

}  // namespace

namespace {

// A write still out when its port closes is seen to its end before the
// close returns: one whose completion comes is no loss; one that hangs is
// given up on within its bound, and one out when the device went away is
// lost at once; either is told, though the device is gone.
TEST_F(ModelServiceTest, AWriteStillOutWhenThePortClosesIsSeenToItsEnd)
{
    driver.addDevice(kVendor, kProduct);
    // Each row gives what happens to the one outstanding write and how many loss notes are
    // expected by the time ClosePort() returns.
    const struct {
        const char* what;
        bool completes;
        bool unplugged;
        int told;
    } cases[] = {
        {"its completion comes", true, false, 0},
        {"it hangs", false, false, 1},
        {"the device goes", false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IModelService* s = create();
        RecordingStatusObserver status;
        s->RegisterStatusObserver(&status);
        ASSERT_EQ(S_OK, s->OpenPort());
        driver.clearWrites(0);
        // Set after OpenPort() and before the command, so the parameter write is the one that
        // stays out.
        driver.holdCompletions(true);
        PRM_INFO a{3, 5, 200, 0};
        ASSERT_EQ(S_OK, s->SendCommand(IModelService::XJ_SET_PRM, &a, 0));
        ASSERT_TRUE(driver.waitForWrites(0, 1));
        // This only queues the completion on the driver's thread, so ClosePort() may begin before
        // it has arrived and has to wait for it.
        if (c.completes)
            driver.releaseCompletions();
        // Unplugging also discards the held completion, so none can come for this write any more.
        if (c.unplugged)
            driver.unplug(0);
        ASSERT_EQ(S_OK, s->ClosePort());
        int told = 0;
        // Read directly after the close with no wait, because the loss has to be told before
        // ClosePort() returns.
        for (const auto& note : status.notes())
            told += note.type == IStatusObserver::STATUS_WRITE_FAILED ? 1 : 0;
        EXPECT_EQ(c.told, told);
        // Ends the holding for the next round. For the write that hung, the closed port has no
        // complete observer left, so its late completion reaches nobody.
        driver.releaseCompletions();
        // Later rounds use the same device, which has to be present and accept writes again.
        if (c.unplugged)
            driver.plug(0);
        s->UnregisterStatusObserver(&status);
        memory->Release();
        memory = nullptr;
    }
}

// A version report asked for in writes the device refused is asked for
// again with the read-back: clients wait for it as the mark that the
// device's data is in.
TEST_F(ModelServiceTest, AVersionRequestLostWithRefusedWritesIsAskedAgain)
{
    driver.addDevice(kVendor, kProduct);
    IModelService* s = create();
    ModelService* service = memory->service();
    ASSERT_EQ(S_OK, s->OpenPort());
    driver.clearWrites(0);
    Bytes version;
    SysEx::encodeGetVersion(version);
    const auto asked = [&] {
        int n = 0;
        // Looks for the version request anywhere in a write, since it may travel together with
        // other messages.
        for (const auto& w : driver.writes(0))
            n += std::search(w.bytes.begin(), w.bytes.end(), version.begin(), version.end()) != w.bytes.end() ? 1 : 0;
        return n;
    };
    // Three refusals cover the first batch and two more writes after it. Refused writes are not
    // recorded, so a version request that is found must have been sent again.
    driver.failWrites(0, 3);
    // One batch: both go in the first write, which is refused.
    ASSERT_EQ(S_OK, service->SendCommand2(IModelService::XJ_REQUEST_ALL, nullptr, 0, true));
    ASSERT_EQ(S_OK, service->SendCommand2(IModelService::XJ_REQUEST_VERSION, nullptr, 0, false));
    EXPECT_TRUE(eventuallyTrue([&] { return asked() >= 1; }, 15000));
}

}  // namespace
