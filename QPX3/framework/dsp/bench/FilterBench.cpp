// An order-8 Butterworth cascade on 48 kHz stereo, against a direct-form
// reference loop written plainly; allocations inside processing counted.
#include "framework/dsp/filter.h"
#include "framework/dsp/bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Both benchmarks process blocks of this size for two channels, so their samples/s figures compare
// directly.
const int kFrames = 512;

// A congruential generator with a fixed seed, so every call returns the same samples and both
// benchmarks filter identical input.
std::vector<float> Noise()
{
    std::vector<float> v(kFrames);
    unsigned s = 1;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        // The shift leaves 23 bits, 0 to 2^23 - 1; subtracting 2^22 centres them and the division
        // gives [-1, 1). Each such integer fits a float exactly.
        x = float(int(s >> 9) - (1 << 22)) / float(1 << 22);
    }
    return v;
}

void BM_FilterCascadeOrder8Stereo(benchmark::State& state)
{
    FILTER left, right;
    left.setCoefLPF(8, 5000.0, 48000.0);
    right.setCoefLPF(8, 5000.0, 48000.0);
    std::vector<float> in = Noise(), outL(kFrames), outR(kFrames);
    // Read after the filters and buffers are set up, so their allocations stay out of the
    // difference.
    const long before = gNewCalls.load();
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            outL[i] = float(left.cal(double(in[i])));
            outR[i] = float(right.cal(double(in[i])));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
    }
    // The total for the whole timed loop, not per iteration.
    state.counters["allocations"] = double(gNewCalls.load() - before);
    state.counters["samples/s"] = benchmark::Counter(double(state.iterations()) * kFrames * 2,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterCascadeOrder8Stereo);

// The same four biquads per channel, direct form I, written plainly.
void BM_DirectFormReference(benchmark::State& state)
{
    FILTER design;
    design.setCoefLPF(8, 5000.0, 48000.0);
    // Order 8 is four biquads of five coefficients with no first-order section, so getCoef writes
    // exactly 20 values.
    double c[20];
    design.getCoef(c);
    // Per channel and biquad: x1, x2, y1, y2, the same layout as in FILTER.
    double s[2][4][4] = {};
    std::vector<float> in = Noise(), outL(kFrames), outR(kFrames);
    float* outs[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        for (int ch = 0; ch < 2; ++ch) {
            for (int i = 0; i < kFrames; ++i) {
                double x = in[i];
                for (int k = 0; k < 4; ++k) {
                    const double* b = c + 5 * k;
                    double* z = s[ch][k];
                    const double y = b[0] * x + b[1] * z[0] + b[2] * z[1] + b[3] * z[2] + b[4] * z[3];
                    // The older slot is filled first; the other order would lose the previous
                    // input.
                    z[1] = z[0];
                    z[0] = x;
                    z[3] = z[2];
                    z[2] = y;
                    x = y;
                }
                outs[ch][i] = float(x);
            }
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
    }
    state.counters["samples/s"] = benchmark::Counter(double(state.iterations()) * kFrames * 2,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectFormReference);

} // namespace
