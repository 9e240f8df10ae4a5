// KorvaneOstrelUSBBulk.bundle from the stage, against a simulator of its
// own: the device list and its record, events from the plug-in's own
// thread, the port held by one client at a time, writes and their
// completions, deliveries split anywhere, and the faults on writes; the
// hand-off to the observers: one thread of the plug-in's own, in order, and
// observers that write from within their call.
#include "ItemIds.h"
#include "SysExCodec.h"
#include "SysExFormat.h"
#include "TestDirs.h"
#include "UsbRecorders.h"
#include "ZQ640Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

#include <pthread.h>

namespace {

using namespace devsim;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t MasterLevel = 48;  // MasterMixBus1Level

// References that the test holds go back when the scope ends.
template <class I>
struct Ref {
    I* p = nullptr;
    // Gives back one reference, so a Ref must not be copied: both copies would release the same
    // one.
    ~Ref()
    {
        if (p)
            p->Release();
    }
    I* operator->() const { return p; }
    // For calls that fill in a pointer. It does not release what p holds, so p should be null by
    // then.
    I** out() { return &p; }
};

UbDevData listOf(IUsbBulk* bulk, HRESULT* result = nullptr)
{
    // Starts with a count no real list would have, so a call that leaves the struct alone is not
    // mistaken for one that found no device. The caller owns the records and frees them with
    // std::free.
    UbDevData list{0xFFFF, nullptr};
    const HRESULT r = bulk->GetDeviceList(&list);
    if (result)
        *result = r;
    return list;
}

unsigned listed(IUsbBulk* bulk)
{
    UbDevData list = listOf(bulk);
    std::free(list.records);
    return list.count;
}

Bytes setPrm(uint16_t id, uint16_t ch, uint32_t value)
{
    Bytes msg;
    SysEx::encodeSetPrm(IModelService::PRM_INFO{id, ch, value, 0}, msg);
    return msg;
}

HRESULT write(IUsbBulkPort* port, int mode, const Bytes& msg, void* context = nullptr)
{
    return port->Write(mode, static_cast<unsigned>(msg.size()), msg.data(), context);
}

// Also records the name and id of each calling thread; a receive runs
// `onReceive` (set before registering) from within the call.
class ThreadProbe : public PortRecorder {
public:
    HRESULT Event(IUsbBulkPort* port, _USBBULKPORT_EVENT event, unsigned long info, unsigned long context) override
    {
        // Sixteen bytes hold the longest thread name Linux allows, 15 characters and the
        // terminator; "zqbulk-callback" is exactly that long.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        {
            std::lock_guard<std::mutex> g(m_);
            names_.insert(name);
            ids_.insert(std::this_thread::get_id());
        }
        // The thread is noted before the event is recorded, so a test that has waited for the
        // event also finds its thread. The lock is already released, which lets onReceive take its
        // time while other threads call names().
        PortRecorder::Event(port, event, info, context);
        if (event == USBBULKPORT_EVENT_RECEIVED && onReceive)
            onReceive();
        return S_OK;
    }
    std::set<std::string> names() const
    {
        std::lock_guard<std::mutex> g(m_);
        return names_;
    }
    size_t threadCount() const
    {
        std::lock_guard<std::mutex> g(m_);
        return ids_.size();
    }

    std::function<void()> onReceive;

private:
    std::set<std::string> names_;
    std::set<std::thread::id> ids_;
};

