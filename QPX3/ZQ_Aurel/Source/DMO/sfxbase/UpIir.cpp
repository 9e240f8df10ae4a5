/*
 * Designs first- and second-order filters from table indexes and turns them into register words.
 * set_IIRParam calls design() and packs the coefficients into coef by order; get_IIRCoef then
 * scales and rounds that array, so it needs an earlier set_IIRParam with the same order. The
 * up_Set methods run both steps, and up_SendIIR adds the transfer at the register file's rate.
 * Each such call replaces the coefficients held in the object.
 */
#include "UpIir.h"

#include "LogicalRegs.h"
#include "UpCmnTbl.h"
#include "UpGain.h"

#include <algorithm>
#include <cmath>

namespace {

// Coefficients of (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2). The a terms are added in the
// feedback, so their signs are opposite to the form with a plus in the denominator.
struct Full {
    float b0, b1, b2, a1, a2;
};

// First-order shelves (b0, b1, a1) at tangent K and linear gain G; the
// gain index decides boost or cut.
void lowShelf1(float K, float G, bool boost, float& b0, float& b1, float& a1)
{
    // Boost moves the zero and cut moves the pole, so the gain at zero frequency is K1 / K2 = G
    // both ways and 1 at the top. With K = 0.5 and G = 2 the result is b0 = 4/3, b1 = 0, a1 = 1/3,
    // and (4/3) / (2/3) = 2.
    const float K1 = boost ? K * G : K;
    const float K2 = boost ? K : K / G;
    const float n = 1.0f / (K2 + 1.0f);
    b0 = (K1 + 1.0f) * n;
    b1 = (K1 - 1.0f) * n;
    a1 = (1.0f - K2) * n;
}

void highShelf1(float K, float G, bool boost, float& b0, float& b1, float& a1)
{
    // Mirror of the low shelf: the gain is 1 at zero frequency and G at half the sample rate. The
    // cut branch works with 1 / G in the denominator, and at G = 1 both branches agree.
    if (boost) {
        b0 = (G + K) / (1.0f + K);
        b1 = (K - G) / (1.0f + K);
        a1 = (1.0f - K) / (1.0f + K);
    } else {
        const float V = 1.0f / G;
        b0 = (1.0f + K) / (V + K);
        b1 = (K - 1.0f) / (V + K);
        a1 = (V - K) / (V + K);
    }
}

// (b0 + b1 z^-1) / (1 - a1 z^-1), squared.
Full square(float b0, float b1, float a1)
{
    // Squaring the denominator gives 1 - 2 a1 z^-1 + a1^2 z^-2, hence the minus on the last term
    // under this sign convention.
    return {b0 * b0, 2.0f * b0 * b1, b1 * b1, 2.0f * a1, -a1 * a1};
}

// Computes the terms shared by the second-order types first, then fills in the chosen type. Fields
// a type doesn't set stay 0, so an unknown type yields all zeros.
Full design(uint32_t fs, int type, int16_t freqIndex, int16_t gainIndex, int16_t q)
{
    const float K = CUpCmnTbl::tanFcFs(freqIndex, fs);
    const float G = CUpGain::gain(gainIndex);
    // q counts tenths, so 7 means 0.7; a q of 0 sets C to 0 instead of dividing by it.
    const float Q = float(q) / 10.0f;
    const float C = Q != 0.0f ? K / Q : 0.0f;
    const float D = 1.0f / (1.0f + C + K * K);
    const float a1s = 2.0f * (1.0f - K * K) * D;
    const float a2s = -(1.0f - C + K * K) * D;
    Full f = {0, 0, 0, 0, 0};
    switch (type) {
    case kUpIirLpf1: {
        const float n = 1.0f / (K + 1.0f);
        f.b0 = f.b1 = G * K * n;
        f.a1 = (1.0f - K) * n;
        break;
    }
    case kUpIirHpf1: {
        const float n = 1.0f / (K + 1.0f);
        f.b0 = G * n;
        f.b1 = -G * n;
        f.a1 = (1.0f - K) * n;
        break;
    }
    case kUpIirLowShelf1:
        lowShelf1(K, G, gainIndex > 63, f.b0, f.b1, f.a1);
        break;
    case kUpIirHighShelf1:
        highShelf1(K, G, gainIndex >= 64, f.b0, f.b1, f.a1);
        break;
    case kUpIirLpf2:
        f.b0 = f.b2 = G * K * K * D;
        // The numerator sums to 4 G K^2 D and the denominator to 4 K^2 D, so the gain at zero
        // frequency is G.
        f.b1 = 2.0f * f.b0;
        f.a1 = a1s;
        f.a2 = a2s;
        break;
    case kUpIirHpf2:
        f.b0 = f.b2 = G * D;
        f.b1 = -2.0f * G * D;
        f.a1 = a1s;
        f.a2 = a2s;
        break;
    case kUpIirLowShelf2:
    case kUpIirHighShelf2: {
        // This table is read directly, without gain(), so the index has to be limited here.
        const int16_t i = std::max<int16_t>(kUpGainIndexMin, std::min<int16_t>(gainIndex, kUpGainIndexMax));
        const float half = up_tSqrtFil[i - kUpGainIndexMin];
        float b0, b1, a1;
        if (type == kUpIirLowShelf2)
            lowShelf1(K, half, gainIndex > 63, b0, b1, a1);
        else
            highShelf1(K, half, gainIndex >= 64, b0, b1, a1);
        // Two equal shelves in series multiply their gains, so a table value of 2 makes a shelf of
        // 4.
        f = square(b0, b1, a1);
        break;
    }
    case kUpIirBandPass:
        // The peak gain is 1; the gain index plays no part here or in the notch.
        f.b0 = C * D;
        f.b2 = -C * D;
        f.a1 = a1s;
        f.a2 = a2s;
        break;
    case kUpIirNotch:
        f.b0 = f.b2 = (1.0f + K * K) * D;
        f.b1 = (2.0f * K * K - 2.0f) * D;
        f.a1 = a1s;
        f.a2 = a2s;
        break;
    case kUpIirPeaking:
        // Boost multiplies the numerator's C by G and cut divides the denominator's C by G, so the
        // centre gain is G in both. The cut changes the denominator and therefore needs its own
        // normaliser Dp.
        if (gainIndex >= 64) {
            f.b0 = (1.0f + C * G + K * K) * D;
            f.b1 = (2.0f * K * K - 2.0f) * D;
            f.b2 = (1.0f - C * G + K * K) * D;
            f.a1 = -f.b1;
            f.a2 = -(1.0f - C + K * K) * D;
        } else {
            const float Dp = 1.0f / (1.0f + C / G + K * K);
            f.b0 = (1.0f + C + K * K) * Dp;
            f.b1 = (2.0f * K * K - 2.0f) * Dp;
            f.b2 = (1.0f - C + K * K) * Dp;
            f.a1 = -f.b1;
            f.a2 = -(1.0f - C / G + K * K) * Dp;
        }
        break;
    case kUpIirGain:
        f.b0 = G;
        break;
    default:
        break;
    }
    return f;
}

int16_t round16(double x, double& error)
{
    // Halves round away from zero: -2.5 becomes -3 with error -0.5. The error is taken after the
    // limit, so it includes any clipping.
    double r = x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
    r = std::max(-32768.0, std::min(32767.0, r));
    error = r - x;
    return int16_t(r);
}

// Rounds a group and moves the sum of its rounding errors back within
// +-0.5: the largest error down (the later one on ties) or the smallest up
// (the earlier one on ties).
void quantiseGroup(const float* f, int16_t* out, int n, double scale)
{
    double err[5];
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        out[i] = round16(double(f[i]) * scale, err[i]);
        sum += err[i];
    }
    if (n < 2)
        return;
    // The group's sum sets its value at zero frequency, which is why the total is corrected.
    // Scaled values 10.6 and 20.7 round to 11 and 21 with errors 0.4 and 0.3; the first drops to
    // 10, and the sum 31 is again close to 31.3.
    if (sum > 0.5) {
        int k = 0;
        for (int i = 1; i < n; ++i)
            if (err[i] >= err[k])
                k = i;
        // A word already at the limit is left alone, since another step would wrap.
        if (out[k] > -32768)
            --out[k];
    } else if (sum < -0.5) {
        int k = 0;
        for (int i = 1; i < n; ++i)
            if (err[i] < err[k])
                k = i;
        if (out[k] < 32767)
            ++out[k];
    }
}

