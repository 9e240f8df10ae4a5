// Messages encoded and decoded per second, and the time a queued parameter
// setting takes to reach the port.
#include "BulkDump.h"
#include "CmdSendThread.h"
#include "FakeUsbBulk.h"
#include "MidiReceiveThread.h"
#include "NullMemAPI.h"
#include "SysExCodec.h"
#include "SysExTranslator.h"
#include "ZQ640Device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<unsigned char>;

void BM_EncodeSetPrm(benchmark::State& state)
{
    Bytes msg;
    uint32_t v = 0;
    for (auto _ : state) {
        // The value counts from 0 to 127 and starts again, since 128 masked with 7F gives 0, so
        // neighbouring iterations encode different settings.
        IModelService::PRM_INFO info{16, 3, v++ & 0x7F, 0};
        SysEx::encodeSetPrm(info, msg);
        benchmark::DoNotOptimize(msg.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeSetPrm);

void BM_DecodeSetPrm(benchmark::State& state)
{
    auto* memory = new NullMemAPI;
    {
        // The inner scope destroys the translator before this function releases the memory it was
        // given.
        SysExTranslator t(memory, nullptr, nullptr);
        Bytes msg;
        SysEx::encodeSetPrm(IModelService::PRM_INFO{16, 3, 90, 0}, msg);
        for (auto _ : state)
            benchmark::DoNotOptimize(t.read(msg.data(), static_cast<int>(msg.size())));
    }
    memory->Release();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeSetPrm);

// A meter frame of 64 values, as the device sends every 50 ms.
void BM_DecodeMeterBlock(benchmark::State& state)
{
    NullMeterObserver meters;
    SysExTranslator t(nullptr, &meters, nullptr);
    // Seven head bytes, 64 groups of three and the closing F7 make 200 bytes. The counter in each
    // group stops at 63, so it stays below 80, as SysEx data bytes must.
    Bytes msg = {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x02, 0x02};
    for (int i = 0; i < 64; ++i)
        msg.insert(msg.end(), {0x01, static_cast<unsigned char>(i), 0x10});
    msg.push_back(0xF7);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.read(msg.data(), static_cast<int>(msg.size())));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeMeterBlock);

Bytes sceneImage(size_t n)
{
    Bytes scene(n);
    // An odd factor steps through all 256 byte values before repeating: 0, 131, 6 (262 - 256) and
    // so on. Half of them have the top bit set, which gives the 7-bit packing real bits to carry.
    for (size_t i = 0; i < n; ++i)
        scene[i] = static_cast<unsigned char>(i * 131);
    return scene;
}

void BM_EncodeSceneDump(benchmark::State& state)
{
    Bytes scene = sceneImage(static_cast<size_t>(state.range(0)));
    Bytes msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(SysEx::encodeBulkDump(scene.data(), static_cast<int>(scene.size()), 1, msg));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Packing turns each started group of 7 bytes into 8: 1024 bytes make 147 groups and 1176 packed
// bytes, 14000 make 2000 groups and 16000. Both stay under the 2047 groups a dump can carry.
BENCHMARK(BM_EncodeSceneDump)->Arg(1024)->Arg(14000);

void BM_DecodeSceneDump(benchmark::State& state)
{
    auto* memory = new NullMemAPI;
    {
        SysExTranslator t(memory, nullptr, nullptr);
        Bytes scene = sceneImage(static_cast<size_t>(state.range(0)));
        Bytes msg;
        SysEx::encodeBulkDump(scene.data(), static_cast<int>(scene.size()), 1, msg);
        for (auto _ : state)
            benchmark::DoNotOptimize(t.read(msg.data(), static_cast<int>(msg.size())));
    }
    memory->Release();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeSceneDump)->Arg(1024)->Arg(14000);

// The cutter on the driver's thread: one delivery of 32 meter messages.
void BM_ReceiveCutter(benchmark::State& state)
{
    // Declared before the receive thread that reports to it, so it is destroyed after it.
    NullMeterObserver meters;
    MidiReceiveThread t(nullptr, &meters, nullptr);
    Bytes delivery;
    for (int i = 0; i < 32; ++i)
        delivery.insert(delivery.end(), {0xF0, 0x7D, 0x10, 0x06, 0x40, 0x02, 0x02, 0x00, 0x01, 0x02, 0xF7});
    for (auto _ : state) {
        t.enqueue(delivery.data(), static_cast<int>(delivery.size()));
        // The wait for the receive thread is not timed; it keeps deliveries from piling up in the
        // queue.
        state.PauseTiming();
        while (!t.isQueueEmpty())
            std::this_thread::yield();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_ReceiveCutter);

// From enqueue of a parameter setting to its bytes in the port's write.
void BM_SetPrmToPort(benchmark::State& state)
{
    FakeUsbDriver driver;
    driver.addDevice(ZQ640Device::kUsbVendorId, ZQ640Device::kUsbProductId);
    IUsbBulkDev* device = nullptr;
    IUsbBulkPort* port = nullptr;
    driver.bulk()->OpenDevice(0, &device);
    device->OpenPort(0, &port);
    {
        CmdSendThread t(port);
        size_t n = 0;
        uint32_t v = 0;
        for (auto _ : state) {
            IModelService::PRM_INFO info{16, 3, v++ & 0x7F, 0};
            t.enqueue(IModelService::XJ_SET_PRM, &info, 0, false);
            // n counts the writes since the last clear. Waiting for the nth before the next
            // enqueue also keeps a setting from being merged with one still queued, so each is
            // measured by its own write.
            driver.waitForWrites(0, ++n);
            state.PauseTiming();
            // Drops the recorded writes after 4097 of them, so that a long run does not pile them
            // up.
            if (n > 4096) {
                driver.flush();
                driver.clearWrites(0);
                n = 0;
            }
            state.ResumeTiming();
        }
        driver.flush();
    }
    port->Release();
    device->Release();
}
// Wall time, because the write happens on the send thread: the CPU time of this thread would leave
// out its waiting.
BENCHMARK(BM_SetPrmToPort)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
