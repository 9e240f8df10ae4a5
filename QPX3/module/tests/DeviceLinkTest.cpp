// The device-linked processor and controller of the stereo channel strip,
// bound to the parameter memory through a stand-in device service.
#include "ServiceFixture.h"

#include "module/MyQpxComponent.h"
#include "module/YM7QParameterStorage.h"
#include "module/YQrpFactory.h"
#include "module/YXJQpx3ControllerWrapper.h"
#include "module/YXJQpx3EffectWrapper.h"

#include "ComponentHandler.h"
#include "DeviceSession.h"
#include "DevSimProcess.h"
#include "ItemTable.h"
#include "MemoryStream.h"
#include "ParameterChanges.h"
#include "TrafficBudget.h"

#include "ZQ_DoDevaz/DoDevazTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace moduletest;

namespace {

// Runs the real processor and controller wrappers against a fake device service, a staged
// parameter memory and a host handler that records its calls. A test makes a processor or a
// connected pair, binds it to the memory with SetMemAPI where values must reach it, and then
// compares storage, memory and recorded calls. The state tests further down add a simulated device
// and a component that writes to it directly. The service has to be current before a processor
// initializes, and the pair has to be dropped before the service is cleared. Time comes from a
// field here, so edit timeouts are tested without sleeping.
class ClockController : public YXJQpx3ControllerWrapper {
public:
    uint64_t now = 1000;

protected:
    uint64_t NowMs() const override { return now; }
};

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(memory.ok()) << "staged MemAPI_ZQ640.bundle not usable";
        // Has to precede makeProcessor: initialize fails when there is no current service.
        currentService() = &service;
        host = new qpx3host::HostApplication;
        handler = new qpx3host::ComponentHandler;
    }
    void TearDown() override
    {
        // Comes before the checks because terminating the processor is what gives its temporary
        // memory back, and a pair still alive would keep the factory alive too.
        dropPair();
        EXPECT_EQ(nullptr, YQrpFactory::sQrpFactory);
        EXPECT_EQ(0, service.temps) << "every temporary memory given back";
        currentService() = nullptr;
        handler->release();
        host->release();
    }
    FUnknown* context() { return static_cast<IHostApplication*>(host); }

    void makeProcessor()
    {
        processor = new YXJQpx3EffectWrapper;
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(resultOk, processor->initialize(context()));
    }
    // The side that connects first talks at once: what it sends waits for
    // the other side's connection.
    void makePair(bool controllerFirst = false)
    {
        makeProcessor();
        controller = new ClockController;
        ASSERT_EQ(resultOk, controller->initialize(context()));
        controller->setComponentHandler(handler);
        if (controllerFirst) {
            ASSERT_EQ(resultOk, controller->connect(processor));
        }
        // By default the controller connects last, so the processor's interface is the one that
        // has to wait. With controllerFirst it is the other way round.
        ASSERT_EQ(resultOk, processor->connect(controller));
        if (!controllerFirst) {
            ASSERT_EQ(resultOk, controller->connect(processor));
        }
    }
    void dropPair()
    {
        if (controller) {
            // Both sides are disconnected while both objects still exist, since each call is given
            // the other's pointer. Terminate and release follow, and the pointers are nulled so
            // that TearDown can call this again after a test has dropped the pair itself.
            controller->disconnect(processor);
            processor->disconnect(controller);
            controller->terminate();
            controller->release();
            controller = nullptr;
        }
        if (processor) {
            processor->terminate();
            processor->release();
            processor = nullptr;
        }
    }
    // A host message with a pointer in "Ptr4", handed to receiver.
    ResultCode notifyPointer(IConnectionPoint* receiver, const char* id, const void* pointer)
    {
        IMessage* message = nullptr;
        TUID messageId;
        IMessage::iid.toTUID(messageId);
        // The new message comes with a reference held here, which is released once notify has
        // returned.
        host->createInstance(messageId, messageId, reinterpret_cast<void**>(&message));
        if (!message)
            return resultFalse;
        message->setMessageID(id);
        // The pointer travels as a 64-bit integer, so the attribute is 8 bytes long whatever the
        // pointer size. No reference is added here: a caller whose pointer will be accepted has to
        // add one first.
        uint64 value = uint64(reinterpret_cast<uintptr_t>(pointer));
        message->getAttributes()->setBinary("Ptr4", &value, 8);
        const ResultCode result = receiver->notify(message);
        message->release();
        return result;
    }
    // Tests check the result for a negative value before using it as an index or a ParamID.
    long indexOf(uint16_t device) { return processor->GetStorage()->M7QIndexToQRPIndex(device); }
    // Reads the parameter memory and not the plug-in's storage, so a test can tell whether a value
    // got beyond the plug-in.
    uint32_t device(uint16_t id) { return memory.get(id, 0); }
    std::vector<qpx3host::ComponentHandler::Call> callsOf(qpx3host::ComponentHandler::Call::Kind kind)
    {
        std::vector<qpx3host::ComponentHandler::Call> out;
        for (const auto& c : handler->calls())
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    static bool has(const std::vector<qpx3host::ComponentHandler::Call>& calls, ParamID id)
    {
        return std::any_of(calls.begin(), calls.end(), [id](const auto& c) { return c.id == id; });
    }

    devsim::StagedMemory memory;
    GetterModule getterModule;
    FakeService service;
    qpx3host::HostApplication* host = nullptr;
    qpx3host::ComponentHandler* handler = nullptr;
    YXJQpx3EffectWrapper* processor = nullptr;
    ClockController* controller = nullptr;
};

