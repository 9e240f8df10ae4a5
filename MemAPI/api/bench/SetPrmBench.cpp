// SetPrm calls per second with ten observers registered on the written
// value: the set path, change collection and ten notifications with texts.
#include "MemAPIImpl.h"

#include "ItemTable.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Counts its calls; copies nothing.
class CountingObserver : public IMemObserver {
public:
    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Update(uint16_t, uint16_t, uint32_t, const uint16_t* text) override
    {
        calls += text != nullptr;
        return S_OK;
    }
    int64_t calls = 0;
};

constexpr int kObservers = 10;

// changes: alternate two values so that every call changes the memory.
void run(benchmark::State& state, uint16_t id, uint16_t ch, bool changes)
{
    // No model service: what is measured is the memory and its observers.
    auto* memory = new MemAPI(nullptr, IID_IUnknown, false, ModelLinkMaker());
    if (memory->Create() != S_OK) {
        state.SkipWithError("Create failed");
        return;
    }
    CountingObserver observers[kObservers];
    for (CountingObserver& o : observers)
        memory->RegisterObserver(id, ch, &o);
    uint32_t value = 0;
    for (auto _ : state) {
        if (changes)
            value ^= 1;
        benchmark::DoNotOptimize(memory->SetPrm(id, ch, 90 + value, 0, 0, false));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["notifications/s"] =
        benchmark::Counter(static_cast<double>(observers[0].calls * kObservers), benchmark::Counter::kIsRate);
    for (CountingObserver& o : observers)
        memory->UnregisterObserver(id, ch, &o);
    memory->Release();
}

void BM_SetPrm_TenObservers_Changing(benchmark::State& state) { run(state, ChSendMixBus1Level, 3, true); }
void BM_SetPrm_TenObservers_Unchanged(benchmark::State& state) { run(state, ChSendMixBus1Level, 3, false); }
// A strip value: its block holds 22 items of 8 strips to look through.
void BM_SetPrm_TenObservers_StripValue(benchmark::State& state) { run(state, FxCompDrive, 2, true); }

BENCHMARK(BM_SetPrm_TenObservers_Changing);
BENCHMARK(BM_SetPrm_TenObservers_Unchanged);
BENCHMARK(BM_SetPrm_TenObservers_StripValue);

}  // namespace