// Gives each test a simulator process and a plug-in object of its own. Members are destroyed in
// reverse order, so bulk goes first and the recorders last.
class DriverBundleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs, which is why it
        // checks bulk.p for null.
        ASSERT_TRUE(dev.running()) << dev.output();
        bulk.p = makeStagedUsbBulk();
        ASSERT_NE(nullptr, bulk.p) << stagedDriverBundlePath() << ": " << ZQPlugInServiceLastError();
    }
    void TearDown() override
    {
        if (bulk.p) {
            // The references held in the test body are gone by now, so this must be the last one;
            // a count above 0 means that something still holds the object. Clearing p keeps ~Ref
            // from releasing it again.
            EXPECT_EQ(0u, bulk.p->Release());
            bulk.p = nullptr;
        }
        EXPECT_EQ(0, dev.stop()) << dev.output();
    }
    // Opens device 0 and its port 0.
    void open(Ref<IUsbBulkDev>& device, Ref<IUsbBulkPort>& port, IUsbBulk* from = nullptr)
    {
        // Without a from the fixture's own plug-in object is used. An ASSERT that fails in this
        // helper ends the helper alone; the test that called it goes on.
        from = from ? from : bulk.p;
        ASSERT_GE(from->OpenDevice(0, device.out()), 0);
        unsigned count = 0;
        ASSERT_GE(device->GetPortCount(&count), 0);
        ASSERT_EQ(1u, count);
        ASSERT_GE(device->OpenPort(0, port.out()), 0);
    }

    // The observers outlive every object of the plug-in, which may hold
    // them until it dies, also when a test ends early on a failure.
    ListRecorder lists;
    DevRecorder changes;
    PortRecorder done, in;
    ThreadProbe probe;
    DevSimProcess dev;
    Ref<IUsbBulk> bulk;
};

TEST(DriverBundleAlone, WithoutASimulatorListsNoDeviceAndNothingFails)
{
    TempDir dir;
    // No simulator is started for this path, so the plug-in has nothing to connect to.
    setenv("ZQ640_DEVSIM_SOCKET", (dir / "nobody.sock").c_str(), 1);
    IUsbBulk* bulk = makeStagedUsbBulk();
    ASSERT_NE(nullptr, bulk);
    // Starts as a failure, so the S_OK expected below must have come from the call.
    HRESULT r = E_FAIL;
    UbDevData list = listOf(bulk, &r);
    EXPECT_EQ(S_OK, r);
    EXPECT_EQ(0u, list.count);
    EXPECT_EQ(nullptr, list.records);
    Ref<IUsbBulkDev> device;
    EXPECT_LT(bulk->OpenDevice(0, device.out()), 0);
    EXPECT_EQ(nullptr, device.p);
    EXPECT_EQ(E_POINTER, bulk->GetDeviceList(nullptr));
    ListRecorder lists;
    EXPECT_EQ(S_OK, bulk->SetObserver(kUsbObserverAdd, &lists));
    // One reference is the recorder's own, the other the plug-in's. The last Release of the
    // plug-in has to bring it back to 1, although the observer was not taken out first.
    EXPECT_EQ(2, lists.refs());
    EXPECT_EQ(0u, bulk->Release());
    EXPECT_EQ(1, lists.refs()) << "the plug-in gave its reference back";
}

TEST(DriverBundleAlone, FindsASimulatorThatStartsLater)
{
    TempDir dir;
    const std::string path = dir / "later.sock";
    setenv("ZQ640_DEVSIM_SOCKET", path.c_str(), 1);
    ListRecorder lists;  // outlives the plug-in
    Ref<IUsbBulk> bulk;
    bulk.p = makeStagedUsbBulk();
    ASSERT_NE(nullptr, bulk.p);
    bulk->SetObserver(kUsbObserverAdd, &lists);
    EXPECT_EQ(0u, listed(bulk.p));
    {
        // The simulator lives in this inner scope while the plug-in outlives it, so both its
        // coming and its going are seen by the same object.
        DevSimProcess dev({}, path);
        ASSERT_TRUE(dev.running());
        EXPECT_TRUE(lists.waitFor(1)) << "the device appears when the simulator starts";
        EXPECT_EQ(1u, listed(bulk.p));
        EXPECT_EQ(0, dev.stop());
    }
    // The recorder counts calls over the whole test: the first was the start, the second is the
    // stop.
    EXPECT_TRUE(lists.waitFor(2)) << "and goes when it stops";
    EXPECT_EQ(0u, listed(bulk.p));
    bulk->SetObserver(kUsbObserverRemove, &lists);
}

