// A parameter's round trip through the whole stack: SetPrm in the staged
// library, over the staged bulk plug-in into the simulated device's memory,
// and back to the library as the answer to a parameter request. The send
// thread (200 ms, woken by each command) and the output thread (20 ms)
// bound it; the counters give that bound next to the measured time.
//
// Run from the build tree: bench/sim_roundtrip_bench (it starts its own
// simulator from the stage).
#include "DeviceSession.h"
#include "ItemIds.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace devsim;
using Clock = std::chrono::steady_clock;

constexpr double kSendPeriodMs = 200;
constexpr double kOutputPeriodMs = 20;

// Waits for a value of one parameter to be told.
class ValueWatch : public IMemObserver {
public:
    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Update(uint16_t, uint16_t, uint32_t value, const uint16_t*) override
    {
        std::lock_guard<std::mutex> g(m_);
        last_ = value;
        cv_.notify_all();
        return S_OK;
    }
    bool waitFor(uint32_t value)
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, std::chrono::seconds(5), [&] { return last_ == value; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    uint32_t last_ = 0xFFFFFFFF;
};

void BM_SetPrmToDeviceAndBack(benchmark::State& state)
{
    DevSimProcess dev;
    if (!dev.running()) {
        state.SkipWithError("the simulator does not start");
        return;
    }
    StagedMemory lib;
    if (!lib.ok() || lib.memory->OpenPort() != S_OK) {
        state.SkipWithError("the staged library cannot open the simulator's port");
        return;
    }
    ValueWatch watch;
    lib.memory->RegisterObserver(MasterMixBus1Level, 0, &watch);
    uint32_t v = 0;
    double worst = 0;
    for (auto _ : state) {
        v = (v + 7) % 100 + 10;
        const uint32_t local = 127 - v;  // never v: the answer must change it back
        const IModelService::PRM_INFO request{MasterMixBus1Level, 0, 0, 0};
        const auto t0 = Clock::now();
        lib.memory->SetPrm(MasterMixBus1Level, 0, v, 0, 0, true);
        lib.memory->SetPrm(MasterMixBus1Level, 0, local, 0, 0, false);
        lib.service->SendCommand(IModelService::XJ_REQUEST_PRM, &request, sizeof request);
        if (!watch.waitFor(v)) {
            state.SkipWithError("no answer within 5 s");
            break;
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        worst = std::max(worst, s * 1000);
        state.SetIterationTime(s);
    }
    lib.memory->UnregisterObserver(MasterMixBus1Level, 0, &watch);
    state.counters["worst_ms"] = worst;
    state.counters["bound_ms"] = kSendPeriodMs + kOutputPeriodMs;
    state.counters["send_period_ms"] = kSendPeriodMs;
    state.counters["output_period_ms"] = kOutputPeriodMs;
}
BENCHMARK(BM_SetPrmToDeviceAndBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
