#include "MeterSignal.h"

#include <algorithm>
#include <cmath>

namespace devsim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnitsPerDb = 102.4;
// A moving signal swings 10 dB below its peak.
constexpr double kSwingDb = 10.0;

}  // namespace

MeterSignal::MeterSignal()
{
    // Inputs between -18 and -6 dB, so that a fresh device shows life.
    for (int p = 0; p < kPairs; ++p) {
        const double db = -6.0 - (p % 7) * 2.0;
        signals_[p] = {static_cast<uint32_t>(kZeroDb + db * kUnitsPerDb), false};
    }
}

bool MeterSignal::set(int pair, uint32_t peak, bool steady)
{
    if (pair < 0 || pair >= kPairs)
        return false;
    signals_[pair] = {std::min(peak, kMaxLevel), steady};
    return true;
}

void MeterSignal::setAll(uint32_t peak, bool steady)
{
    for (int p = 0; p < kPairs; ++p)
        set(p, peak, steady);
}

std::vector<uint32_t> MeterSignal::frame(int64_t ms) const
{
    std::vector<uint32_t> words(kWords);
    for (int p = 0; p < kPairs; ++p) {
        const Signal& s = signals_[p];
        uint32_t level = s.peak;
        if (!s.steady) {
            // Each pair at a period of its own, 0.7 to 2.4 s.
            const double period = 700.0 + 37.0 * p;
            const double phase = 2.0 * kPi * static_cast<double>(ms % 100000) / period + p;
            const double dip = (0.5 + 0.5 * std::sin(phase)) * kSwingDb * kUnitsPerDb;
            level = dip >= s.peak ? 0 : static_cast<uint32_t>(s.peak - dip);
        }
        words[static_cast<size_t>(2 * p)] = level;
        words[static_cast<size_t>(2 * p + 1)] = s.peak;
    }
    return words;
}

}  // namespace devsim