TEST_F(DeviceLinkTest, WithoutServiceTheProcessorDoesNotInitialize)
{
    // Undoes what SetUp installed. The processor is kept in a local pointer, so dropPair doesn't
    // know it and the test releases it itself.
    currentService() = nullptr;
    auto* p = new YXJQpx3EffectWrapper;
    EXPECT_NE(resultOk, p->initialize(context()));
    EXPECT_EQ(-1, p->GetType()) << "terminated: no storage";
    EXPECT_EQ(1, p->GetMode());
    p->release();
    EXPECT_TRUE(service.registered.empty());
}

TEST_F(DeviceLinkTest, InitializeTakesATemporaryMemoryAndRegisters)
{
    makeProcessor();
    // The count rises by one on initialize and falls back on terminate, so a memory left behind
    // shows here or in TearDown.
    EXPECT_EQ(1, service.temps);
    ASSERT_EQ(1u, service.registered.size());
    EXPECT_EQ(static_cast<IKorvanePlugin*>(processor), service.registered[0]);
    EXPECT_NE(nullptr, processor->GetStorage()->GetTempMemAPI());
    EXPECT_EQ(1, processor->GetType()) << "stereo channel strip";
    EXPECT_EQ(1, processor->GetMode());
    EXPECT_EQ(0, processor->SetAvailable(1));
    // TearDown terminates this processor a second time, so terminate has to bear repetition
    // without giving the temporary memory back twice.
    processor->terminate();
    EXPECT_EQ(0, service.temps);
    EXPECT_EQ(1u, service.unregistered.size());
    EXPECT_EQ(1, processor->SetAvailable(1)) << "no storage after terminate";
}

TEST_F(DeviceLinkTest, MetersArePlacedBeforeTheBlockOnceDelivered)
{
    makeProcessor();
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.};
    processor->setupProcessing(setup);
    // Zeroed, so the output list is null for the first call, and process has to accept that.
    ProcessData data{};
    data.numSamples = 512;
    EXPECT_EQ(resultOk, processor->process(data)) << "no output list";

    auto* out = new qpx3host::ParameterChanges;
    data.outputParameterChanges = out;
    processor->process(data);
    EXPECT_EQ(0, out->getParameterCount()) << "no meter delivered yet";

    std::vector<uint32_t> values(128, 0x100000);
    // A count that reaches only the first meter's device index.
    const uint16_t first = processor->GetStorage()->MeterQRPIndexToM7QIndex(0);
    // The values are indexed by device index, so reaching the first meter at index n takes a count
    // of n + 1.
    processor->MeterUpdate(values.data(), uint32_t(first) + 1);
    out->clear();
    processor->process(data);
    ASSERT_GE(out->getParameterCount(), 1);
    for (int32 q = 0; q < out->getParameterCount(); ++q) {
        int32 offset = 0;
        ParamValue v = 0;
        ASSERT_EQ(resultOk, out->getParameterData(q)->getPoint(0, offset, v));
        // The offset is negative: the point lies ahead of the block's first sample.
        EXPECT_EQ(-2912, offset);
    }
    // Meter ids are counted from the base, so meter 0 has the base itself as its id.
    EXPECT_EQ(kQpx3MeterIdBase, out->getParameterData(0)->getParameterId());
    out->release();
}