// Numerator and denominator positions of an order's packing.
void groups(int order, int& nb, int& na)
{
    switch (order) {
    case kUpIirOrder1:
        nb = 2, na = 1;
        break;
    case kUpIirOrder2:
        nb = 3, na = 2;
        break;
    case kUpIirOrder3:
        nb = 2, na = 2;
        break;
    default:
        nb = 0, na = 0;
        break;
    }
}

} // namespace

// Must equal nb + na from groups() and match the packing in set_IIRParam; change the three
// together.
int up_IIRCount(int order)
{
    switch (order) {
    case kUpIirOrder1:
        return 3;
    case kUpIirOrder2:
        return 5;
    case kUpIirOrder3:
        return 4;
    default:
        return 0;
    }
}

void up_IIR_FtoI(const UP_SET_IIR_FCOEF* in, int order, int16_t shiftB, int16_t shiftA, UP_SET_IIR_COEF* out)
{
    if (!in || !out)
        return;
    // The groups may fill fewer words than the array holds: order 1 writes three and the rest must
    // read 0.
    for (int16_t& c : out->c)
        c = 0;
    int nb, na;
    groups(order, nb, na);
    // Shift 0 scales by 32768 and shift 1 by 16384, so a coefficient of 1.5 becomes 24576 with
    // shift 1 but would clip with shift 0. Shifts 0 to 4 keep the scale above zero.
    const double scaleB = double((16 >> shiftB) * 2048);
    const double scaleA = double((16 >> shiftA) * 2048);
    quantiseGroup(in->f, out->c, nb, scaleB);
    quantiseGroup(in->f + nb, out->c + nb, na, scaleA);
}

