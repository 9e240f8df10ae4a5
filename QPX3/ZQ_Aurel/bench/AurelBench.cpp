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
#include <memory>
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

// 16-bit stereo WAV of the first frames of left and right.
void writeWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right, size_t n)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    const uint32_t bytes = uint32_t(n * 4);
    std::fwrite("RIFF", 1, 4, f);
    put(f, 36 + bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put(f, 16, 4), put(f, 1, 2), put(f, 2, 2), put(f, kRate, 4), put(f, kRate * 4, 4), put(f, 4, 2), put(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    put(f, bytes, 4);
    for (size_t i = 0; i < n; ++i) {
        put(f, uint32_t(int32_t(std::lrint(left[i] * 32767.0f))) & 0xFFFF, 2);
        put(f, uint32_t(int32_t(std::lrint(right[i] * 32767.0f))) & 0xFFFF, 2);
    }
    std::fclose(f);
}

// n frames of noise at -6 dBFS (no file).
Source noise(size_t n)
{
    Source r;
    r.left.resize(n);
    r.right.resize(n);
    uint32_t seed = 99;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        r.left[i] = 0.5f * float(int32_t(seed)) / 2147483648.0f;
        seed = seed * 1664525u + 1013904223u;
        r.right[i] = 0.5f * float(int32_t(seed)) / 2147483648.0f;
    }
    return r;
}

// A core of the type with its first program, as the host sets it up.
std::unique_ptr<CSReverb> makeCore(int type)
{
    const AurelBuild& build = AurelBuildOf(type);
    auto core = std::make_unique<CSReverb>(nullptr, build.reverbType);
    core->setBlockSize(kBlock);
    core->setSampleRate(kRate);
    for (long i = 0; i < kAurel_NumParams; ++i)
        core->setParameter(i, ProgramDefault[build.firstProgram].values[i]);
    return core;
}

// The whole source through the core in host blocks.
void processAll(CSReverb& core, const Source& s, std::vector<float>& outL, std::vector<float>& outR)
{
    float* outs[2] = {outL.data(), outR.data()};
    for (size_t pos = 0; pos + kBlock <= s.left.size(); pos += kBlock) {
        float* ins[2] = {const_cast<float*>(s.left.data() + pos), const_cast<float*>(s.right.data() + pos)};
        core.ProcessBlock(ins, outs, kBlock, 2, 2);
    }
}

// 60 s of noise at -6 dBFS, also as a 16-bit WAV file for sox.
const Source& source()
{
    static Source s = [] {
        Source r = noise(size_t(kRate) * kSeconds);
        const size_t n = r.left.size();
        char path[] = "/tmp/aurel_bench_XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
            r.wav = std::string(path) + ".wav";
            std::rename(path, r.wav.c_str());
            static std::string removeAtExit;
            removeAtExit = r.wav;
            std::atexit([] { std::remove(removeAtExit.c_str()); });
            writeWav(r.wav, r.left, r.right, n);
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
    auto core = makeCore(type);
    std::vector<float> outL(kBlock), outR(kBlock);
    long allocs = 0;
    double seconds = 0;
    for (auto _ : state) {
        const long before = gNewCalls.load();
        const auto t0 = std::chrono::steady_clock::now();
        processAll(*core, s, outL, outR);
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

// Instructions, which do not depend on the machine's load: callgrind counts
// those of CSReverb::ProcessBlock over kCountSeconds of the noise (this
// program again, in the mode below), and those of the whole sox process with
// the reverb and without any effect (the difference is the reverb's own).
const long kCountSeconds = 5;

// AUREL_BENCH_COUNT=<type>: only the processing counted above, then exit.
[[maybe_unused]] const bool gCountOnly = [] {
    const char* type = std::getenv("AUREL_BENCH_COUNT");
    if (!type)
        return false;
    const Source s = noise(size_t(kRate) * kCountSeconds);
    auto core = makeCore(std::atoi(type));
    std::vector<float> outL(kBlock), outR(kBlock);
    processAll(*core, s, outL, outR);
    std::_Exit(0);
}();

// Instructions callgrind collects for a command (negative: none).
double collected(const std::string& command, const std::string& environment = "")
{
    const std::string cmd = environment + " valgrind --tool=callgrind --callgrind-out-file=/dev/null " + command + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    double count = -1;
    char line[512];
    while (std::fgets(line, sizeof line, p))
        if (const char* c = std::strstr(line, "Collected :"))
            count = std::strtod(c + 11, nullptr);
    return pclose(p) == 0 ? count : -1;
}

struct SoxCounts {
    double withReverb = -1, plain = -1;
};

const SoxCounts& soxInstructions()
{
    static const SoxCounts counts = [] {
        SoxCounts c;
        const Source& s = source();
        if (s.wav.empty())
            return c;
        const std::string wav = s.wav + ".count.wav", out = s.wav + ".count.out.wav";
        writeWav(wav, s.left, s.right, size_t(kRate) * kCountSeconds);
        c.withReverb = collected("sox '" + wav + "' '" + out + "' reverb 50 50 100");
        c.plain = collected("sox '" + wav + "' '" + out + "'");
        std::remove(wav.c_str());
        std::remove(out.c_str());
        return c;
    }();
    return counts;
}

void BM_AurelInstructionsAgainstSox(benchmark::State& state)
{
    const int type = int(state.range(0));
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = length > 0 ? std::string(path, size_t(length)) : std::string();
    double aurel = -1;
    for (auto _ : state)
        aurel = collected("--toggle-collect='CSReverb::ProcessBlock*' '" + self + "'",
                          "AUREL_BENCH_COUNT=" + std::to_string(type));
    const SoxCounts& sox = soxInstructions();
    if (aurel <= 0 || sox.withReverb <= 0) {
        state.SkipWithError("valgrind or sox missing");
        return;
    }
    const double perSecond = 1e-6 / kCountSeconds;
    state.counters["aurel_Minstr_per_s"] = aurel * perSecond;
    state.counters["sox_Minstr_per_s"] = sox.withReverb * perSecond;
    state.counters["sox_reverb_only_Minstr_per_s"] = (sox.withReverb - sox.plain) * perSecond;
    state.counters["sox_vs_aurel"] = sox.withReverb / aurel;
    state.counters["sox_reverb_only_vs_aurel"] = (sox.withReverb - sox.plain) / aurel;
    state.SetLabel(AurelBuildOf(type).name);
}
BENCHMARK(BM_AurelInstructionsAgainstSox)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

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