TEST_F(DeviceLinkTest, StateRoundTripSendsMappedValuesToTheMemory)
{
    makeProcessor();
    auto* none = new qpx3host::MemoryStream;
    // Shares the processor's effect and storage but has a null memory; getState has to fail before
    // it writes a byte.
    MyQpx::Component unbound(nullptr, processor->GetEffect(), processor->GetStorage(), 0);
    EXPECT_EQ(resultFalse, unbound.getState(none)) << "no parameter memory";
    EXPECT_TRUE(none->bytes().empty());
    none->release();

    processor->SetMemAPI(memory.memory, 0, false);
    YM7QParameterStorage* storage = processor->GetStorage();
    const long drive = indexOf(FxCompDrive);
    ASSERT_GE(drive, 0);
    storage->SetNormalizedValue(drive, 1.f);
    auto* stream = new qpx3host::MemoryStream;
    ASSERT_EQ(resultOk, processor->getState(stream));
    const std::vector<char> saved = stream->bytes();
    // Four tag bytes, then four bytes per parameter, so parameter i starts at 4 + 4 * i. More data
    // may follow, hence the lower bound.
    ASSERT_GE(saved.size(), size_t(4 + 4 * storage->GetNumParameters()));
    EXPECT_EQ(0, std::memcmp("0000", saved.data(), 4));
    // 1.0f has the bits 0x3F800000 and is stored as 3F 80 00 00.
    EXPECT_EQ(0x3F, uint8_t(saved[size_t(4 + 4 * drive)])) << "1.0f, most significant byte first";
    EXPECT_EQ(char(0x80), saved[size_t(4 + 4 * drive + 1)]);
    stream->release();

    // Memory and storage are both moved to zero first, so the values found afterwards must come
    // from the stream.
    memory.memory->SetPrm(FxCompDrive, 0, 0, 0, 0, false);
    storage->SetNormalizedValue(drive, 0.f);
    auto* back = new qpx3host::MemoryStream(saved);
    ASSERT_EQ(resultOk, processor->setState(back));
    back->release();
    EXPECT_FLOAT_EQ(1.f, storage->GetNormalizedValue(drive));
    // Adding 0.5 before the cut to an integer rounds to the nearest step: 6.7 becomes 7, 6.3
    // becomes 6.
    EXPECT_EQ(uint32_t(storage->GetYLibValue(drive) + 0.5f), device(FxCompDrive));
}

// Values of a saved state come from outside: out of the normalised range
// they are held to it; a state with a value that is not finite is refused
// whole, so the memory never gets a wrapped number.
TEST_F(DeviceLinkTest, StateValuesOutsideTheRangeAreHeldToIt)
{
    makeProcessor();
    processor->SetMemAPI(memory.memory, 0, false);
    YM7QParameterStorage* storage = processor->GetStorage();
    const long drive = indexOf(FxCompDrive), attack = indexOf(FxCompAttack), ratio = indexOf(FxCompRatio);
    ASSERT_GE(drive, 0);
    ASSERT_GE(attack, 0);
    ASSERT_GE(ratio, 0);
    // Ratio is the bystander: storage and memory get the same known value, which has to outlast
    // the refused states and the accepted one.
    storage->SetNormalizedValue(ratio, 0.5f);
    const uint32_t ratioBefore = uint32_t(storage->GetYLibValue(ratio) + 0.5f);
    memory.memory->SetPrm(FxCompRatio, 0, ratioBefore, 0, 0, false);

    auto* stream = new qpx3host::MemoryStream;
    ASSERT_EQ(resultOk, processor->getState(stream));
    std::vector<char> state = stream->bytes();
    stream->release();
    state.resize(size_t(4 + 4 * storage->GetNumParameters()));  // without the chunk, whose values would follow
    auto put = [&](std::vector<char>& bytes, long index, uint32_t bits) {
        // The shifts are 24, 16, 8 and 0, so 0x40000000 is written as 40 00 00 00, the order
        // getState uses.
        for (int b = 0; b < 4; ++b)
            bytes[size_t(4 + 4 * index + b)] = char(bits >> (24 - 8 * b));
    };
    for (const uint32_t bits : {0xFF800000u /* minus infinity */, 0x7FC00000u /* not a number */}) {
        // A copy for each pass, so the bad value does not stay in the state that is restored
        // below.
        std::vector<char> senseless = state;
        put(senseless, attack, bits);
        auto* bad = new qpx3host::MemoryStream(senseless);
        EXPECT_EQ(resultFalse, processor->setState(bad));
        bad->release();
        EXPECT_FLOAT_EQ(0.5f, storage->GetNormalizedValue(ratio)) << "a refused state changes nothing";
        EXPECT_EQ(ratioBefore, device(FxCompRatio));
    }

    // A finite value above the range is accepted and held to 1.0, unlike the two above, which
    // cause a refusal.
    put(state, drive, 0x40000000);  // 2.0
    auto* back = new qpx3host::MemoryStream(state);
    ASSERT_EQ(resultOk, processor->setState(back));
    back->release();
    EXPECT_FLOAT_EQ(1.f, storage->GetNormalizedValue(drive));
    for (long i = 0; i < storage->GetNumParameters(); ++i) {
        const float v = storage->GetNormalizedValue(i);
        EXPECT_TRUE(v >= 0.f && v <= 1.f) << i << ": " << v;
    }
    // The memory must hold the mapped top of the range, not the mapping of 2.0.
    EXPECT_EQ(uint32_t(storage->NormalizedToYLib(drive, 1.f) + 0.5f), device(FxCompDrive));
    EXPECT_EQ(ratioBefore, device(FxCompRatio));
}

