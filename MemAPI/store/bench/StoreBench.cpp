// Cost of one SetItemData, plain and with each kind of relation rule.
#include "CsmdApi.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Store {
    std::unique_ptr<uint8_t[]> image{new uint8_t[smd_GetMixerSize()]};
    CsmdApi api{smd_GetMixerAdr(), image.get(), smd_GetMixerSize(), 0};

    int32_t set(uint16_t item, uint16_t ch, uint32_t value, uint16_t flags = SMD_FLAG_CLIP)
    {
        return api.SetItemData(flags, SMD_MODE_ALL, 0, &value, item, ch);
    }
    // Keep the accumulators and marks from piling up, as the interface's
    // collection after every write does.
    void drain()
    {
        uint32_t blocks = 0;
        api.GetDetailFlg(SMD_TASK_IF, &blocks);
    }
};

// One write that alternates between two values, so that every write changes
// the memory and runs its rule.
struct Toggle {
    uint16_t item;
    uint16_t channel;
    uint32_t a;
    uint32_t b;
    uint16_t linkStrip;  // strip whose stereo link is switched on first, or 0xFFFF
};

void BM_SetItemData(benchmark::State& state, Toggle t)
{
    Store s;
    if (t.linkStrip != 0xFFFF)
        s.set(FxStereoLinkOnf, t.linkStrip, 1);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.set(t.item, t.channel, flip ? t.a : t.b));
        flip = !flip;
    }
    s.drain();
    state.SetItemsProcessed(state.iterations());
}

constexpr uint16_t kNoLink = 0xFFFF;
BENCHMARK_CAPTURE(BM_SetItemData, NoRule, Toggle{MasterMixBus1Level, 0, 10, 20, kNoLink});
// S/PDIF pair with fader link on: the partner is written too.
BENCHMARK_CAPTURE(BM_SetItemData, ChannelLink, Toggle{ChSendMixBus1Level, 16, 10, 20, kNoLink});
BENCHMARK_CAPTURE(BM_SetItemData, SoloRule, Toggle{ChSendMixBus1SoloOnf, 3, 0, 1, kNoLink});
BENCHMARK_CAPTURE(BM_SetItemData, FaderLinkRule, Toggle{ChFaderLinkOnf, 16, 0, 1, kNoLink});
BENCHMARK_CAPTURE(BM_SetItemData, MorphRule, Toggle{FxMorphValue, 2, 7, 113, kNoLink});
BENCHMARK_CAPTURE(BM_SetItemData, MorphRuleLinked, Toggle{FxMorphValue, 2, 7, 113, 2});
BENCHMARK_CAPTURE(BM_SetItemData, RevTypeRule, Toggle{FxRevType, 0, 0, 2, kNoLink});
BENCHMARK_CAPTURE(BM_SetItemData, DigitalModeRule, Toggle{SysDigitalMode, 0, 0, 1, kNoLink});
BENCHMARK_CAPTURE(BM_SetItemData, AllMorphPoints, Toggle{MorphCompRatio, SMD_ALL_CH, 10, 20, kNoLink});

// Pairing with strips assigned: the pair rule moves strip data both ways.
void BM_SetItemData_PairRuleWithStrips(benchmark::State& state)
{
    Store s;
    for (uint16_t ch : {0, 1, 4, 5, 6})
        s.api.SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, ch, SMD_FX_INSERT_PRE);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.set(ChPairOnf, 0, flip ? 0 : 1));
        flip = !flip;
    }
    s.drain();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetItemData_PairRuleWithStrips);

void BM_StripAssignAndRemove(benchmark::State& state)
{
    Store s;
    for (uint16_t ch : {0, 1, 2})
        s.api.SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, ch, SMD_FX_INSERT_PRE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.api.SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 3, SMD_FX_INSERT_POST));
        benchmark::DoNotOptimize(s.api.ResetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 3));
    }
    s.drain();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_StripAssignAndRemove);

}  // namespace