TEST_F(DriverBundleTest, ListsThePluggedDeviceWithItsRecord)
{
    UbDevData list = listOf(bulk.p);
    // An ASSERT, because records[0] must not be read from an empty list.
    ASSERT_EQ(1u, list.count);
    const tagUBDEVINFO& r = list.records[0];
    EXPECT_NE(0, r.state);
    EXPECT_EQ(44100u, r.sampleRate);
    EXPECT_EQ(ZQ640Device::kUsbVendorId, r.vendorId);
    EXPECT_EQ(ZQ640Device::kUsbProductId, r.productId);
    // The name is built from its length, so the test does not depend on a terminator.
    EXPECT_EQ(std::u16string(u"Ostrel ZQ640"), std::u16string(r.name, r.name + r.nameLength));
    std::free(list.records);

    ASSERT_TRUE(dev.ctl("unplug").ok);
    // Polled, since the plug-in may learn of the change some time after the command has been
    // answered.
    EXPECT_TRUE(waitUntil([&] { return listed(bulk.p) == 0; }));
    ASSERT_TRUE(dev.ctl("plug").ok);
    EXPECT_TRUE(waitUntil([&] { return listed(bulk.p) == 1; }));
}

TEST_F(DriverBundleTest, ReportsListAndDeviceChangesFromItsOwnThread)
{
    Ref<IUsbBulkDev> device;
    ASSERT_GE(bulk->OpenDevice(0, device.out()), 0);
    changes.ask(device.p);
    ASSERT_EQ(S_OK, bulk->SetObserver(kUsbObserverAdd, &lists));
    ASSERT_EQ(S_OK, device->SetObserver(kUsbObserverAdd, &changes));

    ASSERT_TRUE(dev.ctl("rate 48000").ok);
    // The call that tells the new rate: the device reports it from within.
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<uint32_t> rates = changes.rates();
        return !rates.empty() && rates.back() == 48000;
    }));
    // Compares the whole list: had the rate at the start been reported too, there would be a
    // second entry.
    EXPECT_EQ(std::vector<uint32_t>{48000}, changes.rates()) << "the state found at the start is no change";
    tagUBDEVINFO info{};
    ASSERT_EQ(S_OK, device->GetDeviceInfo(&info));
    EXPECT_EQ(48000u, info.sampleRate);
    // With no call so far, the waits for 1 and 2 below stand for the unplugging and the plugging.
    EXPECT_EQ(0u, lists.count()) << "a rate change is no change of the list";

    ASSERT_TRUE(dev.ctl("unplug").ok);
    ASSERT_TRUE(lists.waitFor(1));
    EXPECT_LT(device->GetDeviceInfo(&info), 0) << "no record of an unplugged device";
    ASSERT_TRUE(dev.ctl("plug").ok);
    ASSERT_TRUE(lists.waitFor(2));
    // The first change was the rate, the second is the return of the device.
    ASSERT_TRUE(changes.waitFor(2)) << "the device that returns has changed";
    EXPECT_EQ(S_OK, device->GetDeviceInfo(&info));

    EXPECT_TRUE(lists.calledOffThread(std::this_thread::get_id()));
    EXPECT_TRUE(changes.calledOffThread(std::this_thread::get_id()));

    // Taken out: not called any more, and the reference is back.
    EXPECT_EQ(S_OK, bulk->SetObserver(kUsbObserverRemove, &lists));
    EXPECT_EQ(1, lists.refs());
    ASSERT_TRUE(dev.ctl("unplug").ok);
    ASSERT_TRUE(waitUntil([&] { return listed(bulk.p) == 0; }));
    ASSERT_TRUE(dev.ctl("plug").ok);
    // The observer that is still registered hears of this second return. Waiting for it shows that
    // the change got through to the plug-in before the next line checks that lists was left out.
    ASSERT_TRUE(changes.waitFor(3));
    EXPECT_EQ(2u, lists.count());
    device->SetObserver(kUsbObserverRemove, &changes);
    EXPECT_EQ(1, changes.refs());
}

