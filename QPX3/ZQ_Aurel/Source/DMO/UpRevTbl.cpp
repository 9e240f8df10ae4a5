// How the per-type tables are derived.
//
// The machine decays through two recirculating paths per side: the tank
// comb (tank write -> tap 6 -> damping low-pass f6/f7 -> feedback f148/f163)
// and the late loop (all-pass apf6 whose delayed value runs through the
// nested apf7/apf8, apf9 and the late filters). A path of loop length L
// seconds and loop gain k decays by 60 dB in T = 3 L / -log10(k).
//
// Room Size. Every length of a type is a row-0 length times 1.035^RS, so
// each step lengthens all loops by 3.5 % and, with loop gains that depend on
// Reverb Time only, the decay follows the displayed reverb time, which
// scales by 3.5 % per step around the type's reference size (hall 30, room
// 19, plate 15). Hall row 0 of the all-pass lengths is the device's; room
// and plate rows are shorter (smaller spaces) with prime-ish, mutually
// detuned lengths. Memory: at 96 kHz every line stays inside its region
// up to Room Size 31.
//
// Reverb Time. For the row time T (ReverbTimeTable) and the loop lengths at
// the reference size:
//  - tank comb: feedback -32768 min(fmax, 10^(-3 Lc / (s T))), Lc the
//    tap-6 length, s 0.95: the comb decays at the row's rate as far as it
//    can, so that the tail is one straight slope and T20 and T30 agree (a
//    comb that dies sooner than the late loop bends the decay upwards).
//    Hall: fmax 0.75 (the comb reaches about 4 s) and s 0.5 in the first
//    row, which gives the device's -16 at 0.3 s and -24576 at 30 s. That
//    comb hardly recirculates at 0.3 s, so there the tank taps fall off at
//    0.3 of the row time and the late loop carries the decay. Room
//    and plate: fmax 0.985: no shelf sits in the comb's loop, so it carries
//    the long times that the smaller late loops cannot reach stably.
//  - late loop: k = min(kmax, 10^(-3 Lm / (c T))), Lm the summed lengths of
//    apf6..apf9 (their mean group delay); apf6 = AP(-16384 k, 16384 k), an
//    exact all-pass of gain k. kmax: hall 0.95, room and plate 0.86. The
//    Low Ratio shelf sits inside the loop: the calculator lowers k where the
//    shelf's gain would take the loop past kLateLoopLimit (CFxSReverb), so
//    with the largest shelf the hall (+2 dB) reads about 0.77 and room and
//    plate (+1 dB) 0.86; with a flat shelf the hall's loop reaches 30 s. c (up_tRevCalib, per rate band and row) calibrates the
//    broadband Schroeder decay of the whole machine so that the mean of
//    T20 and T30 is T: it covers what the comb leaves over, the damping
//    low-pass at 20 kHz (which takes more of the band at 96 and 192 kHz)
//    and the spread of the nested sections. It is found by bisection on
//    impulse responses (tools/AurelCalibrate.cpp) at the reference size
//    with neutral ratios. Where the gain limit caps the late loop, c above
//    3 stretches the comb's time by c / 3 instead: the damping low-pass
//    inside it shortens the broadband decay at 96 and 192 kHz.
//    The hall's comb stays at the device's 0.75 in its long rows and dies
//    sooner than the late loop there; its nested sections weaken from
//    0.45 at 10 s to 0.15 at 20 s, so that the late loop decays at one rate
//    and the tail stays straight.
//  - tank taps: alternating signs, amplitude 0.3 weighted by the target
//    envelope 10^(-3 t / T) at the tap's delay t, so the tank's output
//    follows the decay from its first tap on.
//  - apf3 (early all-pass): (-7327, 16384, 13107, 7327) is the exact
//    all-pass of gain sqrt(0.2) for the fixed words 16384 and 13107.
//  - apf7 .. apf9: diffusion all-passes of gains 0.6, -0.5, 0.55 (hall:
//    0.45 of these), exact (v = -g) so they never add gain, each reduced
//    where its own ringing would outlast the row time: |k| <= 10^(-3 L /
//    (c T)) for its length L. A nested all-pass of gain g delays some
//    frequencies (1 + g) / (1 - g) times its length and others as much
//    less, so a loop around strong ones decays at many rates at once; the
//    hall's long loop keeps them weak to decay at one.
//
// Decay. Row 0 of the hall is the device's. Along Decay 0..63 the first
// early tap moves later (hall up to 60 ms, room 25 ms, plate 8 ms), its
// gain falls to 45 % and the later taps rise up to 2.2 times: a higher
// Decay means a softer attack and a later energy peak.
#include "UpRevTbl.h"

