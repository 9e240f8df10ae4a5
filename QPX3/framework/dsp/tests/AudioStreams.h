// Planar float streams for the effects' audio-path tests: noise, the samples
// a host may hand over that are not finite, and the check that an effect
// hit by one is back to a fresh instance's sound a block later.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

namespace dsptest {

struct Stream {
    Stream(long channels, long frames) : ch(size_t(channels), std::vector<float>(size_t(frames), 0.0f)) {}
    float* at(long c, long pos) { return ch[size_t(c)].data() + pos; }
    long frames() const { return long(ch[0].size()); }
    std::vector<std::vector<float>> ch;
};

inline Stream noise(long channels, long frames, float amplitude, uint32_t seed)
{
    Stream s(channels, frames);
    for (long i = 0; i < frames; ++i)
        for (auto& c : s.ch) {
            seed = seed * 1664525u + 1013904223u;
            c[size_t(i)] = amplitude * float(int32_t(seed)) / 2147483648.0f;
        }
    return s;
}

// Samples of any planar stream (a `ch` of float vectors) that are not exactly 0.
template <class AnyStream>
long nonZeroSamples(const AnyStream& s)
{
    long n = 0;
    for (const auto& c : s.ch)
        for (float y : c)
            n += y != 0.0f;
    return n;
}

struct BadSample {
    const char* name;
    float value;
};

inline const BadSample kBadSamples[] = {
    {"NaN", std::numeric_limits<float>::quiet_NaN()},
    {"Inf", std::numeric_limits<float>::infinity()},
    {"MinusInf", -std::numeric_limits<float>::infinity()},
};

inline void PrintTo(const BadSample& b, std::ostream* os)
{
    *os << b.name;
}

// What became of a stream with one bad sample, against the same stream
// silenced up to the end of the bad sample's block.
struct Recovery {
    long nonFinite = 0;      // output samples that are not finite, anywhere
    double worstAfter = 0;   // largest difference from the next block on
    double levelAfter = 0;   // largest fresh output from the next block on
};

// run(stream, hit) processes a stream in place in blocks of `block` frames,
// on the instance that gets the bad sample (hit) or on a fresh one.
template <class Run>
Recovery recovery(const Stream& input, long channel, long badAt, float bad, long block, Run run)
{
    const long clean = (badAt / block + 1) * block;
    Stream a = input;
    a.ch[size_t(channel)][size_t(badAt)] = bad;
    run(a, true);
    Stream b = input;
    for (auto& c : b.ch)
        std::fill(c.begin(), c.begin() + clean, 0.0f);
    run(b, false);

    Recovery r;
    for (size_t c = 0; c < a.ch.size(); ++c) {
        for (float y : a.ch[c])
            r.nonFinite += !std::isfinite(y);
        for (long i = clean; i < a.frames(); ++i) {
            r.worstAfter = std::max(r.worstAfter, double(std::fabs(a.ch[c][size_t(i)] - b.ch[c][size_t(i)])));
            r.levelAfter = std::max(r.levelAfter, double(std::fabs(b.ch[c][size_t(i)])));
        }
    }
    return r;
}

} // namespace dsptest
