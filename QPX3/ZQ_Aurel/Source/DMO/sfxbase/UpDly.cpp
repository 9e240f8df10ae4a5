#include "UpDly.h"

#include <algorithm>

namespace {

struct Band {
    uint32_t above; // the band holds rates above this
    uint32_t k100;
    uint32_t k10;
};

// Highest band first. The constants are fs * 2^16 / 100000 and
// fs * 2^12 / 10000, cut to integers, of the band's nominal rate; the two
// top bands keep times in seconds at 176.4 and 192 kHz.
const Band kBands[] = {
    {176400, 125829, 78643}, {96000, 115605, 72253},
    {88200, 62914, 39321}, {64000, 57802, 36126}, {50000, 41943, 26214}, {48000, 32768, 20480},
    {44100, 31457, 19660}, {32000, 28901, 18063}, {25000, 20971, 13107}, {22050, 16384, 10240},
    {11025, 14450, 9031},  {0, 7225, 4515},
};

const Band& band(uint32_t fs)
{
    for (const Band& b : kBands)
        if (fs > b.above)
            return b;
    return kBands[sizeof(kBands) / sizeof(kBands[0]) - 1];
}

} // namespace

uint32_t CUpDly::K100(uint32_t fs)
{
    return band(fs).k100;
}

uint32_t CUpDly::K10(uint32_t fs)
{
    return band(fs).k10;
}

// 64-bit products: above 96 kHz a 16-bit n times the constant passes 2^32.
uint32_t CUpDly::up_CalDly100(uint32_t fs, uint32_t n)
{
    return uint32_t((uint64_t(n) * K100(fs)) >> 16);
}

uint32_t CUpDly::up_CalDly10(uint32_t fs, uint32_t n)
{
    return uint32_t((uint64_t(n) * K10(fs)) >> 12);
}

void CUpDly::up_SetTempoDelay(uint32_t fs, uint16_t tempo, uint32_t limit, uint16_t note, uint8_t offset1,
                              uint8_t offset2, const UP_NOTE_TABLE& notes, UP_SET_TDELAY* out)
{
    if (!out)
        return;
    out->dly[0] = out->dly[1] = out->dly[2] = 1;
    if (tempo == 0 || !notes.len || notes.count == 0)
        return;
    const uint32_t length = notes.len[std::min<size_t>(note, notes.count - 1)];
    int64_t base = int64_t(600000.0 / tempo * length / 24.0);
    const int64_t o1 = int64_t(offset1) * 10 - 640;
    const int64_t o2 = int64_t(offset2) * 10 - 640;
    // Sums in 0.1 ms; `tenUs` takes them in 10 us units.
    auto lengths = [&](bool tenUs) {
        const int64_t sums[3] = {base + o1 + o2, base + o2 - o1, base + o2};
        for (int k = 0; k < 3; ++k) {
            const uint32_t n = uint32_t(std::min<int64_t>(sums[k], 0xffffffffLL / 10));
            out->dly[k] = sums[k] <= 0 ? 1 : tenUs ? up_CalDly100(fs, 10 * n) : up_CalDly10(fs, n);
        }
    };
    auto tooLong = [&] { return out->dly[0] >= limit || out->dly[1] >= limit || out->dly[2] >= limit; };
    lengths(false);
    while (tooLong() && base > 0) {
        base /= 2;
        lengths(true);
    }
}