#include <algorithm>
#include <cmath>

const float ReverbTimeTable[kRevTimeRows] = {
    0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f,
    2.1f, 2.2f, 2.3f, 2.4f, 2.5f, 2.6f, 2.7f, 2.8f, 2.9f, 3.0f, 3.1f, 3.2f, 3.3f, 3.4f, 3.5f, 3.6f, 3.7f, 3.8f,
    3.9f, 4.0f, 4.1f, 4.2f, 4.3f, 4.4f, 4.5f, 4.6f, 4.7f, 4.8f, 4.9f, 5.0f, 5.5f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f,
    8.5f, 9.0f, 9.5f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f, 20.0f, 25.0f, 30.0f};

// High Ratio 0..10: damping low-pass frequency index (34 = 1 kHz, 60 = 20 kHz).
const uint8_t up_tHd2[kRevHighRatioRows] = {0, 34, 37, 39, 41, 43, 44, 45, 46, 54, 60};
const uint8_t up_tHd_plate[kRevHighRatioRows] = {0, 46, 50, 53, 56, 57, 58, 59, 59, 60, 60};

namespace {

struct Design {
    int reference;          // reference Room Size
    uint16_t apfd0[18];     // all-pass lengths at Room Size 0 (10 us)
    uint16_t earlyL0[4];    // early taps at Room Size 0
    uint16_t earlyR0[4];
    double combL;           // tank tap-6 length at the reference size (s)
    double combRatioR;      // right tank length / left
    int16_t shap0[10];      // Decay 0 row
    int16_t offsetSpan;     // first-tap move over Decay 0..63 (10 us)
    double kmax;            // late-loop gain limit
    double combMax;         // tank feedback limit
    double diffusion;       // scale of the nested late all-passes
    double longDiffusion;   // that scale from kLongRows on
};

// Tank comb time / row time.
const double kCombShare = 0.95;
// Rows over which the nested late all-passes go from diffusion to
// longDiffusion.
const double kLongRowsFrom = 10.0, kLongRows = 20.0;
// The tank taps' fall in the hall's first row, times the row time.
const double kHallFirstRowTaps = 0.3;
// Calibration beyond this lengthens the comb: the late loop is at its gain
// limit there.
const double kLateCalibMax = 3.0;

// Tank tap positions as fractions of the loop (tap 6 = 1.0); taps 7..12
// feed the other side's mix, tap 13 (hall) the tank all-pass.
const double kTapFraction[13] = {0.11, 0.23, 0.31, 0.47, 0.62, 1.0, 0.17, 0.38, 0.55, 0.71, 0.86, 0.93, 1.27};

const Design kDesign[kRevTypeCount] = {
    // Hall: long, sparse, late first reflections.
    {30,
     {100, 168, 0, 295, 517, 5456, 7272, 5152, 907, 91, 143, 0, 268, 517, 6365, 7272, 5454, 1816},
     {2800, 900, 1500, 2200},
     {3300, 1100, 1300, 2600},
     0.16557,
     1.07,
     {-3980, 21298, 5898, 3276, 4915, -5941, 20643, 6553, 3276, 4915},
     6000,
     0.95,
     0.75,
     0.45,
     0.15},
    // Room: short lines, dense early reflections close together.
    {19,
     {80, 140, 200, 190, 390, 2900, 3700, 2600, 620, 73, 121, 227, 173, 420, 3300, 3500, 2450, 710},
     {700, 450, 600, 800},
     {820, 380, 700, 650},
     0.09,
     1.09,
     {-600, 18000, 9000, 7000, 5000, -900, 17500, 9500, 6500, 5200},
     2500,
     0.86,
     0.985,
     1.0,
     1.0},
    // Plate: no distinct reflections, fast dense build-up.
    {15,
     {60, 110, 170, 150, 450, 3400, 4100, 2900, 800, 55, 97, 183, 137, 470, 3600, 3900, 3100, 900},
     {150, 250, 400, 650},
     {170, 230, 450, 600},
     0.08,
     1.11,
     {0, 16000, 12000, 9000, 7000, 0, 15500, 12500, 8500, 7200},
     800,
     0.86,
     0.985,
     1.0,
     1.0},
};

int16_t sat16(double x)
{
    x = std::floor(x + 0.5);
    return int16_t(std::max(-32768.0, std::min(32767.0, x)));
}

uint16_t len(double units)
{
    return uint16_t(std::min(65535.0, std::floor(units + 0.5)));
}

double scale(int rs)
{
    return std::pow(1.035, rs);
}

} // namespace