// States restored through the component over the staged library on a
// simulator of the test's own. The effect's storage is bound to no memory,
// so only the component's own writes can reach the device (as in the
// editor libraries).
class RestoredStateTest : public DeviceLinkTest {
protected:
    void SetUp() override
    {
        // The base comes first: it installs the service that makeProcessor needs below.
        DeviceLinkTest::SetUp();
        ASSERT_TRUE(dev.running()) << dev.output();
        ASSERT_TRUE(lib.ok());
        ASSERT_EQ(S_OK, lib.openLikeTheApplication()) << dev.text("log");
        // Waits for the simulator to report a dump sent, so that tests begin with the device's
        // values already on their way to the library.
        ASSERT_TRUE(devsim::waitUntil([&] { return std::atoi(dev.status()["dumps-sent"].c_str()) > 0; }, 20000));
        makeProcessor();
        storage = processor->GetStorage();
        // Works on the processor's effect and storage but writes to the simulator's library. The
        // processor itself is not bound to that library here.
        component = std::make_unique<MyQpx::Component>(lib.memory, processor->GetEffect(), storage, 0);
    }
    void TearDown() override
    {
        // The component points into the processor's storage, so it goes first. The port is closed
        // next, and the base then drops the processor.
        component.reset();
        if (lib.memory)
            lib.memory->ClosePort();
        DeviceLinkTest::TearDown();
    }
    std::vector<char> saveState()
    {
        auto* stream = new qpx3host::MemoryStream;
        EXPECT_EQ(resultOk, component->getState(stream));
        const std::vector<char> saved = stream->bytes();
        stream->release();
        return saved;
    }
    ResultCode restoreState(const std::vector<char>& saved)
    {
        // A new stream for each restore, so reading starts at the first byte.
        auto* back = new qpx3host::MemoryStream(saved);
        const ResultCode result = component->setState(back);
        back->release();
        return result;
    }
    uint32_t stored(long index) { return uint32_t(storage->GetYLibValue(index) + 0.5f); }

    // Declared before the library so that it is constructed first and destroyed last, and the
    // library has its simulator for its whole life.
    devsim::DevSimProcess dev;
    devsim::StagedMemory lib;  // on this simulator
    YM7QParameterStorage* storage = nullptr;
    std::unique_ptr<MyQpx::Component> component;
};

TEST_F(RestoredStateTest, ReachesTheDevice)
{
    const long drive = indexOf(FxCompDrive);
    ASSERT_GE(drive, 0);
    storage->SetNormalizedValue(drive, 1.f);
    const std::vector<char> saved = saveState();
    const uint32_t wanted = stored(drive);

    // The device is brought to zero and seen there before the restore, so the wanted value can't
    // be a leftover.
    ASSERT_EQ(S_OK, lib.memory->SetPrm(FxCompDrive, 0, 0, 0, 0, true));
    ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(FxCompDrive, 0) == 0; }, 20000)) << dev.text("log");
    storage->SetNormalizedValue(drive, 0.f);
    EXPECT_EQ(resultOk, restoreState(saved));
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(FxCompDrive, 0) == wanted; }, 20000))
        << "the device has " << dev.get(FxCompDrive, 0) << ", the state " << wanted;
}

