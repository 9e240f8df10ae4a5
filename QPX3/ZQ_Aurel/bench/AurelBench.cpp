// 60 s of 48 kHz stereo noise through each reverb type (the core, as the
// host drives it), side by side with sox's reverb on the same file; the
// allocations made inside processing are counted; the time per block is
// followed while a tail decays to the noise floor (denormals would show
// as a late slowdown).
#include "AurelParams.h"
#include "CSReverb.h"
#include "tools/AurelMeasure.h"
#include "Source/DMO/UpRevTbl.h"
#include "framework/dsp/bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t kRate = 48000;
const long kSeconds = 60;
const long kBlock = 512;

struct Source {
    std::vector<float> left, right;
    std::string wav;
};

void put(FILE* f, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((v >> (8 * i)) & 0xFF), f);
}

// 60 s of noise at -6 dBFS, also as a 16-bit WAV file for sox.
const Source& source()
{
    static Source s = [] {
        Source r;
        const size_t n = size_t(kRate) * kSeconds;
        r.left.resize(n);
        r.right.resize(n);
        uint32_t seed = 99;
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            r.left[i] = 0.5f * float(int32_t(seed)) / 2147483648.0f;
            seed = seed * 1664525u + 1013904223u;
            r.right[i] = 0.5f * float(int32_t(seed)) / 2147483648.0f;
        }
        char path[] = "/tmp/aurel_bench_XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
            r.wav = std::string(path) + ".wav";
            std::rename(path, r.wav.c_str());
            static std::string removeAtExit;
            removeAtExit = r.wav;
            std::atexit([] { std::remove(removeAtExit.c_str()); });
            if (FILE* f = std::fopen(r.wav.c_str(), "wb")) {
                const uint32_t bytes = uint32_t(n * 4);
                std::fwrite("RIFF", 1, 4, f);
                put(f, 36 + bytes, 4);
                std::fwrite("WAVEfmt ", 1, 8, f);
                put(f, 16, 4), put(f, 1, 2), put(f, 2, 2), put(f, kRate, 4), put(f, kRate * 4, 4), put(f, 4, 2),
                    put(f, 16, 2);
                std::fwrite("data", 1, 4, f);
                put(f, bytes, 4);
                for (size_t i = 0; i < n; ++i) {
                    put(f, uint32_t(int32_t(std::lrint(r.left[i] * 32767.0f))) & 0xFFFF, 2);
                    put(f, uint32_t(int32_t(std::lrint(r.right[i] * 32767.0f))) & 0xFFFF, 2);
                }
                std::fclose(f);
            }
        }
        return r;
    }();
    return s;
}

// Seconds sox needs for its reverb over the same file (negative: no sox).
double soxSeconds()
{
    static const double seconds = [] {
        const Source& s = source();
        if (s.wav.empty())
            return -1.0;
        const std::string out = s.wav + ".sox.wav";
        const std::string cmd = "sox '" + s.wav + "' '" + out + "' reverb 50 50 100 2>/dev/null";
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        std::remove(out.c_str());
        return rc == 0 ? std::chrono::duration<double>(t1 - t0).count() : -1.0;
    }();
    return seconds;
}