TEST_F(DriverBundleTest, OneClientHoldsThePortAtATime)
{
    // A second plug-in object plays the other client. It is declared before its device and port
    // and so released after them.
    Ref<IUsbBulk> second;
    second.p = makeStagedUsbBulk();
    ASSERT_NE(nullptr, second.p);
    Ref<IUsbBulkDev> device1, device2;
    Ref<IUsbBulkPort> port1, port2;
    open(device1, port1);
    ASSERT_GE(second->OpenDevice(0, device2.out()), 0) << "the device opens for both";
    EXPECT_LT(device2->OpenPort(0, port2.out()), 0) << "the port does not";
    EXPECT_EQ(nullptr, port2.p);
    EXPECT_NE("none", dev.status()["holder"]);

    // Released by hand in the middle of the test; p is cleared so that ~Ref does not release the
    // port a second time.
    port1->Release();
    port1.p = nullptr;
    // The simulator may notice the release a little later, so the second client waits until the
    // port has no holder before it tries again.
    ASSERT_TRUE(waitUntil([&] { return dev.status()["holder"] == "none"; }));
    EXPECT_GE(device2->OpenPort(0, port2.out()), 0);
}

TEST_F(DriverBundleTest, WritesReachTheDeviceAndCompleteWithTheirContext)
{
    Ref<IUsbBulkDev> device;
    Ref<IUsbBulkPort> port;
    open(device, port);
    ASSERT_EQ(S_OK, port->SetObserver(kUsbPortObserverComplete, &done));

    const Bytes portOpen(std::begin(SysEx::kPortOpenMessage), std::end(SysEx::kPortOpenMessage));
    EXPECT_EQ(S_OK, write(port.p, kUsbWritePortOpen, portOpen));
    EXPECT_EQ(S_OK, write(port.p, kUsbWriteSync, setPrm(16, 3, 90)));
    EXPECT_EQ(90u, dev.get(16, 3)) << "a synchronous write has reached the device when it returns";
    EXPECT_EQ("1", dev.status()["port-open-messages"]);
    EXPECT_EQ(0u, done.count()) << "synchronous writes report no completion";

    int context = 0;
    // Two whole messages in one buffer. The write completes once, with the length of both, and
    // both values must have arrived.
    const Bytes two = [] {
        Bytes b = setPrm(48, 0, 60), c = setPrm(49, 0, 61);
        b.insert(b.end(), c.begin(), c.end());
        return b;
    }();
    EXPECT_EQ(S_OK, write(port.p, kUsbWriteAsync, two, &context));
    ASSERT_TRUE(done.waitFor(1));
    const PortRecorder::Completion c = done.completions()[0];
    // The context is handed back as an unsigned long, so the address is converted the same way for
    // the comparison. What it points to plays no part.
    EXPECT_EQ(reinterpret_cast<unsigned long>(&context), c.context);
    EXPECT_EQ(two.size(), c.info);
    EXPECT_EQ(port.p, done.lastPort());
    EXPECT_TRUE(done.calledOffThread(std::this_thread::get_id()));
    EXPECT_EQ(60u, dev.get(48, 0));
    EXPECT_EQ(61u, dev.get(49, 0));

    // The data is valid here, so the unknown mode must be the reason; in the next line the mode is
    // valid and the data is null.
    EXPECT_EQ(E_INVALIDARG, port->Write(7, 3, two.data(), nullptr));
    EXPECT_EQ(E_POINTER, port->Write(kUsbWriteSync, 3, nullptr, nullptr));
    EXPECT_EQ(S_OK, port->SetObserver(kUsbObserverRemove, &done));
    EXPECT_EQ(1, done.refs());
}