TEST_F(RestoredStateTest, KeepsTheMorphedValuesOfANewMorphPosition)
{
    // A strip whose attack was set by hand after a move of the morph
    // position: the state brings both, and the device must end with both,
    // though it recomputes the attack from a new morph position.
    const long morph = indexOf(FxMorphValue), attack = indexOf(FxCompAttack);
    ASSERT_GE(morph, 0);
    ASSERT_GE(attack, 0);
    // What the morph rule makes of the attack at the far end.
    uint32_t first = 0, last = 0;
    bool isSigned = false;
    ASSERT_EQ(S_OK, lib.memory->GetPrmMinMax(FxMorphValue, &first, &last, &isSigned));
    // Moves the morph position to its far end just to read which attack the rule computes there,
    // then moves it back. The restore below is then a real change of position.
    ASSERT_EQ(S_OK, lib.memory->SetPrm(FxMorphValue, 0, last, 0, 0, true));
    const uint32_t atEnd = lib.get(FxCompAttack, 0);
    ASSERT_EQ(S_OK, lib.memory->SetPrm(FxMorphValue, 0, first, 0, 0, true));
    ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(FxMorphValue, 0) == first; }, 20000)) << dev.text("log");

    storage->SetNormalizedValue(morph, 1.f);
    storage->SetNormalizedValue(attack, 0.f);
    // If the chosen attack happens to equal the rule's, the other end of the range is taken. With
    // equal values the test couldn't tell a kept attack from a recomputed one.
    if (stored(attack) == atEnd)
        storage->SetNormalizedValue(attack, 1.f);
    const uint32_t wantedAttack = stored(attack);
    ASSERT_EQ(last, stored(morph));
    ASSERT_NE(atEnd, wantedAttack);
    // Saved and restored in one step: the storage already holds the wanted values, and the device
    // still stands at the first position.
    EXPECT_EQ(resultOk, restoreState(saveState()));
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(FxMorphValue, 0) == last; }, 20000)) << dev.text("log");
    // The position arriving is not enough, as an attack value may still be under way. The attack
    // is read once traffic has stopped.
    EXPECT_TRUE(devsim::trafficSettles(dev));
    EXPECT_EQ(wantedAttack, dev.get(FxCompAttack, 0)) << "the morph rule at " << last << " gives " << atEnd;
    EXPECT_EQ(wantedAttack, lib.get(FxCompAttack, 0));
}

// A host restoring a project loads the state before the service can bind
// the plug-in to the device: the state is the user's and goes to the device
// once bound, instead of the device's old values coming back over it.
TEST_F(RestoredStateTest, LoadedWhileWaitingForTheDeviceReachesItOnceBound)
{
    const long drive = indexOf(FxCompDrive);
    ASSERT_GE(drive, 0);
    // The device holds 3 and the state will bring 9, so each later check shows which side won.
    ASSERT_EQ(S_OK, lib.memory->SetPrm(FxCompDrive, 0, 3, 0, 0, true));
    ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(FxCompDrive, 0) == 3; }, 20000)) << dev.text("log");

    // The component points into the processor that dropPair is about to release, so it has to go
    // first.
    component.reset();
    dropPair();
    // With this answer the processor stays on its temporary memory after initialize, which the
    // assertions below confirm.
    service.registerAnswer = 1;
    makeProcessor();
    // A new processor has its own storage; the pointer from SetUp went stale with the old one.
    storage = processor->GetStorage();
    ASSERT_NE(nullptr, storage->GetTempMemAPI());
    ASSERT_EQ(storage->GetTempMemAPI(), storage->GetMemAPI()) << "waiting on the temporary memory";

    // The plug-in's own state with drive 9, in the block and the chunk's
    // copy alike (the chunk's values, least significant byte first, end it).
    auto* stream = new qpx3host::MemoryStream;
    ASSERT_EQ(resultOk, processor->getState(stream));
    std::vector<char> state = stream->bytes();
    stream->release();
    // States hold normalised values, so 9 is converted first, and the next line checks that it
    // maps back to exactly 9.
    const float nine = storage->YLibToNormalized(drive, 9.f);
    ASSERT_EQ(9u, uint32_t(storage->NormalizedToYLib(drive, nine) + 0.5f));
    uint32_t bits;
    std::memcpy(&bits, &nine, 4);
    // The chunk's copy is the last 88 bytes, 22 values of 4 bytes. A parameter with index 2 would
    // be at byte 12 in the block and 80 bytes before the end in the copy.
    const size_t block = size_t(4 + 4 * drive), copy = state.size() - 88 + size_t(4 * drive);
    for (int b = 0; b < 4; ++b) {
        // The two copies have opposite byte order: 0.5f, bits 0x3F000000, is 3F 00 00 00 in the
        // block and 00 00 00 3F in the chunk.
        state[block + size_t(b)] = char(bits >> (24 - 8 * b));
        state[copy + size_t(b)] = char(bits >> (8 * b));
    }
    auto* back = new qpx3host::MemoryStream(state);
    ASSERT_EQ(resultOk, processor->setState(back));
    back->release();

    // The moment of conflict: the plug-in holds 9 from the state, the memory still 3 from the
    // device.
    processor->SetMemAPI(lib.memory, 0, false);
    EXPECT_EQ(lib.memory, storage->GetMemAPI());
    EXPECT_EQ(9u, lib.get(FxCompDrive, 0)) << "the memory took the device's old value";
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(FxCompDrive, 0) == 9; }, 20000))
        << "the device has " << dev.get(FxCompDrive, 0);
    EXPECT_TRUE(devsim::trafficSettles(dev));
    // Read again after traffic has settled, in case a late message brings the old 3 back.
    EXPECT_EQ(9u, dev.get(FxCompDrive, 0));
    EXPECT_EQ(9u, stored(drive)) << "the plug-in";
}

