// The reverb's per-type tables: delay rows by Room Size, early shaping rows
// by Decay, tank and all-pass coefficient rows by Reverb Time, and the
// damping-frequency rows by High Ratio. Built once (first use, thread-safe)
// from the design rules in UpRevTbl.cpp; read-only afterwards.
#pragma once

#include <cstdint>

enum {
    kRevTypeHall = 0,
    kRevTypeRoom = 1,
    kRevTypePlate = 2,
    kRevTypeCount = 3,

    kRevRoomSizeRows = 32,
    kRevDecayRows = 64,
    kRevTimeRows = 70,
    kRevHighRatioRows = 11,

    kRevApfdCount = 18,
    kRevCombdCountHall = 17,
    kRevCombdCount = 16,
    kRevShapCount = 10,
    kRevCombcCountHall = 28,
    kRevCombcCount = 26,
    kRevApfcCount = 22,

    // Rates the Reverb Time rows are calibrated at: 44.1, 48, 96, 192 kHz.
    kRevRateBands = 4,
};

extern const uint32_t kRevRateBandRate[kRevRateBands];

struct UpRevTypeTables {
    uint16_t apfd[kRevRoomSizeRows][kRevApfdCount];        // up_tApfd_*
    uint16_t combdl[kRevRoomSizeRows][kRevCombdCountHall]; // up_tCombdl_* (room, plate: 16 used)
    uint16_t combdr[kRevRoomSizeRows][kRevCombdCountHall]; // up_tCombdr_*
    int16_t shap[kRevDecayRows][kRevShapCount];            // up_tShap_*
    int16_t combc[kRevTimeRows][kRevCombcCountHall];       // up_tCombc_* (room, plate: 26 used)
    int16_t apfc[kRevTimeRows][kRevApfcCount];             // up_tApfc_*
};

// Reverb times of the Reverb Time rows in seconds: 0.3 .. 5.0 by 0.1,
// 5.5 .. 10 by 0.5, 11 .. 20 by 1, 25, 30.
extern const float ReverbTimeTable[kRevTimeRows];

// Late-loop calibration per type, rate band and Reverb Time row
// (UpRevCalib.cpp).
extern const float up_tRevCalib[kRevTypeCount][kRevRateBands][kRevTimeRows];

extern const uint8_t up_tHd2[kRevHighRatioRows];
extern const uint8_t up_tHd_plate[kRevHighRatioRows];

class CUpRevTbl {
public:
    // The tables of a reverb type (0 hall, 1 room, 2 plate; others read hall)
    // calibrated for the rate band of fs.
    static const UpRevTypeTables& Get(int type, uint32_t fs);
    // The calibrated rate nearest to fs (88.2 kHz reads 96, 176.4 reads 192).
    static int RateBand(uint32_t fs);
    // Reference Room Size of a type, at which the decay equals the time of
    // the Reverb Time row: hall 30, room 19, plate 15.
    static int ReferenceRoomSize(int type);
    // Builds a type's tables with one late-loop calibration factor per
    // Reverb Time row (null: 1.0).
    static void Build(int type, const float* calib, UpRevTypeTables& out);
    // Clamps a stored value to the last row of its table.
    static int Row(int value, int rows) { return value < 0 ? 0 : value >= rows ? rows - 1 : value; }
};
