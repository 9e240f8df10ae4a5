// Time conversion by sample-rate band: table times (10 us or 0.1 ms units)
// to sample counts with the band's fixed-point constant. Pure functions.
#pragma once

#include <cstdint>

class CUpDly {
public:
    // n units of 10 us: (n * k100) >> 16.
    static uint32_t up_CalDly100(uint32_t fs, uint32_t n);
    // n units of 0.1 ms: (n * k10) >> 12.
    static uint32_t up_CalDly10(uint32_t fs, uint32_t n);
    // The band constants of a rate.
    static uint32_t K100(uint32_t fs);
    static uint32_t K10(uint32_t fs);
};