void CUpRevTbl::Build(int type, const float* calib, UpRevTypeTables& t)
{
    const Design& d = kDesign[type == kRevTypeRoom ? 1 : type == kRevTypePlate ? 2 : 0];
    t = UpRevTypeTables{};
    const double combUnits = d.combL * 100000.0 / scale(d.reference); // tap 6 at Room Size 0
    for (int rs = 0; rs < kRevRoomSizeRows; ++rs) {
        const double s = scale(rs);
        for (int k = 0; k < kRevApfdCount; ++k)
            t.apfd[rs][k] = len(d.apfd0[k] * s);
        for (int k = 0; k < 4; ++k) {
            t.combdl[rs][k] = len(d.earlyL0[k] * s);
            t.combdr[rs][k] = len(d.earlyR0[k] * s);
        }
        for (int k = 0; k < 13; ++k) {
            t.combdl[rs][4 + k] = len(combUnits * kTapFraction[k] * s);
            t.combdr[rs][4 + k] = len(combUnits * d.combRatioR * kTapFraction[k] * s);
        }
    }

    for (int dc = 0; dc < kRevDecayRows; ++dc) {
        const double x = dc / 63.0;
        for (int side = 0; side < 2; ++side) {
            const int16_t* r0 = d.shap0 + 5 * side;
            int16_t* r = t.shap[dc] + 5 * side;
            r[0] = sat16(r0[0] + x * d.offsetSpan);
            r[1] = sat16(r0[1] * (1.0 - 0.55 * x));
            for (int k = 2; k < 5; ++k)
                r[k] = sat16(std::min(0.9 * 32768.0, r0[k] * (1.0 + 1.2 * x)));
        }
    }

    const UpRevTypeTables& ref = t;
    const int R = d.reference;
    // Loop lengths at the reference size, seconds.
    const double lc = ref.combdl[R][9] / 100000.0;
    double lateL = 0, lateR = 0;
    for (int k = 5; k < 9; ++k)
        lateL += ref.apfd[R][k] / 100000.0;
    for (int k = 14; k < 18; ++k)
        lateR += ref.apfd[R][k] / 100000.0;
    for (int rt = 0; rt < kRevTimeRows; ++rt) {
        const double T = ReverbTimeTable[rt];
        const double cal = calib ? std::min(calib[rt], float(kLateCalibMax)) : 1.0;
        const double combStretch = calib ? std::max(1.0, calib[rt] / kLateCalibMax) : 1.0;
        int16_t* c = t.combc[rt];
        int16_t* p = t.apfc[rt];
        const double tapT = type == kRevTypeHall && rt == 0 ? kHallFirstRowTaps * T : T;
        c[0] = c[13] = 11469; // early signal 0.35
        for (int k = 0; k < 12; ++k) {
            const double sign = (k & 1) ? -1.0 : 1.0;
            const double tl = ref.combdl[R][4 + k] / 100000.0;
            const double tr = ref.combdr[R][4 + k] / 100000.0;
            c[1 + k] = sat16(sign * 9830.0 * std::pow(10.0, -3.0 * tl / tapT));
            c[14 + k] = sat16(-sign * 9830.0 * std::pow(10.0, -3.0 * tr / tapT));
        }
        c[26] = sat16(9830.0 * std::pow(10.0, -3.0 * ref.combdl[R][16] / 100000.0 / tapT));
        c[27] = sat16(-9830.0 * std::pow(10.0, -3.0 * ref.combdr[R][16] / 100000.0 / tapT));

        p[0] = -7327, p[1] = 7327;
        p[10] = -7327, p[11] = 7327;
        const double kL = std::min(d.kmax, std::pow(10.0, -3.0 * lateL / (cal * T)));
        const double kR = std::min(d.kmax, std::pow(10.0, -3.0 * lateR / (cal * T)));
        const int16_t g6l = sat16(-16384.0 * kL), g6r = sat16(-16384.0 * kR);
        p[2] = g6l, p[3] = int16_t(-g6l);
        p[12] = g6r, p[13] = int16_t(-g6r);
        // Nested sections: their own ringing never outlasts the row time.
        const double toLong = std::max(0.0, std::min(1.0, (T - kLongRowsFrom) / (kLongRows - kLongRowsFrom)));
        const double diffusionScale = d.diffusion + (d.longDiffusion - d.diffusion) * toLong;
        const double diffusion[3] = {0.6, -0.5, 0.55};
        for (int k = 0; k < 3; ++k) {
            const double ll = ref.apfd[R][6 + k] / 100000.0, lr = ref.apfd[R][15 + k] / 100000.0;
            const double mag = diffusionScale * std::fabs(diffusion[k]);
            const double sign = diffusion[k] < 0 ? -1.0 : 1.0;
            const int16_t gl = sat16(sign * 16384.0 * std::min(mag, std::pow(10.0, -3.0 * ll / (cal * T))));
            const int16_t gr = sat16(-sign * 16384.0 * std::min(mag, std::pow(10.0, -3.0 * lr / (cal * T))));
            p[4 + 2 * k] = gl, p[5 + 2 * k] = int16_t(-gl);
            p[14 + 2 * k] = gr, p[15 + 2 * k] = int16_t(-gr);
        }
        // The hall's first row keeps the device's comb.
        const double combT = type == kRevTypeHall && rt == 0 ? 0.5 * T : kCombShare * combStretch * T;
        const double fb = std::min(d.combMax, std::pow(10.0, -3.0 * lc / combT));
        p[20] = p[21] = sat16(-32768.0 * fb);
    }
}

namespace {

struct AllTables {
    UpRevTypeTables t[kRevTypeCount][kRevRateBands];
    AllTables()
    {
        for (int i = 0; i < kRevTypeCount; ++i)
            for (int b = 0; b < kRevRateBands; ++b)
                CUpRevTbl::Build(i, up_tRevCalib[i][b], t[i][b]);
    }
};

} // namespace

const uint32_t kRevRateBandRate[kRevRateBands] = {44100, 48000, 96000, 192000};

int CUpRevTbl::RateBand(uint32_t fs)
{
    // Nearest on a log scale: the geometric means of neighbouring rates.
    return fs <= 46000 ? 0 : fs <= 67882 ? 1 : fs <= 135764 ? 2 : 3;
}

const UpRevTypeTables& CUpRevTbl::Get(int type, uint32_t fs)
{
    static const AllTables all;
    return all.t[type == kRevTypeRoom ? 1 : type == kRevTypePlate ? 2 : 0][RateBand(fs)];
}

int CUpRevTbl::ReferenceRoomSize(int type)
{
    return kDesign[type == kRevTypeRoom ? 1 : type == kRevTypePlate ? 2 : 0].reference;
}
