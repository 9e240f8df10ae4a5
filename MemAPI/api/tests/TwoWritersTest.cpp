// Two threads writing at once: one stands in for the GUI (client writes
// with send, reads, texts, observers coming and going), the other for the
// receive thread (device changes without send). Made for ThreadSanitizer;
// every build runs it. Whatever the interleaving, each observer's last
// notification is the value the memory ends with.
#include "DeviceLink.h"
#include "MemAPIFixture.h"
#include "SetPrmMessage.h"

#include "ItemTable.h"

#include <cstdlib>
#include <thread>

namespace {

constexpr int kRounds = 1500;
constexpr uint16_t kChannels = 8;

struct Watched {
    uint16_t id;
    uint16_t ch;
    MemObserverRecorder* recorder;
};

// Registers a recorder on the send levels 16 and 17 of channels 0-7; each
// reads its value back from inside Update.
std::vector<Watched> watchLevels(IZQMemAPI* memory, std::deque<MemObserverRecorder>& recorders)
{
    std::vector<Watched> watched;
    for (uint16_t id : {ChSendMixBus1Level, ChSendMixBus2Level})
        for (uint16_t ch = 0; ch < kChannels; ++ch) {
            recorders.emplace_back();
            MemObserverRecorder* r = &recorders.back();
            r->onUpdate = [memory](uint16_t i, uint16_t c, uint32_t) {
                uint32_t v = 0;
                memory->GetPrm(i, c, &v, 0);
            };
            memory->RegisterObserver(id, ch, r);
            watched.push_back({id, ch, r});
        }
    return watched;
}

void expectLastNotificationsMatch(IZQMemAPI* memory, const std::vector<Watched>& watched)
{
    for (const Watched& w : watched) {
        uint32_t v = 0;
        ASSERT_EQ(S_OK, memory->GetPrm(w.id, w.ch, &v, 0));
        const auto calls = w.recorder->calls();
        if (calls.empty())
            EXPECT_EQ(103u, v) << "id " << w.id << " ch " << w.ch;
        else
            EXPECT_EQ(v, calls.back().value) << "id " << w.id << " ch " << w.ch;
    }
}

// The GUI's side: writes with send, reads, texts, a passing observer.
void guiWrites(IZQMemAPI* memory)
{
    MemObserverRecorder passing;
    for (int i = 0; i < kRounds; ++i) {
        const uint16_t ch = static_cast<uint16_t>(i % kChannels);
        memory->SetPrm(ChSendMixBus1Level, ch, static_cast<uint32_t>(i % 128), 0, 0, true);
        uint32_t v = 0;
        memory->GetPrm(ChSendMixBus2Level, ch, &v, 0);
        uint16_t* text = nullptr;
        if (memory->GetStringFromValue(ChSendMixBus2Level, ch, v, &text) == S_OK)
            std::free(text);
        if (i % 16 == 0) {
            memory->RegisterObserver(ChSendMixBus1Level, ch, &passing);
            memory->SetPrmAllBus(ChSendMixBus1Level, static_cast<uint16_t>(kChannels + ch), 50 + i % 7, true);
            memory->UnregisterObserver(ChSendMixBus1Level, ch, &passing);
        }
        memory->IsDirty();
    }
}

TEST(TwoWriters, ClientAndDeviceWritesKeepObserversInStep)
{
    auto log = std::make_shared<LinkLog>();
    IZQMemAPI* memory = makeRecordedMemory(log);
    ASSERT_EQ(S_OK, memory->Create());
    std::deque<MemObserverRecorder> recorders;
    const std::vector<Watched> watched = watchLevels(memory, recorders);

    std::thread gui([&] { guiWrites(memory); });
    std::thread receive([&] {
        for (int i = 0; i < kRounds; ++i) {
            const uint16_t ch = static_cast<uint16_t>((i * 3) % kChannels);
            memory->SetPrm(ChSendMixBus2Level, ch, static_cast<uint32_t>((i * 7) % 128), 0, 0, false);
            // Pairing copies one channel onto the other under the same lock.
            if (i % 50 == 0)
                memory->SetPrm(ChPairOnf, 2, static_cast<uint32_t>((i / 50) % 2), 0, 0, false);
            if (i % 200 == 0)
                memory->SetPrm(SysDigitalMode, 0, static_cast<uint32_t>((i / 200) % 2), 0, 0, false);
        }
    });
    gui.join();
    receive.join();

    expectLastNotificationsMatch(memory, watched);
    EXPECT_GE(log->commands().size(), static_cast<size_t>(kRounds));
    EXPECT_EQ(0u, memory->Release());
    for (const MemObserverRecorder& r : recorders)
        EXPECT_EQ(1, r.refs());
}

class TwoWritersOnTheWire : public DeviceLinkFixture {};

TEST_F(TwoWritersOnTheWire, TheLibrarysReceiveThreadAndAClientWriteAtOnce)
{
    std::deque<MemObserverRecorder> recorders;
    const std::vector<Watched> watched = watchLevels(memory, recorders);
    ASSERT_EQ(S_OK, memory->OpenPort());

    std::thread gui([&] { guiWrites(memory); });
    // The device: its changes arrive on the library's receive thread.
    for (int i = 0; i < kRounds / 3; ++i) {
        const uint16_t ch = static_cast<uint16_t>((i * 3) % kChannels);
        driver.deliver(0, setPrmMessage(ChSendMixBus2Level, ch, static_cast<uint32_t>(i % 128)));
    }
    driver.deliver(0, setPrmMessage(ChSendFxBusLevel, 7, 99));
    gui.join();
    ASSERT_TRUE(eventually([&] {
        uint32_t v = 0;
        return memory->GetPrm(ChSendFxBusLevel, 7, &v, 0) == S_OK && v == 99;
    }));
    expectLastNotificationsMatch(memory, watched);
    for (const Watched& w : watched)
        memory->UnregisterObserver(w.id, w.ch, w.recorder);
}

}  // namespace