TEST_F(DeviceLinkTest, ConnectedPairExchangesInterfaces)
{
    makePair();
    EXPECT_EQ(static_cast<IKorvanePlugin*>(processor), controller->GetPlugin());
    EXPECT_EQ(static_cast<IKorvanePluginController*>(controller), processor->GetPluginController());
    // The processor was not given the handler directly; it gets it through the connection.
    EXPECT_EQ(handler, processor->GetComponentHandler());
    // Sent again: the pointer is replaced, and no reference is left behind
    // (the leak checker sees one).
    void* self = nullptr;
    // The query adds a reference, which travels with the pointer and becomes the receiver's to
    // release.
    controller->queryInterface(IKorvanePluginController::iid, &self);
    uint64 value = uint64(reinterpret_cast<uintptr_t>(self));
    controller->sendBinaryMessage("IKorvanePluginController", "Ptr4", &value, 8);
    EXPECT_EQ(static_cast<IKorvanePluginController*>(controller), processor->GetPluginController());
}

TEST_F(DeviceLinkTest, PointerFromAnythingButThePeerIsRefused)
{
    makePair();
    auto* stranger = new YXJQpx3ControllerWrapper;  // never connected
    IMessage* message = nullptr;
    TUID messageId;
    IMessage::iid.toTUID(messageId);
    host->createInstance(messageId, messageId, reinterpret_cast<void**>(&message));
    ASSERT_NE(nullptr, message);
    message->setMessageID("IKorvanePluginController");
    // Converted to the interface type before the cast to an integer, so the address sent is that
    // of the interface, which may differ from the start of the object.
    IKorvanePluginController* fake = stranger;
    uint64 value = uint64(reinterpret_cast<uintptr_t>(fake));
    message->getAttributes()->setBinary("Ptr4", &value, 8);
    // The message has the right id and a valid pointer, so what gets it refused is that the
    // sender's object is not the connected peer.
    EXPECT_NE(resultOk, processor->notify(message));
    EXPECT_EQ(static_cast<IKorvanePluginController*>(controller), processor->GetPluginController());
    message->release();
    stranger->release();
}

// Both sides, each connecting last so that the other's interface waits for
// its connection: only the connected peer's interface is taken, and one sent
// again keeps no second reference (a kept one would leave the factory alive).
TEST_F(DeviceLinkTest, EachSideTakesOnlyItsPeersInterfaceAndHoldsItOnce)
{
    struct Side {
        IConnectionPoint* receiver;
        const char* id;
        FUnknown* peer;
        FUnknown* stranger;
        std::function<FUnknown*()> held;
    };
    for (const bool toProcessor : {true, false}) {
        SCOPED_TRACE(toProcessor ? "processor receives" : "controller receives");
        // The receiving side connects last: the controller connects first when the processor
        // receives.
        makePair(toProcessor);
        auto* strangerController = new YXJQpx3ControllerWrapper;  // never connected
        auto* strangerProcessor = new YXJQpx3EffectWrapper;
        // The held interface is read through a function because it has to be fetched anew after
        // each message.
        const Side side =
            toProcessor
                ? Side{processor, "IKorvanePluginController", static_cast<IKorvanePluginController*>(controller),
                       static_cast<IKorvanePluginController*>(strangerController),
                       [&] { return static_cast<FUnknown*>(processor->GetPluginController()); }}
                : Side{controller, "IKorvanePlugin", static_cast<IKorvanePlugin*>(processor),
                       static_cast<IKorvanePlugin*>(strangerProcessor),
                       [&] { return static_cast<FUnknown*>(controller->GetPlugin()); }};
        EXPECT_EQ(side.peer, side.held());
        // No reference goes with this pointer, as a refused one must be neither kept nor released.
        EXPECT_NE(resultOk, notifyPointer(side.receiver, side.id, side.stranger));
        EXPECT_EQ(side.peer, side.held());
        side.peer->addRef();  // the reference that travels with the pointer
        EXPECT_EQ(resultOk, notifyPointer(side.receiver, side.id, side.peer));
        EXPECT_EQ(side.peer, side.held());
        strangerController->release();
        strangerProcessor->release();
        // Dropped inside the loop so the second direction starts with a fresh pair. TearDown then
        // finds the factory alive if either pass left a reference.
        dropPair();
    }
}

