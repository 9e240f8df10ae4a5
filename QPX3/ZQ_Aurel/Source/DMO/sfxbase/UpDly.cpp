#include "UpDly.h"

namespace {

struct Band {
    uint32_t above; // the band holds rates above this
    uint32_t k100;
    uint32_t k10;
};

// Highest band first; rates above 88200 use the 96 kHz constants.
const Band kBands[] = {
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

// Unsigned 32-bit products, as on the DSP: a 16-bit n never overflows them.
uint32_t CUpDly::up_CalDly100(uint32_t fs, uint32_t n)
{
    return (n * K100(fs)) >> 16;
}

uint32_t CUpDly::up_CalDly10(uint32_t fs, uint32_t n)
{
    return (n * K10(fs)) >> 12;
}