TEST_F(DriverBundleTest, DeliversTheDevicesBytesSplitAnywhereOnItsOwnThread)
{
    Ref<IUsbBulkDev> device;
    Ref<IUsbBulkPort> port;
    open(device, port);
    ASSERT_EQ(S_OK, port->SetObserver(kUsbPortObserverReceive, &in));
    ASSERT_TRUE(dev.ctl("fault split 3").ok);
    Bytes request;
    SysEx::encodeGetVersion(request);
    ASSERT_EQ(S_OK, write(port.p, kUsbWriteSync, request));
    // One answer is expected, so an F7 as the last byte means that it has arrived in full, however
    // it was cut.
    ASSERT_TRUE(waitUntil([&] { return !in.received().empty() && in.received().back() == SysEx::EOX; }));
    const auto deliveries = in.deliveries();
    // A report with three entries has 58 bytes, and at 3 bytes or fewer each that takes at least
    // 20 deliveries; the bound is deliberately loose.
    EXPECT_GT(deliveries.size(), 5u);
    for (const Bytes& d : deliveries)
        EXPECT_LE(d.size(), 3u);
    const Bytes all = in.received();
    SysEx::VersionReport report;
    ASSERT_GT(all.size(), 7u);
    // Skips the five header bytes and the group; the length that is passed still counts the F7.
    ASSERT_TRUE(SysEx::decodeVersion(all.data() + 6, static_cast<int>(all.size() - 6), report));
    EXPECT_EQ(3, report.count);
    EXPECT_TRUE(in.calledOffThread(std::this_thread::get_id()));
    port->SetObserver(kUsbObserverRemove, &in);
}

TEST_F(DriverBundleTest, APortDiesWithTheCable)
{
    Ref<IUsbBulkDev> device;
    Ref<IUsbBulkPort> port;
    open(device, port);
    ASSERT_TRUE(dev.ctl("unplug").ok);
    ASSERT_TRUE(waitUntil([&] { return listed(bulk.p) == 0; }));
    EXPECT_LT(write(port.p, kUsbWriteSync, setPrm(16, 0, 1)), 0);
    // The temporary Ref lives until the end of the statement and would release the port if the
    // call handed one out after all.
    EXPECT_LT(device->OpenPort(0, Ref<IUsbBulkPort>().out()), 0);
    ASSERT_TRUE(dev.ctl("plug").ok);
    ASSERT_TRUE(waitUntil([&] { return listed(bulk.p) == 1; }));
    EXPECT_LT(write(port.p, kUsbWriteSync, setPrm(16, 0, 1)), 0) << "the old port stays dead";
    Ref<IUsbBulkPort> again;
    // The device object outlives the unplugging and can open a new port, while the one opened
    // before stays unusable. The write and the read after it show that the new port really reaches
    // the device.
    ASSERT_GE(device->OpenPort(0, again.out()), 0) << "the old port gave the device back";
    EXPECT_EQ(S_OK, write(again.p, kUsbWriteSync, setPrm(16, 0, 1)));
    EXPECT_EQ(1u, dev.get(16, 0));
}

TEST_F(DriverBundleTest, FailingAndNeverCompletingWrites)
{
    Ref<IUsbBulkDev> device;
    Ref<IUsbBulkPort> port;
    open(device, port);
    port->SetObserver(kUsbPortObserverComplete, &done);
    int first = 0, second = 0;

    ASSERT_TRUE(dev.ctl("fault write-fail").ok);
    // This fault shows in the return value at once. The next write succeeds, so the fault was used
    // up by one write.
    EXPECT_LT(write(port.p, kUsbWriteAsync, setPrm(MasterLevel, 0, 1), &first), 0);
    EXPECT_EQ(S_OK, write(port.p, kUsbWriteSync, setPrm(MasterLevel, 0, 2))) << "one write was armed to fail";
    EXPECT_EQ(2u, dev.get(MasterLevel, 0));

    ASSERT_TRUE(dev.ctl("fault write-hang").ok);
    // Here the write is accepted and its completion is what stays away. The second write must
    // complete all the same.
    EXPECT_EQ(S_OK, write(port.p, kUsbWriteAsync, setPrm(MasterLevel, 0, 5), &first)) << "taken...";
    EXPECT_EQ(S_OK, write(port.p, kUsbWriteAsync, setPrm(MasterLevel, 0, 6), &second));
    ASSERT_TRUE(done.waitFor(1));
    ASSERT_FALSE(done.waitFor(2, 200)) << "...and never completed";
    // The single completion carries the context of the second write, so the hanging one was not
    // reported in its place.
    EXPECT_EQ(reinterpret_cast<unsigned long>(&second), done.completions()[0].context);
    EXPECT_EQ(6u, dev.get(MasterLevel, 0));
    port->SetObserver(kUsbObserverRemove, &done);
}