TEST_F(DeviceLinkTest, MonoThenStereoRereadsTitlesAndValues)
{
    makePair();
    // Forgets the calls made while connecting, so the restart count below covers the two messages
    // alone.
    handler->clearCalls();
    YEffect* effect = processor->GetEffect();
    uint64 value = uint64(reinterpret_cast<uintptr_t>(effect));
    processor->sendBinaryMessage("MONO", "Ptr4", &value, 8);
    EXPECT_EQ(1, controller->GetChannelCount());
    processor->sendBinaryMessage("STEREO", "Ptr4", &value, 8);
    EXPECT_EQ(2, controller->GetChannelCount());
    // Two restarts per message, so entries 2 and 3 belong to STEREO, with 16 ahead of 4.
    const auto restarts = callsOf(qpx3host::ComponentHandler::Call::kRestart);
    ASSERT_EQ(4u, restarts.size());
    EXPECT_EQ(16, restarts[2].value);
    EXPECT_EQ(4, restarts[3].value);
}

TEST_F(DeviceLinkTest, SameValueSendsNoEdit)
{
    makePair();
    processor->SetMemAPI(memory.memory, 0, false);
    const long drive = indexOf(FxCompDrive);
    // Read after binding, since the value may have changed when the memory was attached.
    const ParamValue now = controller->getParamNormalized(ParamID(drive));
    handler->clearCalls();
    EXPECT_EQ(resultOk, controller->setParamNormalized(ParamID(drive), now));
    EXPECT_TRUE(handler->calls().empty());
}

TEST_F(DeviceLinkTest, AllBypassFollowsBothSectionBypasses)
{
    makePair();
    processor->SetMemAPI(memory.memory, 0, false);
    const long all = indexOf(kM7Q_BypassDeviceId), comp = indexOf(FxCompBypass), eq = indexOf(FxEqBypass);
    ASSERT_GE(all, 0);
    ASSERT_GE(comp, 0);
    ASSERT_GE(eq, 0);
    YM7QParameterStorage* storage = processor->GetStorage();
    // Both sections have to start switched off, or the checks below would pass without the link
    // doing anything.
    ASSERT_EQ(0.f, storage->GetYLibValue(comp));
    ASSERT_EQ(0.f, storage->GetYLibValue(eq));

    handler->clearCalls();
    // One edit of the all-bypass has to do two things for each section: tell the host and write
    // the memory.
    controller->setParamNormalized(ParamID(all), 1.0);
    auto performs = callsOf(qpx3host::ComponentHandler::Call::kPerform);
    EXPECT_TRUE(has(performs, ParamID(comp)));
    EXPECT_TRUE(has(performs, ParamID(eq)));
    EXPECT_EQ(1u, device(FxCompBypass));
    EXPECT_EQ(1u, device(FxEqBypass));

    // Back off, then the sections one by one.
    controller->setParamNormalized(ParamID(all), 0.0);
    EXPECT_EQ(0u, device(FxCompBypass));
    handler->clearCalls();
    controller->setParamNormalized(ParamID(comp), 1.0);
    EXPECT_EQ(0.f, storage->GetYLibValue(all)) << "equaliser bypass still off";
    EXPECT_FALSE(has(callsOf(qpx3host::ComponentHandler::Call::kPerform), ParamID(all)))
        << "one section's bypass alone is no edit of the all-bypass";
    // The second section completes the pair, so the all-bypass now goes on and is reported as an
    // edit.
    controller->setParamNormalized(ParamID(eq), 1.0);
    EXPECT_EQ(1.f, storage->GetYLibValue(all));
    performs = callsOf(qpx3host::ComponentHandler::Call::kPerform);
    EXPECT_TRUE(has(performs, ParamID(all)));
}

