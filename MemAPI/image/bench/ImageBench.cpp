// Data images written and read per second, for the three images the
// library makes and takes (scenes to the device and scene files).
#include "CsmdApi.h"
#include "CsmdFile.h"
#include "FileItemList.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Store {
    std::vector<uint8_t> image = std::vector<uint8_t>(smd_GetMixerSize());
    CsmdApi api{smd_GetMixerAdr(), image.data(), static_cast<uint32_t>(image.size()), 0};
    CsmdFile file{api.GetCore()};
};

const T_FILE_ITEM* listOf(int64_t which) {
    switch (which) {
    case 0:
        return fileItemMemoryTbl_CurrentScene;
    case 1:
        return fileItemMemoryTbl_AllData;
    default:
        return morphfileItemMemoryTbl;
    }
}

const char* nameOf(int64_t which) {
    return which == 0 ? kDataNameCurrentScene : which == 1 ? kDataNameAll : kDataNameMorphingTable;
}

std::vector<uint8_t> makeImage(Store& s, int64_t which) {
    uint32_t size = 0;
    s.file.GetCnvFileDataSize(&size, 10100, listOf(which), 0xFFFF);
    std::vector<uint8_t> out(size, 0);
    s.file.GetCnvFileData(out.data(), size, nameOf(which), 0, 10100, listOf(which), 0xFFFF);
    return out;
}

// Size, zero-filled buffer and image, as GetSceneData makes one.
void BM_WriteImage(benchmark::State& state) {
    Store s;
    for (auto _ : state) {
        std::vector<uint8_t> image = makeImage(s, state.range(0));
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(nameOf(state.range(0)));
}
BENCHMARK(BM_WriteImage)->Arg(0)->Arg(1)->Arg(2);

// Recall into a memory that already holds the same values: the directory
// walk and every value compared, nothing changed.
void BM_ReadImageUnchanged(benchmark::State& state) {
    Store s;
    const std::vector<uint8_t> image = makeImage(s, state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.file.RecallFileData(image.data(), static_cast<uint32_t>(image.size()),
                                                       nameOf(state.range(0)), SMD_MODE_ALL, 0xFFFF, 0));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
    state.SetLabel(nameOf(state.range(0)));
}
BENCHMARK(BM_ReadImageUnchanged)->Arg(0)->Arg(1)->Arg(2);

// Recall a scene that differs from the memory in every send level, so that
// values are stored and marked.
void BM_ReadSceneChanged(benchmark::State& state) {
    Store a;
    Store b;
    for (uint16_t ch = 0; ch < 28; ++ch) {
        uint32_t v = 60;
        a.api.SetItemData(1, SMD_MODE_ALL, 0, &v, 16, ch);
    }
    const std::vector<uint8_t> one = makeImage(a, 0);
    const std::vector<uint8_t> other = makeImage(b, 0);
    bool flip = false;
    for (auto _ : state) {
        const std::vector<uint8_t>& image = flip ? other : one;
        flip = !flip;
        benchmark::DoNotOptimize(b.file.RecallFileData(image.data(), static_cast<uint32_t>(image.size()),
                                                       kDataNameCurrentScene, SMD_MODE_ALL, 0xFFFF, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadSceneChanged);

}  // namespace