void BM_AurelSixtySeconds(benchmark::State& state)
{
    const int type = int(state.range(0));
    const Source& s = source();
    const double sox = soxSeconds();
    const AurelBuild& build = AurelBuildOf(type);
    CSReverb core(nullptr, build.reverbType);
    core.setBlockSize(kBlock);
    core.setSampleRate(kRate);
    for (long i = 0; i < kAurel_NumParams; ++i)
        core.setParameter(i, ProgramDefault[build.firstProgram].values[i]);
    std::vector<float> outL(kBlock), outR(kBlock);
    float* outs[2] = {outL.data(), outR.data()};
    long allocs = 0;
    double seconds = 0;
    for (auto _ : state) {
        const long before = gNewCalls.load();
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t pos = 0; pos + kBlock <= s.left.size(); pos += kBlock) {
            float* ins[2] = {const_cast<float*>(s.left.data() + pos), const_cast<float*>(s.right.data() + pos)};
            core.ProcessBlock(ins, outs, kBlock, 2, 2);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        allocs += gNewCalls.load() - before;
        benchmark::DoNotOptimize(outL.data());
    }
    state.counters["ms_per_audio_s"] = 1000.0 * seconds / kSeconds;
    state.counters["x_realtime"] = kSeconds / seconds;
    state.counters["allocs"] = double(allocs);
    state.counters["sox_s"] = sox;
    state.counters["aurel_vs_sox"] = sox > 0 ? sox / seconds : 0.0;
    state.SetLabel(build.name);
}
BENCHMARK(BM_AurelSixtySeconds)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SoxReverbSixtySeconds(benchmark::State& state)
{
    source();
    double sox = 0;
    for (auto _ : state)
        sox = soxSeconds();
    state.counters["ms_per_audio_s"] = sox > 0 ? 1000.0 * sox / kSeconds : 0.0;
    state.counters["x_realtime"] = sox > 0 ? kSeconds / sox : 0.0;
}
BENCHMARK(BM_SoxReverbSixtySeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

// Time per block over a 60 s tail after one impulse: t0 (first second),
// t10, t30, t59 in microseconds per block.
void BM_AurelTailBlockTime(benchmark::State& state)
{
    const int type = int(state.range(0));
    const AurelBuild& build = AurelBuildOf(type);
    double at[4] = {};
    for (auto _ : state) {
        CSReverb core(nullptr, build.reverbType);
        core.setBlockSize(kBlock);
        core.setSampleRate(kRate);
        for (long i = 0; i < kAurel_NumParams; ++i)
            core.setParameter(i, ProgramDefault[build.firstProgram].values[i]);
        std::vector<float> inL(kBlock, 0.0f), inR(kBlock, 0.0f), outL(kBlock), outR(kBlock);
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        inL[0] = inR[0] = 1.0f;
        const long perSecond = kRate / kBlock;
        const long marks[4] = {0, 10, 30, 59};
        for (long sec = 0; sec < 60; ++sec) {
            const auto t0 = std::chrono::steady_clock::now();
            for (long b = 0; b < perSecond; ++b) {
                core.ProcessBlock(ins, outs, kBlock, 2, 2);
                inL[0] = inR[0] = 0.0f;
            }
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            for (int m = 0; m < 4; ++m)
                if (marks[m] == sec)
                    at[m] = us / double(perSecond);
        }
        benchmark::DoNotOptimize(outL.data());
    }
    state.counters["us_block_t0"] = at[0];
    state.counters["us_block_t10"] = at[1];
    state.counters["us_block_t30"] = at[2];
    state.counters["us_block_t59"] = at[3];
    state.SetLabel(build.name);
}
BENCHMARK(BM_AurelTailBlockTime)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reverb time the user reads against the one measured: every Reverb
// Time row of a type at a rate, T20 and T30 from the Schroeder decay of the
// impulse response (neutral filters and ratios, reference Room Size). The
// worst deviations and the number of rows outside +-5 % are the counters;
// AUREL_GRID_ROWS=1 in the environment prints every row.
void BM_AurelReverbTimeGrid(benchmark::State& state)
{
    const int type = int(state.range(0));
    const uint32_t fs = uint32_t(state.range(1));
    const bool rows = std::getenv("AUREL_GRID_ROWS") != nullptr;
    double worst20 = 0, worst30 = 0;
    int outside = 0;
    for (auto _ : state) {
        for (int row = 0; row < kRevTimeRows; ++row) {
            const double shown = ReverbTimeTable[row];
            const auto ir = AurelImpulseResponse(AurelNeutralSetting(type, row), fs, AurelResponseSeconds(shown));
            const double d20 = AurelSchroederRT(ir, fs, -25.0) / shown - 1.0;
            const double d30 = AurelSchroederRT(ir, fs, -35.0) / shown - 1.0;
            if (std::fabs(d20) > std::fabs(worst20))
                worst20 = d20;
            if (std::fabs(d30) > std::fabs(worst30))
                worst30 = d30;
            outside += std::fabs(d20) > 0.05 || std::fabs(d30) > 0.05;
            if (rows)
                std::printf("type %d %u Hz row %2d %5.1f s: T20 %+6.1f %% T30 %+6.1f %%\n", type, fs, row, shown,
                            100 * d20, 100 * d30);
        }
    }
    state.counters["t20_worst_pct"] = 100 * worst20;
    state.counters["t30_worst_pct"] = 100 * worst30;
    state.counters["rows_outside_5pct"] = outside;
    state.SetLabel(std::string(AurelBuildOf(type).name) + " at " + std::to_string(fs) + " Hz");
}
BENCHMARK(BM_AurelReverbTimeGrid)
    ->ArgsProduct({{0, 1, 2}, {44100, 48000, 96000, 192000}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