// The whole messages in a stream of bytes, F0 through F7.
std::vector<Bytes> messagesIn(const Bytes& stream)
{
    std::vector<Bytes> out;
    Bytes cur;
    for (uint8_t b : stream) {
        // Starting afresh at each F0 discards whatever came before it. A message whose F7 is still
        // to come is left out, so the function can be called again and again on a growing stream.
        if (b == SysEx::SOX)
            cur.clear();
        cur.push_back(b);
        if (b == SysEx::EOX)
            out.push_back(cur);
    }
    return out;
}

TEST_F(DriverBundleTest, ABurstReachesTheObserversInOrderOnTheCallbackThreadAlone)
{
    Ref<IUsbBulkDev> device;
    Ref<IUsbBulkPort> port;
    open(device, port);
    constexpr uint16_t kChannels = 28;
    Bytes sets, gets;
    for (uint16_t ch = 0; ch < kChannels; ++ch) {
        // The remainder gives 0 to 16 for the first 17 channels and 0 to 10 for the other 11,
        // which stays in the range. Values repeat, so the order of the answers is judged by their
        // channel.
        const Bytes s = setPrm(ChSendMixBus1Pan, ch, ch % 17u);  // pans run from -16 to 16
        sets.insert(sets.end(), s.begin(), s.end());
        Bytes g;
        SysEx::encodeGetPrm(IModelService::PRM_INFO{ChSendMixBus1Pan, ch, 0, 0}, g);
        gets.insert(gets.end(), g.begin(), g.end());
    }
    // Written in one go and synchronously before the probe is registered, so the values are in
    // place before they are asked for.
    ASSERT_EQ(S_OK, write(port.p, kUsbWriteSync, sets));

    ASSERT_EQ(S_OK, port->SetObserver(kUsbPortObserverReceive, &probe));
    ASSERT_EQ(S_OK, port->SetObserver(kUsbPortObserverComplete, &probe));
    // The answers come back in pieces of 5 bytes: many deliveries at once.
    ASSERT_TRUE(dev.ctl("fault split 5").ok);
    // The addresses of the elements serve as contexts: the index tells which write a completion
    // belongs to. Number 0 is the batch of requests, 1 to 7 are single changes.
    int contexts[8] = {};
    ASSERT_EQ(S_OK, write(port.p, kUsbWriteAsync, gets, &contexts[0]));
    for (int i = 1; i < 8; ++i)
        ASSERT_EQ(S_OK, write(port.p, kUsbWriteAsync, setPrm(MasterLevel, 0, i), &contexts[i]));
    ASSERT_TRUE(waitUntil([&] { return messagesIn(probe.received()).size() >= kChannels; }));
    ASSERT_TRUE(waitUntil([&] { return probe.completions().size() >= 8; }));

    const std::vector<Bytes> answers = messagesIn(probe.received());
    // An ASSERT, since the loop below indexes answers by channel.
    ASSERT_EQ(kChannels, answers.size());
    for (uint16_t ch = 0; ch < kChannels; ++ch) {
        SysEx::MemoryChange c;
        ASSERT_TRUE(SysEx::decodeMemory(answers[ch].data() + 6, static_cast<int>(answers[ch].size() - 6), c));
        EXPECT_EQ(ChSendMixBus1Pan, c.prmId);
        EXPECT_EQ(ch, c.channel) << "answers delivered in the order they came";
        EXPECT_EQ(ch % 17u, c.value);
    }
    const std::vector<PortRecorder::Completion> done = probe.completions();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(reinterpret_cast<unsigned long>(&contexts[i]), done[i].context) << "completion " << i;
    // An answer has 19 bytes and so leaves the device in four pieces or more. One delivery per
    // answer would mean that the split had no effect.
    EXPECT_GT(probe.deliveries().size(), kChannels) << "the answers came split";
    // Receive and completion events are recorded by the same probe, so this covers both kinds.
    EXPECT_EQ(1u, probe.threadCount()) << "every call on one thread";
    EXPECT_EQ(std::set<std::string>{"zqbulk-callback"}, probe.names());
    EXPECT_TRUE(probe.calledOffThread(std::this_thread::get_id()));
    port->SetObserver(kUsbObserverRemove, &probe);
}