TEST_F(DeviceLinkTest, GesturesLinkAndCloseTwoSecondsAfterTheLastBegin)
{
    makePair();
    const long all = indexOf(kM7Q_BypassDeviceId), comp = indexOf(FxCompBypass), eq = indexOf(FxEqBypass);
    handler->clearCalls();
    // The clock reads 1000 here. The linked section bypasses have to open along with the
    // all-bypass, since their values would move with it.
    controller->BeginEditMain(ParamID(all));
    auto begins = callsOf(qpx3host::ComponentHandler::Call::kBegin);
    EXPECT_TRUE(has(begins, ParamID(all)));
    EXPECT_TRUE(has(begins, ParamID(comp)));
    EXPECT_TRUE(has(begins, ParamID(eq)));

    controller->BeginEditSub(ParamID(indexOf(FxCompDrive)));
    controller->now += 1500;
    controller->BeginEditSub(ParamID(indexOf(FxCompRatio)));
    // The clock is now 3500. The main edits from 1000 are 2500 old and close. The sub edits share
    // the time of their latest begin, 2500, so drive stays open too although it began at 1000.
    controller->now += 1000;
    controller->CheckEditTimeouts();
    EXPECT_TRUE(controller->GetMainEdits().empty()) << "main edits 2.5 s old";
    EXPECT_EQ(2u, controller->GetSubEdits().size()) << "last sub begin 1 s ago";
    // 4501 - 2500 = 2001, just past the two seconds, so both sub edits close together.
    controller->now += 1001;
    controller->CheckEditTimeouts();
    EXPECT_TRUE(controller->GetSubEdits().empty());
    // Equal counts mean that no gesture is left open at the host.
    EXPECT_EQ(callsOf(qpx3host::ComponentHandler::Call::kBegin).size(),
              callsOf(qpx3host::ComponentHandler::Call::kEnd).size());
}

TEST_F(DeviceLinkTest, DeviceChangesReachTheHostOnTheMainThreadInOrder)
{
    makePair();
    processor->SetMemAPI(memory.memory, 0, false);
    const long drive = indexOf(FxCompDrive);
    const uint32_t current = uint32_t(processor->GetStorage()->GetYLibValue(drive));
    // The memory has taken the last of the three by the time they are
    // delivered, as it has when it reports them.
    ASSERT_EQ(S_OK, memory.memory->SetPrm(FxCompDrive, 0, current + 5, 0, 0, false));
    handler->clearCalls();
    // Called from a second thread, as a device receiver would do; MemUpdate may only queue the
    // change there.
    std::thread receive([&] {
        controller->MemUpdate(FxCompDrive, 0, current, nullptr);      // the value it holds
        controller->MemUpdate(FxCompDrive, 0, current + 3, nullptr);
        controller->MemUpdate(FxCompDrive, 0, current + 5, nullptr);
    });
    // Joined before the check, so all three updates have been handed over and an empty call list
    // really means that nothing was sent early.
    receive.join();
    EXPECT_TRUE(handler->calls().empty()) << "nothing before the main thread delivers";
    controller->DeliverMemUpdates();
    const auto performs = callsOf(qpx3host::ComponentHandler::Call::kPerform);
    ASSERT_FALSE(performs.empty());
    EXPECT_EQ(ParamID(drive), performs.back().id);
    // The last edit must carry the last value: had current + 3 been delivered after current + 5,
    // this would fail.
    EXPECT_NEAR(processor->GetStorage()->YLibToNormalized(drive, float(current + 5)), performs.back().value, 1e-6);
}

TEST_F(DeviceLinkTest, PublishesOnlyDeviceMappedParametersAndMeters)
{
    makePair();
    const YM7QParameterStorage* storage = processor->GetStorage();
    int32 mapped = 0;
    // Parameters without a device id exist in the storage but are left out of the count expected
    // from the controller.
    for (size_t k = 0; k < storage->indexInfoCount(); ++k)
        mapped += storage->indexInfoList()[k].id != kM7Q_NoDeviceId ? 1 : 0;
    EXPECT_EQ(mapped + int32(storage->ConstGetMeterParameterList().size()), controller->getParameterCount());
    ParamID id = 0;
    EXPECT_EQ(resultFalse, controller->getMidiControllerAssignment(0, 0, 7, id)) << "the strip takes no MIDI";
    // Starts at 0 so that the 1 found below must have been written by the call.
    float gain = 0;
    EXPECT_EQ(0, controller->getReturnGain(gain));
    EXPECT_EQ(1.f, gain);
    EXPECT_EQ(4, controller->hostReadyForSetPortConnections());
}

} // namespace