CUpIir::CUpIir() : coef{0, 0, 0, 0, 0} {}

void CUpIir::set_IIRParam(uint32_t fs, int order, int type, int16_t freqIndex, int16_t gainIndex, int16_t q)
{
    const Full f = design(fs, type, freqIndex, gainIndex, q);
    for (float& c : coef)
        c = 0;
    switch (order) {
    case kUpIirOrder1:
        coef[0] = f.b0, coef[1] = f.b1, coef[2] = f.a1;
        break;
    case kUpIirOrder2:
        coef[0] = f.b0, coef[1] = f.b1, coef[2] = f.b2, coef[3] = f.a1, coef[4] = f.a2;
        break;
    case kUpIirOrder3:
        // This packing leaves b1 out, so it fits designs where b1 is 0, such as the band pass.
        coef[0] = f.b0, coef[1] = f.b2, coef[2] = f.a1, coef[3] = f.a2;
        break;
    default:
        break;
    }
}

void CUpIir::get_IIRCoef(int order, int16_t shiftB, int16_t shiftA, UP_SET_IIR_COEF* out) const
{
    UP_SET_IIR_FCOEF in;
    for (int i = 0; i < 5; ++i)
        in.f[i] = coef[i];
    up_IIR_FtoI(&in, order, shiftB, shiftA, out);
}

void CUpIir::up_SetIIRD(uint32_t fs, int order, int16_t shiftB, int16_t shiftA, int type, int16_t freqIndex,
                        int16_t gainIndex, int16_t q, UP_SET_IIR_DCOEF* out)
{
    if (!out)
        return;
    set_IIRParam(fs, order, type, freqIndex, gainIndex, q);
    UP_SET_IIR_COEF words;
    get_IIRCoef(order, shiftB, shiftA, &words);
    for (int i = 0; i < 5; ++i) {
        out->c[i] = words.c[i];
        // The float keeps the unrounded, unscaled coefficient; the shifts affect the word alone.
        out->f[i] = coef[i];
    }
}

void CUpIir::up_SetIIR(uint32_t fs, int order, int16_t shiftB, int16_t shiftA, int type, int16_t freqIndex,
                       int16_t gainIndex, int16_t q, UP_SET_IIR_COEF* out)
{
    set_IIRParam(fs, order, type, freqIndex, gainIndex, q);
    get_IIRCoef(order, shiftB, shiftA, out);
}

void CUpIir::up_SendIIRD(CLogicalRegs* regs, const uint16_t* registers, int order, const UP_SET_IIR_DCOEF* coef)
{
    if (!regs || !coef)
        return;
    // An unknown order gives a count of 0, so no register is written.
    regs->up_SendDualCoef(uint16_t(up_IIRCount(order)), coef->c, coef->f, registers);
}

void CUpIir::up_SendIIR(CLogicalRegs* regs, const uint16_t* registers, int order, int16_t shiftB, int16_t shiftA,
                        int type, int16_t freqIndex, int16_t gainIndex, int16_t q)
{
    if (!regs)
        return;
    UP_SET_IIR_DCOEF d;
    up_SetIIRD(regs->GetSampleRate(), order, shiftB, shiftA, type, freqIndex, gainIndex, q, &d);
    up_SendIIRD(regs, registers, order, &d);
}