// An observer writes to the device from within its call, itself and through
// another thread that it waits for, while the meters keep the link busy: the
// answers the writes wait for must still be read.
TEST_F(DriverBundleTest, AnObserverThatWritesFromItsCallIsAnswered)
{
    // What the observer's calls use outlives the port that makes them.
    constexpr uint32_t kRounds = 10;
    std::mutex m;
    std::vector<HRESULT> results;
    uint32_t round = 0;
    Ref<IUsbBulkDev> device;
    Ref<IUsbBulkPort> port;
    open(device, port);
    // Set before the observer is registered, because the probe reads it without a lock.
    probe.onReceive = [&] {
        {
            std::lock_guard<std::mutex> g(m);
            // Deliveries go on after the last round; these calls return at once, so exactly
            // kRounds rounds write.
            if (round == kRounds)
                return;
            ++round;
        }
        // Read outside the lock: round is changed only in this call, and the calls come on one
        // thread.
        const uint32_t n = round;
        const HRESULT own = write(port.p, kUsbWriteSync, setPrm(MasterLevel, 0, n));
        HRESULT other = E_FAIL;
        // The callback thread is blocked in join until the other thread's write returns. If the
        // plug-in needed the callback thread to read answers, this write could not finish.
        std::thread helper([&] { other = write(port.p, kUsbWriteSync, setPrm(ChSendMixBus1Pan, 0, n)); });
        helper.join();
        std::lock_guard<std::mutex> g(m);
        results.push_back(own);
        results.push_back(other);
    };
    ASSERT_EQ(S_OK, port->SetObserver(kUsbPortObserverReceive, &probe));
    Bytes start;
    SysEx::encodeStartMeter(true, start);
    // Switches the meters on. Their blocks supply the deliveries that trigger onReceive, so no
    // further requests are needed.
    ASSERT_EQ(S_OK, write(port.p, kUsbWriteSync, start));

    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(m);
            // Each round adds two results, its own write's and the helper's, which makes 20.
            return results.size() == 2 * kRounds;
        },
        20000));
    {
        std::lock_guard<std::mutex> g(m);
        EXPECT_EQ(std::vector<HRESULT>(2 * kRounds, S_OK), results);
    }
    // The last round writes 10 to both items, so the final values show that the writes arrived as
    // well as returned.
    EXPECT_EQ(kRounds, dev.get(MasterLevel, 0));
    EXPECT_EQ(kRounds, dev.get(ChSendMixBus1Pan, 0));
    // The rounds are over, so these three further deliveries show that the callback thread was not
    // left stuck by the writes made from it.
    const size_t seen = probe.count();
    EXPECT_TRUE(probe.waitFor(seen + 3)) << "deliveries go on afterwards";
    EXPECT_EQ(std::set<std::string>{"zqbulk-callback"}, probe.names());
    // The meters are still running, and onReceive refers to locals of this test, so the probe is
    // taken out before they go.
    port->SetObserver(kUsbObserverRemove, &probe);
}

}  // namespace
