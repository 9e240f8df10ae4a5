// Time conversion by sample-rate band: table times (10 us or 0.1 ms units)
// to sample counts with the band's fixed-point constant. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>

// Three delay lengths in samples.
struct UP_SET_TDELAY {
    uint32_t dly[3];
};

// Note lengths in 24ths of a quarter note (a quarter is 24), supplied by
// the caller.
struct UP_NOTE_TABLE {
    const uint16_t* len;
    size_t count;
};

class CUpDly {
public:
    // n units of 10 us: (n * k100) >> 16.
    static uint32_t up_CalDly100(uint32_t fs, uint32_t n);
    // n units of 0.1 ms: (n * k10) >> 12.
    static uint32_t up_CalDly10(uint32_t fs, uint32_t n);
    // The band constants of a rate.
    static uint32_t K100(uint32_t fs);
    static uint32_t K10(uint32_t fs);
    // Tempo-synced lengths. base = 600000 / tempo * note / 24 in 0.1 ms
    // (note from the table, the last one beyond its end); offsets
    // o = value * 10 - 640; D10 of base + o1 + o2, base + o2 - o1 and
    // base + o2, 1 where a sum is not positive. While any length reaches the
    // limit the base is halved and the lengths taken again in 10 us units
    // (D100 of ten times each sum); a base of 0 stops there. Tempo 0 or an
    // empty table gives 1, 1, 1.
    static void up_SetTempoDelay(uint32_t fs, uint16_t tempo, uint32_t limit, uint16_t note, uint8_t offset1,
                                 uint8_t offset2, const UP_NOTE_TABLE& notes, UP_SET_TDELAY* out);
};
