/*
 * Designs recursive filters and runs them one sample at a time as a cascade of biquads, followed
 * by one first-order section when the order is odd. Each design pre-warps its corner frequencies,
 * works out analog section terms, and maps them by the bilinear transform into five coefficients
 * per biquad: b0, b1, b2, a1, a2. The feedback terms are stored already negated, so the sample
 * loop adds them and the response functions subtract them. Every design first fixes the order,
 * which reallocates only when the order changes; delays otherwise survive a retune. The sample
 * loop then reads those coefficients and keeps x1, x2, y1, y2 per biquad.
 */
#include "framework/dsp/filter.h"

#include "framework/dsp/numeric.h"

#include <cmath>
#include <complex>
#include <cstring>

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
const double kSqrt2 = 1.4142135623730951;

// Analog frequency that the bilinear transform maps onto f. At f = fs / 4, such as 12 kHz at 48
// kHz, it is tan(pi / 4) = 1. f must stay below fs / 2, where the tangent runs to infinity.
double Prewarp(double f, double fs)
{
    return std::tan(kPi * f / fs);
}

// Linear gain of a dB value; -100 dB counts as 0.
double LinearOrZero(double db)
{
    // Only the exact value -100 becomes 0; -100.5 still goes through pow and gives about 9.4e-6.
    return db == -100.0 ? 0.0 : std::pow(10.0, db / 20.0);
}

// Denominator terms of two analog sections, s^2 + A1 s + B1 and s^2 + A2 s + B2.
struct BandPair {
    double A1, B1, A2, B2;
};

// Turns one low-pass prototype section s^2 + a s + b into two band sections by replacing s with
// (s^2 + K1 K2) / (s (K2 - K1)) and splitting the quartic in closed form. Needs 0 < K1 < K2 and 4b
// >= a^2, that is, no two distinct real poles. With K1 = 0.5, K2 = 2, a = sqrt(2), b = 1: w = 1,
// and the results are about A1 = 1.60, B1 = 3.10, A2 = 0.52, B2 = 0.32. B1 * B2 equals w^4, here
// 1.
BandPair BpfCoefTrans(double a, double b, double K1, double K2)
{
    const double w = std::sqrt(K1 * K2);
    const double B = (K2 - K1) / w;
    // Bandwidth relative to the centre w; the work below is done with the centre at 1, and w is
    // multiplied back in at the end.
    const double f = a * B / 2.0;
    const double q = B * std::sqrt(4.0 * b - a * a) / 2.0;
    // The scaled prototype pole is -f +- iq. Solving s + 1/s for it takes the square root of its
    // square minus 4; g is the size of that root's imaginary part and f * q / g of its real part.
    const double g0 = 4.0 - f * f + q * q;
    const double g = std::sqrt(g0 / 2.0 + std::sqrt(g0 * g0 / 4.0 + f * f * q * q));
    BandPair p;
    const double h1 = f + f * q / g;
    p.A1 = h1 * w;
    p.B1 = (h1 * h1 + (q + g) * (q + g)) * w * w / 4.0;
    const double h2 = f - f * q / g;
    p.A2 = h2 * w;
    p.B2 = (h2 * h2 + (q - g) * (q - g)) * w * w / 4.0;
    return p;
}

// Moves a prototype zero pair s^2 + L to the band: answers C1 and C2 of the numerators s^2 + C1
// and s^2 + C2, C1 being the upper one. With K1 = 1, K2 = 2, L = 1: p = 2, e = 3, c = 1, u = 2, v
// = 1, so C1 = 4 and C2 = 1, the squared band edges. C1 * C2 is always (K1 K2)^2. K1 and K2 must
// differ, since p divides by their difference.
void BuboCoefTrans(double K1, double K2, double L, double& C1, double& C2)
{
    const double p = K1 * K2 / ((K2 - K1) * (K2 - K1));
    const double e = std::sqrt(L + 4.0 * p);
    const double c = std::sqrt(L);
    const double u = (e + c) / 2.0;
    const double v = (e - c) / 2.0;
    C1 = u * K1 * K2 / v;
    C2 = v * K1 * K2 / u;
}

// Ripple in dB to the Chebyshev ripple factor; about 3.01 dB gives 1. The ripple must be positive,
// because the designs divide by the result.
double Epsilon(double ripple)
{
    return std::sqrt(std::pow(10.0, ripple / 10.0) - 1.0);
}

// Stopband attenuation As = 96 - A / 10 dB; answers beta.
double Beta(double attenuation)
{
    // The argument counts tenths of a dB down from 96: 0 asks for 96 dB, and 360 asks for 60 dB, a
    // beta of about 1000. Values from 960 up leave no positive beta.
    const double as = 96.0 - attenuation / 10.0;
    return std::sqrt(std::pow(10.0, as / 10.0) - 1.0);
}

// Pole i (odd) of an order-n Chebyshev prototype, d = asinh(1 / eps) or
// asinh(beta): sigma, kappa = cos(pi i / 2n) and cosh(d / n).
struct ChebyshevPole {
    // The prototype pole pair is sigma +- i ch kappa, and M is its squared magnitude, the constant
    // term of the section. sigma is negative for the indices used here, so the designs pass -2
    // sigma as a positive damping term.
    double sigma, kappa, ch;
    // sigma^2 + (cosh(d / n) kappa)^2
    double M() const { return sigma * sigma + ch * kappa * (ch * kappa); }
};

ChebyshevPole PoleOf(long i, long n, double d)
{
    return {std::sin(-kPi * i / (2.0 * n)) * std::sinh(d / n), std::cos(kPi * i / (2.0 * n)), std::cosh(d / n)};
}

// x through the first `sections` biquads.
inline double Biquads(const double* coef, double* state, long sections, double x)
{
    // With zero sections the loop never runs, so null arrays are not touched and x comes back
    // unchanged.
    for (long k = 0; k < sections; ++k) {
        const double* c = coef + 5 * k;
        double* s = state + 4 * k;
        const double y = c[0] * x + c[1] * s[0] + c[2] * s[1] + c[3] * s[2] + c[4] * s[3];
        // The older slots are overwritten first; x1 and y1 must move on before they are replaced.
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        x = y;
    }
    return x;
}

// Writes a1, a2 of a bilinear-mapped section with denominator terms a, b;
// answers D = 1 + a + b, which divides the numerator too.
double Poles(double* c, double a, double b)
{
    // Putting s = (1 - z^-1) / (1 + z^-1) into s^2 + a s + b gives (1 + a + b) - 2 (1 - b) z^-1 +
    // (1 - a + b) z^-2. Dividing by D makes the leading term 1, and the other two are stored
    // negated.
    const double D = 1.0 + a + b;
    c[3] = 2.0 * (1.0 - b) / D;
    c[4] = -(1.0 - a + b) / D;
    return D;
}

} // namespace

FILTER::FILTER() : state(nullptr), coef(nullptr), sectionOrder(0), firstOrder(0), order(0)
{
    setOrder(2);
}

FILTER::FILTER(long n) : state(nullptr), coef(nullptr), sectionOrder(0), firstOrder(0), order(0)
{
    setOrder(n);
}

FILTER::~FILTER()
{
    release();
}

void FILTER::release()
{
    // The pointers are nulled afterwards, so a second release, from setOrder or the destructor,
    // frees nothing twice.
    if (coef)
        ReleaseMem(coef);
    if (state)
        ReleaseMem(state);
    coef = nullptr;
    state = nullptr;
}

// Splits the order into biquads and an optional first-order section: n = 5 gives two biquads (10
// coefficients, 8 delays) plus one first-order section. Zero or a negative n gives neither, and
// cal then passes its input through. The old design and delays are lost.
void FILTER::setOrder(long n)
{
    release();
    order = n;
    sectionOrder = n > 0 ? n / 2 * 2 : 0;
    firstOrder = n > 0 ? n % 2 : 0;
    ox1 = oy1 = 0.0;
    ob0 = ob1 = oa1 = 0.0;
    const long sections = sectionOrder / 2;
    if (sections == 0)
        return;
    try {
        coef = static_cast<double*>(GetMem(sizeof(double) * 5 * sections));
        state = static_cast<double*>(GetMem(sizeof(double) * 4 * sections));
    } catch (...) {
        release();
        sectionOrder = 0;
        firstOrder = 0;
        throw;
    }
    // All coefficients start at zero, so the output is 0 until a design is set.
    std::memset(coef, 0, sizeof(double) * 5 * sections);
    std::memset(state, 0, sizeof(double) * 4 * sections);
}

// Called first by the designs. With an unchanged order it keeps both memory and delays, so a
// filter can be retuned while running without an allocation or a reset; a new order allocates and
// starts from zero delays.
void FILTER::prepare(long n)
{
    if (n != order) {
        setOrder(n);
        clear();
    }
}

// Wipes the coefficients as well, so the filter needs a new design afterwards; clearDelay keeps
// the design.
void FILTER::clear()
{
    const long sections = sectionOrder / 2;
    if (coef)
        std::memset(coef, 0, sizeof(double) * 5 * sections);
    if (state)
        std::memset(state, 0, sizeof(double) * 4 * sections);
    ox1 = oy1 = 0.0;
    ob0 = ob1 = oa1 = 0.0;
}

void FILTER::clearDelay()
{
    if (state)
        std::memset(state, 0, sizeof(double) * 4 * (sectionOrder / 2));
    ox1 = oy1 = 0.0;
}

// Fills input and output history alike with v, the steady state for a constant input v when every
// section has a gain of 1 at 0 Hz, as in the Butterworth low-pass.
void FILTER::setDelay(double v)
{
    for (long i = 0; state && i < 4 * (sectionOrder / 2); ++i)
        state[i] = v;
    ox1 = oy1 = v;
}

// The first-order section runs last, on the output of the biquads.
double FILTER::cal(double x)
{
    x = Biquads(coef, state, sectionOrder / 2, x);
    if (firstOrder) {
        const double y = ob0 * x + ob1 * ox1 + oa1 * oy1;
        ox1 = x;
        oy1 = y;
        x = y;
    }
    return x;
}

// n is an order, not a section count: 4 or 5 runs two biquads. It is capped at what the filter
// has, and the first-order section is left out. The biquad delays are the same ones cal(x) uses,
// so mixing both calls on one stream mixes their history.
double FILTER::cal(long n, double x)
{
    long sections = n / 2;
    if (sections > sectionOrder / 2)
        sections = sectionOrder / 2;
    return Biquads(coef, state, sections, x);
}

// The caller provides five values per biquad, plus three when the order is odd: order 5 writes 13.
// Without biquads it still writes five, the first-order b0, b1, a1 followed by zeros, or all
// zeros.
void FILTER::getCoef(double* out) const
{
    if (!out)
        return;
    const long sections = sectionOrder / 2;
    if (sections == 0) {
        for (int i = 0; i < 5; ++i)
            out[i] = 0.0;
        if (firstOrder)
            getOCoef(out);
        return;
    }
    std::memcpy(out, coef, sizeof(double) * 5 * sections);
    if (firstOrder)
        getOCoef(out + 5 * sections);
}

void FILTER::getOCoef(double* out) const
{
    if (!out)
        return;
    out[0] = ob0;
    out[1] = ob1;
    out[2] = oa1;
}

// Two values, and only the first-order section's history; the biquad delays are not part of it.
void FILTER::getOState(double* out) const
{
    out[0] = ox1;
    out[1] = oy1;
}

void FILTER::setOState(const double* in)
{
    ox1 = in[0];
    oy1 = in[1];
}

namespace {

// Frequency response of the cascade at z1 = z^-1 on the unit circle. The feedback terms are
// subtracted because they are stored negated. No sections gives 1.
std::complex<double> BiquadProduct(const double* coef, long sections, std::complex<double> z1)
{
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h(1.0, 0.0);
    for (long k = 0; k < sections; ++k) {
        const double* c = coef + 5 * k;
        h *= (c[0] + c[1] * z1 + c[2] * z2) / (1.0 - c[3] * z1 - c[4] * z2);
    }
    return h;
}

} // namespace

double FILTER::power(double f, double fs) const
{
    const double w = kTwoPi * f / fs;
    const std::complex<double> z1(std::cos(w), -std::sin(w));
    std::complex<double> h = BiquadProduct(coef, sectionOrder / 2, z1);
    if (firstOrder)
        h *= (ob0 + ob1 * z1) / (1.0 - oa1 * z1);
    // norm is the squared magnitude, hence 10 and not 20 times the logarithm. An exact zero, such
    // as a high-pass at 0 Hz, answers -100 instead of minus infinity; small nonzero gains may
    // still fall below -100.
    const double m = std::norm(h);
    return m > 0.0 ? 10.0 * std::log10(m) : -100.0;
}

double FILTER::phase(double f, double fs) const
{
    const double w = kTwoPi * f / fs;
    const std::complex<double> z1(std::cos(w), -std::sin(w));
    const std::complex<double> h = BiquadProduct(coef, sectionOrder / 2, z1);
    return std::atan2(h.imag(), h.real());
}

// ---- Bilinear section mappings ----

void FILTER::LpfCoefToZet(long k, double a, double b)
{
    double* c = sec(k);
    // Maps 1 / (s^2 + a s + b), whose gain at 0 Hz is 1 / b. Callers therefore scale the section
    // by b to bring it to 1.
    const double D = Poles(c, a, b);
    c[0] = 1.0 / D;
    c[1] = 2.0 / D;
    c[2] = 1.0 / D;
}

// Maps s^2 / (s^2 + a s + b). The gain at half the sample rate is already 1, so no scaling
// follows.
void FILTER::HpfCoefToZet(long k, double a, double b)
{
    double* c = sec(k);
    const double D = Poles(c, a, b);
    c[0] = 1.0 / D;
    c[1] = -2.0 / D;
    c[2] = 1.0 / D;
}

// Maps s / (s^2 + a s + b), which peaks at 1 / a; scaling by a gives a peak of 1.
void FILTER::BpfCoefToZet(long k, double a, double b)
{
    double* c = sec(k);
    const double D = Poles(c, a, b);
    c[0] = 1.0 / D;
    c[1] = 0.0;
    c[2] = -1.0 / D;
}

// Maps (s^2 + cc) / (s^2 + a s + b). The zeros lie where the pre-warped frequency squared equals
// cc, so a notch at the band centre takes cc = K1 K2.
void FILTER::BefCoefToZet(long k, double a, double b, double cc)
{
    double* c = sec(k);
    const double D = Poles(c, a, b);
    c[0] = c[2] = (1.0 + cc) / D;
    c[1] = -2.0 * (1.0 - cc) / D;
}

void FILTER::IChevLpfCoefToZet(long k, double a, double b, double cc)
{
    double* c = sec(k);
    const double D = Poles(c, a, b);
    c[0] = c[2] = (1.0 + cc) / D;
    // The same value as in BefCoefToZet with the sign moved inside: both mappings describe the
    // numerator s^2 + cc.
    c[1] = 2.0 * (cc - 1.0) / D;
}

// The band-stop mapping.
void FILTER::IChevHpfCoefToZet(long k, double a, double b, double cc)
{
    BefCoefToZet(k, a, b, cc);
}

// Touches only the numerator, so poles stay put. It multiplies what is there and must follow the
// mapping call that writes the section.
void FILTER::scale(long k, double s)
{
    double* c = sec(k);
    c[0] *= s;
    c[1] *= s;
    c[2] *= s;
}

// First-order sections of the odd designs: a low-pass with b0 = b1 = g / (1 + g),
// a high-pass with b0 = -b1 = 1 / (1 + r); both with a1 = (1 - x) / (1 + x).
void FILTER::firstOrderLPF(double g)
{
    // Maps g / (s + g), with a gain of 1 at 0 Hz.
    ob0 = ob1 = g / (1.0 + g);
    oa1 = (1.0 - g) / (1.0 + g);
}

void FILTER::firstOrderHPF(double r)
{
    // Maps s / (s + r), with a gain of 1 at half the sample rate.
    ob0 = 1.0 / (1.0 + r);
    ob1 = -1.0 / (1.0 + r);
    oa1 = (1.0 - r) / (1.0 + r);
}

// ---- Butterworth ----

void FILTER::setCoefLPF(long n, double fc, double fs)
{
    prepare(n);
    const double K = Prewarp(fc, fs);
    for (long k = 0; k < n / 2; ++k) {
        // Cosine of a pole angle between pi / 2 and pi, hence negative, and -2c is positive. For n
        // = 4 the two sections get -2c of about 0.765 and 1.848, so the most resonant one runs
        // first.
        const double c = std::cos(double(n + 1 + 2 * k) * kPi / double(2 * n));
        LpfCoefToZet(k, -2.0 * c * K, K * K);
        // K * K is the section's b term, which brings the gain at 0 Hz to 1.
        scale(k, K * K);
    }
    if (n % 2)
        firstOrderLPF(K);
}

// Swapping s for K / s turns the low-pass into a high-pass. Butterworth poles have magnitude 1, so
// inverting them leaves the a and b terms the same as in setCoefLPF and only the numerator
// differs.
void FILTER::setCoefHPF(long n, double fc, double fs)
{
    prepare(n);
    const double K = Prewarp(fc, fs);
    for (long k = 0; k < n / 2; ++k) {
        const double c = std::cos(double(n + 1 + 2 * k) * kPi / double(2 * n));
        HpfCoefToZet(k, -2.0 * c * K, K * K);
    }
    if (n % 2)
        firstOrderHPF(K);
}

// ---- Chebyshev type I ----

void FILTER::setCoefLPFChev(long n, double fc, double ripple, double fs)
{
    prepare(n);
    const double eps = Epsilon(ripple);
    const double d = std::asinh(1.0 / eps);
    const double K = Prewarp(fc, fs);
    long k = 0;
    // i takes the odd indices, one per pole pair; n = 5 gives 1 and 3, and the remaining real pole
    // becomes the first-order section.
    for (long i = 1; i <= n - 1; i += 2, ++k) {
        const ChebyshevPole p = PoleOf(i, n, d);
        LpfCoefToZet(k, -2.0 * p.sigma * K, p.M() * K * K);
        scale(k, p.M() * K * K);
    }
    // An even order sits at the bottom of its ripple at 0 Hz, so the whole cascade is lowered
    // once, through section 0; a 1 dB ripple gives a factor of about 0.891. An odd order starts at
    // the top and needs no factor.
    if (n % 2 == 0 && n > 0)
        scale(0, 1.0 / std::sqrt(1.0 + eps * eps));
    else if (n % 2)
        firstOrderLPF(std::sinh(d / n) * K);
}

void FILTER::setCoefHPFChev(long n, double fc, double ripple, double fs)
{
    prepare(n);
    const double eps = Epsilon(ripple);
    const double d = std::asinh(1.0 / eps);
    const double K = Prewarp(fc, fs);
    long k = 0;
    for (long i = 1; i <= n - 1; i += 2, ++k) {
        const ChebyshevPole p = PoleOf(i, n, d);
        // The high-pass inverts each pole, which divides both terms by M. Unlike Butterworth
        // poles, these do not have magnitude 1.
        HpfCoefToZet(k, -2.0 * p.sigma * K / p.M(), K * K / p.M());
    }
    if (n % 2 == 0 && n > 0) {
        scale(0, 1.0 / std::sqrt(1.0 + eps * eps));
    } else if (n % 2) {
        // The real pole is inverted too, to K / s; these are the values of a first-order high-pass
        // with r = K / s.
        const double s = std::sinh(d / n);
        const double g = 1.0 + K / s;
        ob0 = 1.0 / g;
        ob1 = -1.0 / g;
        oa1 = (1.0 - K / s) / g;
    }
}

// ---- Inverse Chebyshev ----

void FILTER::setCoefLPFIChev(long n, double fc, double attenuation, double fs)
{
    // fc is the edge of the stop band, the point where the attenuation of 96 - A / 10 dB is first
    // reached, not the -3 dB point.
    prepare(n);
    const double d = std::asinh(Beta(attenuation));
    const double K = Prewarp(fc, fs);
    long k = 0;
    for (long i = 1; i <= n - 1; i += 2, ++k) {
        const ChebyshevPole p = PoleOf(i, n, d);
        const double M = p.M();
        // The zeros lie at K / kappa, above the edge since kappa is below 1. kappa is never zero
        // here because i stays below n.
        IChevLpfCoefToZet(k, -2.0 * p.sigma * K / M, K * K / M, K * K / (p.kappa * p.kappa));
        // Cancels the zero term against the pole term, for a gain of 1 at 0 Hz.
        scale(k, p.kappa * p.kappa / M);
    }
    if (n % 2)
        firstOrderLPF(K / std::sinh(d / n));
}

void FILTER::setCoefHPFIChev(long n, double fc, double attenuation, double fs)
{
    prepare(n);
    const double d = std::asinh(Beta(attenuation));
    const double K = Prewarp(fc, fs);
    long k = 0;
    for (long i = 1; i <= n - 1; i += 2, ++k) {
        const ChebyshevPole p = PoleOf(i, n, d);
        // Poles and zeros are the inverse of the low-pass ones, so the zeros lie at K kappa, below
        // the edge. The gain at half the sample rate is already 1.
        IChevHpfCoefToZet(k, -2.0 * p.sigma * K, K * K * p.M(), K * K * p.kappa * p.kappa);
    }
    if (n % 2)
        firstOrderHPF(std::sinh(d / n) * K);
}

// ---- Band designs ----

namespace {

// M of a band prototype pair; the band designs round (cosh kappa) cosh kappa
// in this order.
double BandM(const ChebyshevPole& p)
{
    return p.sigma * p.sigma + p.ch * p.kappa * p.ch * p.kappa;
}

} // namespace

void FILTER::setCoefBPF(long n, double f1, double f2, double fs)
{
    // n is the prototype order and the band filter has twice that, so each prototype pole costs
    // one biquad and no first-order section is used. n = 3 fills sections 0 and 1 from the pair
    // and section 2 from the real pole.
    prepare(2 * n);
    const double K1 = Prewarp(f1, fs), K2 = Prewarp(f2, fs);
    long s = 0;
    for (long k = 0; k < n / 2; ++k) {
        const double c = std::cos(double(n + 1 + 2 * k) * kPi / double(2 * n));
        const BandPair p = BpfCoefTrans(-2.0 * c, 1.0, K1, K2);
        BpfCoefToZet(s, p.A1, p.B1);
        // The gain of both sections of the pair is put on the first; the full cascade is the same,
        // but cal(n, x) sees it in its partial output.
        scale(s, (K2 - K1) * (K2 - K1));
        BpfCoefToZet(s + 1, p.A2, p.B2);
        s += 2;
    }
    if (n % 2) {
        // The prototype's real pole becomes one band section, scaled by its own damping term for a
        // peak of 1.
        BpfCoefToZet(s, K2 - K1, K1 * K2);
        scale(s, K2 - K1);
    }
}

void FILTER::setCoefBEF(long n, double f1, double f2, double fs)
{
    prepare(2 * n);
    const double K1 = Prewarp(f1, fs), K2 = Prewarp(f2, fs);
    long s = 0;
    for (long k = 0; k < n / 2; ++k) {
        const double c = std::cos(double(n + 1 + 2 * k) * kPi / double(2 * n));
        const BandPair p = BpfCoefTrans(-2.0 * c, 1.0, K1, K2);
        // Both sections place their zeros at the band centre. The same pole transform serves as in
        // the band-pass because inverting Butterworth poles changes nothing, and the gain far from
        // the band is 1 without scaling.
        BefCoefToZet(s, p.A1, p.B1, K1 * K2);
        BefCoefToZet(s + 1, p.A2, p.B2, K1 * K2);
        s += 2;
    }
    if (n % 2)
        BefCoefToZet(s, K2 - K1, K1 * K2, K1 * K2);
}

// The frame of the Chebyshev type I band designs: each pair of poles is set
// by pair(s, pole, M, K1, K2) into sections s and s + 1; an even order is
// scaled to the ripple's floor, an odd order's last pole is set by
// odd(s, K1, K2, d).
template <class Pair, class Odd>
void FILTER::chebyshevBand(long n, double f1, double f2, double ripple, double fs, Pair pair, Odd odd)
{
    // prepare has to come before the callbacks, which write straight into sections s and s + 1.
    prepare(2 * n);
    const double K1 = Prewarp(f1, fs), K2 = Prewarp(f2, fs);
    const double eps = Epsilon(ripple);
    const double d = std::asinh(1.0 / eps);
    long s = 0;
    for (long k = 0; k < n / 2; ++k) {
        const ChebyshevPole pole = PoleOf(2 * k + 1, n, d);
        pair(s, pole, BandM(pole), K1, K2);
        s += 2;
    }
    // Scales section 0 after its pair is written; doing it earlier would be overwritten by the
    // mapping.
    if (n % 2 == 0 && n > 0)
        scale(0, 1.0 / std::sqrt(1.0 + eps * eps));
    else if (n % 2)
        odd(s, K1, K2, d);
}

void FILTER::setCoefBPFChev(long n, double f1, double f2, double ripple, double fs)
{
    chebyshevBand(
        n, f1, f2, ripple, fs,
        [this](long s, const ChebyshevPole& pole, double M, double K1, double K2) {
            const BandPair p = BpfCoefTrans(-2.0 * pole.sigma, M, K1, K2);
            BpfCoefToZet(s, p.A1, p.B1);
            // The bandwidth squared belongs to the band transform, and M brings the prototype's
            // gain at 0 Hz to 1 before the ripple factor.
            scale(s, (K2 - K1) * (K2 - K1) * M);
            BpfCoefToZet(s + 1, p.A2, p.B2);
        },
        [this, n](long s, double K1, double K2, double d) {
            const double r = (K2 - K1) * std::sinh(d / n);
            BpfCoefToZet(s, r, K1 * K2);
            scale(s, r);
        });
}

void FILTER::setCoefBEFChev(long n, double f1, double f2, double ripple, double fs)
{
    chebyshevBand(
        n, f1, f2, ripple, fs,
        [this](long s, const ChebyshevPole& pole, double M, double K1, double K2) {
            // A band-stop starts from the inverted poles, so both terms are divided by M; the real
            // pole below is likewise divided by sinh.
            const BandPair p = BpfCoefTrans(-2.0 * pole.sigma / M, 1.0 / M, K1, K2);
            BefCoefToZet(s, p.A1, p.B1, K1 * K2);
            BefCoefToZet(s + 1, p.A2, p.B2, K1 * K2);
        },
        [this, n](long s, double K1, double K2, double d) {
            const double r = (K2 - K1) / std::sinh(d / n);
            BefCoefToZet(s, r, K1 * K2, K1 * K2);
        });
}

void FILTER::setCoefBPFIChev(long n, double f1, double f2, double attenuation, double fs)
{
    prepare(2 * n);
    const double K1 = Prewarp(f1, fs), K2 = Prewarp(f2, fs);
    const double d = std::asinh(Beta(attenuation));
    long s = 0;
    for (long k = 0; k < n / 2; ++k) {
        const ChebyshevPole pole = PoleOf(2 * k + 1, n, d);
        const double M = BandM(pole), kappa2 = pole.kappa * pole.kappa;
        const BandPair p = BpfCoefTrans(-2.0 * pole.sigma / M, 1.0 / M, K1, K2);
        double C1, C2;
        // The prototype zeros at 1 / kappa become one zero pair above the band and one below. C1
        // goes with A1, B1, the upper poles, and C2 with the lower.
        BuboCoefTrans(K1, K2, 1.0 / kappa2, C1, C2);
        IChevLpfCoefToZet(s, p.A1, p.B1, C1);
        // One factor for the pair: kappa2 / M gives the prototype a gain of 1 at 0 Hz, which is
        // the band centre here.
        scale(s, kappa2 / M);
        IChevLpfCoefToZet(s + 1, p.A2, p.B2, C2);
        s += 2;
    }
    if (n % 2) {
        const double r = (K2 - K1) / std::sinh(d / n);
        BpfCoefToZet(s, r, K1 * K2);
        scale(s, r);
    }
}

void FILTER::setCoefBEFIChev(long n, double f1, double f2, double attenuation, double fs)
{
    prepare(2 * n);
    const double K1 = Prewarp(f1, fs), K2 = Prewarp(f2, fs);
    const double d = std::asinh(Beta(attenuation));
    long s = 0;
    for (long k = 0; k < n / 2; ++k) {
        const ChebyshevPole pole = PoleOf(2 * k + 1, n, d);
        const BandPair p = BpfCoefTrans(-2.0 * pole.sigma, BandM(pole), K1, K2);
        double C1, C2;
        // The inverted prototype has its zeros at kappa and its poles uninverted, so both notch
        // frequencies fall inside the stop band and no scaling is needed.
        BuboCoefTrans(K1, K2, pole.kappa * pole.kappa, C1, C2);
        IChevLpfCoefToZet(s, p.A1, p.B1, C1);
        IChevLpfCoefToZet(s + 1, p.A2, p.B2, C2);
        s += 2;
    }
    if (n % 2) {
        const double r = (K2 - K1) * std::sinh(d / n);
        // The odd pole's section has its notch at the centre, K1 K2.
        IChevLpfCoefToZet(s, r, K1 * K2, K1 * K2);
    }
}

// ---- Q designs ----

namespace {

// Shared terms of the sections with denominator s^2 + (K / q) s + K^2; a1 and a2 are in the
// stored, negated form.
struct QTerms {
    double K, D, a1, a2;
};

// q must not be zero. With fc = fs / 4 and q = 1: K = 1, D = 3, a1 = 0, a2 = -1/3.
QTerms QDesign(double fc, double q, double fs)
{
    QTerms t;
    t.K = Prewarp(fc, fs);
    t.D = 1.0 + t.K / q + t.K * t.K;
    t.a1 = 2.0 * (1.0 - t.K * t.K) / t.D;
    t.a2 = -(1.0 - t.K / q + t.K * t.K) / t.D;
    return t;
}

void WriteQ(double* c, const QTerms& t, double b0, double b1, double b2)
{
    c[0] = b0;
    c[1] = b1;
    c[2] = b2;
    c[3] = t.a1;
    c[4] = t.a2;
}

} // namespace

void FILTER::setCoefBPF_Q(double fc, double q, double fs)
{
    prepare(2);
    const QTerms t = QDesign(fc, q, fs);
    // The numerator (K / q) s gives a gain of 1 at fc for every q.
    WriteQ(sec(0), t, (t.K / q) / t.D, 0.0, -(t.K / q) / t.D);
}

void FILTER::setCoefBPFQfct(double fc, double q, double fs)
{
    prepare(2);
    const QTerms t = QDesign(fc, q, fs);
    // Here the numerator is K s, so the gain at fc is q; this is the difference from setCoefBPF_Q.
    WriteQ(sec(0), t, t.K / t.D, 0.0, -t.K / t.D);
}

void FILTER::setCoefLPFQfct(double fc, double q, double fs)
{
    prepare(2);
    const QTerms t = QDesign(fc, q, fs);
    const double k2 = t.K * t.K;
    // Gain 1 at 0 Hz and q at fc; the high-pass below mirrors this, with 1 at half the sample
    // rate.
    WriteQ(sec(0), t, k2 / t.D, 2.0 * k2 / t.D, k2 / t.D);
}

void FILTER::setCoefHPFQfct(double fc, double q, double fs)
{
    prepare(2);
    const QTerms t = QDesign(fc, q, fs);
    WriteQ(sec(0), t, 1.0 / t.D, -2.0 / t.D, 1.0 / t.D);
}

// ---- One-pole sections ----

void FILTER::setDcfLPF(double fc, double fs)
{
    // The pole is exp(-2 pi fc / fs), and the one-argument form takes one minus it. fc = 480 at fs
    // = 48000 gives g of about 0.061.
    setDcfLPF(1.0 - std::exp(-kTwoPi * fc / fs));
}

void FILTER::setDcfHPF(double fc, double fs)
{
    setDcfHPF(1.0 - std::exp(-kTwoPi * fc / fs));
}

// y = g x + (1 - g) y1: gain 1 at 0 Hz, and g = 1 passes the input through. It uses order 1, so
// there is no biquad.
void FILTER::setDcfLPF(double g)
{
    prepare(1);
    ob0 = g;
    ob1 = 0.0;
    oa1 = 1.0 - g;
}

void FILTER::setDcfHPF(double g)
{
    prepare(1);
    // One value is both gain and feedback, y = v (x - x1 + y1), so a constant input cancels
    // exactly.
    const double v = 1.0 - g / 2.0;
    ob0 = v;
    ob1 = -v;
    oa1 = v;
}

// ---- Shelves and peaks ----

void FILTER::setSection(const double n[3], const double d[3], bool boost)
{
    // A cut swaps numerator and denominator. The callers compute both from the absolute gain, so G
    // is at least 1 and only this choice tells a boost from a cut.
    const double* num = boost ? n : d;
    const double* den = boost ? d : n;
    double* c = sec(0);
    c[0] = num[0] / den[0];
    c[1] = num[1] / den[0];
    c[2] = num[2] / den[0];
    // The denominators come with their natural sign and are negated here to match the sample loop.
    c[3] = -den[1] / den[0];
    c[4] = -den[2] / den[0];
}

// Every cut is the exact reciprocal of the boost by the same amount, so
// opposite gains give opposite responses.
void FILTER::setCoefHIGS_A(double fc, double gain, double fs)
{
    prepare(2);
    // Boost is (G s + K) / (s + K): 1 at 0 Hz, G at the top, with the pole at K. With G = 2 and K
    // = 1, n = {3, -1, 0} and d = {2, 0, 0}, so b0 = 1.5, b1 = -0.5; their sum is 1 at 0 Hz, their
    // difference 2 at the top. One pole is enough, but the order is still 2, so changing to a
    // second-order shelf does not reallocate.
    const double G = std::pow(10.0, std::fabs(gain) / 20.0), K = Prewarp(fc, fs);
    const double n[3] = {G + K, -(G - K), 0.0};
    const double d[3] = {1.0 + K, -(1.0 - K), 0.0};
    setSection(n, d, gain >= 0.0);
}

void FILTER::setCoefHIGS_B(double fc, double gain, double fs)
{
    prepare(2);
    // The same end gains as variant A, but for a boost the zero is at K and the pole at G K, which
    // moves the slope upwards.
    const double G = std::pow(10.0, std::fabs(gain) / 20.0), K = Prewarp(fc, fs);
    const double n[3] = {G * (1.0 + K), -G * (1.0 - K), 0.0};
    const double d[3] = {1.0 + G * K, -(1.0 - G * K), 0.0};
    setSection(n, d, gain >= 0.0);
}

void FILTER::setCoefLOWS_A(double fc, double gain, double fs)
{
    prepare(2);
    // Boost is (s + G K) / (s + K): G at 0 Hz and 1 at the top, with the pole at K.
    const double G = std::pow(10.0, std::fabs(gain) / 20.0), K = Prewarp(fc, fs);
    const double n[3] = {1.0 + G * K, -(1.0 - G * K), 0.0};
    const double d[3] = {1.0 + K, -(1.0 - K), 0.0};
    setSection(n, d, gain >= 0.0);
}

void FILTER::setCoefLOWS_B(double fc, double gain, double fs)
{
    prepare(2);
    // The boost's zero is at K and its pole at K / G, so the slope lies below the corner instead
    // of above it.
    const double G = std::pow(10.0, std::fabs(gain) / 20.0), K = Prewarp(fc, fs);
    const double n[3] = {G * (1.0 + K), -G * (1.0 - K), 0.0};
    const double d[3] = {G + K, -(G - K), 0.0};
    setSection(n, d, gain >= 0.0);
}

// Builds all second-order shelves. root is the damping of the quadratic s^2 + root K s + K^2:
// sqrt(2) gives Butterworth poles, 2 gives a double real one. In a boost, variant A keeps that
// quadratic in the denominator and variant B in the numerator; the other side has its corner moved
// by sqrt(G).
void FILTER::shelf2(bool high, bool variantB, double root, double fc, double gain, double fs)
{
    prepare(2);
    const double G = std::pow(10.0, std::fabs(gain) / 20.0), K = Prewarp(fc, fs);
    const double sG = std::sqrt(G), K2 = K * K;
    double n[3], d[3];
    if (high && !variantB) {
        // The corner of the numerator is K / sqrt(G), which makes the gain at 0 Hz exactly 1 while
        // the top reaches G.
        n[0] = G * (1.0 + root * K / sG + K2 / G);
        n[1] = -2.0 * G * (1.0 - K2 / G);
        n[2] = G * (1.0 - root * K / sG + K2 / G);
        d[0] = 1.0 + root * K + K2;
        d[1] = -2.0 * (1.0 - K2);
        d[2] = 1.0 - root * K + K2;
    } else if (high) {
        n[0] = G * (1.0 + root * K + K2);
        n[1] = -2.0 * G * (1.0 - K2);
        n[2] = G * (1.0 - root * K + K2);
        // The denominator's corner rises to K sqrt(G), cancelling the factor G at 0 Hz.
        d[0] = 1.0 + root * sG * K + G * K2;
        d[1] = -2.0 * (1.0 - G * K2);
        d[2] = 1.0 - root * sG * K + G * K2;
    } else if (!variantB) {
        n[0] = 1.0 + root * sG * K + G * K2;
        n[1] = -2.0 * (1.0 - G * K2);
        n[2] = 1.0 - root * sG * K + G * K2;
        d[0] = 1.0 + root * K + K2;
        d[1] = -2.0 * (1.0 - K2);
        d[2] = 1.0 - root * K + K2;
    } else {
        n[0] = 1.0 + root * K + K2;
        n[1] = -2.0 * (1.0 - K2);
        n[2] = 1.0 - root * K + K2;
        // The denominator's corner falls to K / sqrt(G), which leaves G at 0 Hz and 1 at the top.
        d[0] = 1.0 + root * K / sG + K2 / G;
        d[1] = -2.0 * (1.0 - K2 / G);
        d[2] = 1.0 - root * K / sG + K2 / G;
    }
    setSection(n, d, gain >= 0.0);
}

void FILTER::setCoefHIGS_2A(double fc, double gain, double fs) { shelf2(true, false, kSqrt2, fc, gain, fs); }
void FILTER::setCoefHIGS_2B(double fc, double gain, double fs) { shelf2(true, true, kSqrt2, fc, gain, fs); }
void FILTER::setCoefLOWS_2A(double fc, double gain, double fs) { shelf2(false, false, kSqrt2, fc, gain, fs); }
void FILTER::setCoefLOWS_2B(double fc, double gain, double fs) { shelf2(false, true, kSqrt2, fc, gain, fs); }
void FILTER::setCoefHIGS_PM_2A(double fc, double gain, double fs) { shelf2(true, false, 2.0, fc, gain, fs); }
void FILTER::setCoefHIGS_PM_2B(double fc, double gain, double fs) { shelf2(true, true, 2.0, fc, gain, fs); }
void FILTER::setCoefLOWS_PM_2A(double fc, double gain, double fs) { shelf2(false, false, 2.0, fc, gain, fs); }
void FILTER::setCoefLOWS_PM_2B(double fc, double gain, double fs) { shelf2(false, true, 2.0, fc, gain, fs); }

// The forms without a variant pick B, as variant 1 does below; any other variant number picks A.
void FILTER::setCoefLOWS(double fc, double gain, double fs) { setCoefLOWS_B(fc, gain, fs); }
void FILTER::setCoefHIGS(double fc, double gain, double fs) { setCoefHIGS_B(fc, gain, fs); }
void FILTER::setCoefLOWS_2(double fc, double gain, double fs) { setCoefLOWS_2B(fc, gain, fs); }
void FILTER::setCoefHIGS_2(double fc, double gain, double fs) { setCoefHIGS_2B(fc, gain, fs); }

void FILTER::setCoefLOWS(double fc, double gain, double fs, short variant)
{
    variant == 1 ? setCoefLOWS_B(fc, gain, fs) : setCoefLOWS_A(fc, gain, fs);
}

void FILTER::setCoefHIGS(double fc, double gain, double fs, short variant)
{
    variant == 1 ? setCoefHIGS_B(fc, gain, fs) : setCoefHIGS_A(fc, gain, fs);
}

void FILTER::setCoefLOWS_2(double fc, double gain, double fs, short variant)
{
    variant == 1 ? setCoefLOWS_2B(fc, gain, fs) : setCoefLOWS_2A(fc, gain, fs);
}

void FILTER::setCoefHIGS_2(double fc, double gain, double fs, short variant)
{
    variant == 1 ? setCoefHIGS_2B(fc, gain, fs) : setCoefHIGS_2A(fc, gain, fs);
}

// The warped shelves write biquad 0; they give the filter its one biquad
// first, so they never write into a filter without one.
void FILTER::setCoefHiShelf_C(double fs, double fc, double gain, double p, double referenceGain)
{
    prepare(2);
    // G keeps the sign of the gain here, so a cut has G below 1 and needs its own formulas.
    const double G = LinearOrZero(gain), R = LinearOrZero(referenceGain), K = Prewarp(fc, fs);
    double* c = sec(0);
    if (gain >= 0.0) {
        // p slides the corner between the two first-order shelves. With a reference of 0 dB, p = 0
        // gives l = K / G, the same as setCoefHIGS_A, and p = 1 gives l = K, the same as
        // setCoefHIGS_B.
        const double l = std::pow(G, p - 1.0) * std::pow(1.0 / R, p) * K;
        c[0] = G * (1.0 + l) / (1.0 + G * l);
        c[1] = -G * (1.0 - l) / (1.0 + G * l);
        c[3] = (1.0 - G * l) / (1.0 + G * l);
    } else {
        const double l = std::pow(G, 1.0 - p) * std::pow(1.0 / R, p) * K;
        c[0] = (G + l) / (1.0 + l);
        c[1] = (l - G) / (1.0 + l);
        c[3] = (1.0 - l) / (1.0 + l);
    }
    // prepare keeps the old coefficients when the order is already 2, so the terms of an earlier
    // second-order design must be zeroed.
    c[2] = 0.0;
    c[4] = 0.0;
}

void FILTER::setCoefLowShelf_C(double fs, double fc, double gain, double p, double referenceGain)
{
    prepare(2);
    // The absolute gain makes G at least 1 in both branches, and the cut below is the reciprocal
    // of the boost.
    const double G = LinearOrZero(std::fabs(gain)), R = LinearOrZero(referenceGain), K = Prewarp(fc, fs);
    // With a reference of 0 dB, p = 1 gives l = K, the same as setCoefLOWS_B, and p = 0 gives l =
    // G K, the same as setCoefLOWS_A.
    const double l = std::pow(G, 1.0 - p) * std::pow(R, p) * K;
    double* c = sec(0);
    if (gain >= 0.0) {
        c[0] = G * (1.0 + l) / (G + l);
        c[1] = -G * (1.0 - l) / (G + l);
        c[3] = (G - l) / (G + l);
    } else {
        c[0] = (1.0 + l / G) / (1.0 + l);
        c[1] = -(1.0 - l / G) / (1.0 + l);
        c[3] = (1.0 - l) / (1.0 + l);
    }
    c[2] = 0.0;
    c[4] = 0.0;
}

void FILTER::setCoefHiShelf_2C(double fs, double fc, double gain, double p, double referenceGain)
{
    const double G = LinearOrZero(std::fabs(gain)), R = LinearOrZero(referenceGain);
    // At a reference of 0 dB, p = 1 leaves the corner alone, and p = 0 divides it by sqrt(G),
    // which turns the 2B shelf into 2A.
    const double K = Prewarp(fc, fs) * std::pow(R, -p / 2.0) / std::pow(G, (1.0 - p) / 2.0);
    // The 2B high shelf at the corner whose pre-warped value is K.
    const double warped = std::atan(K) * fs / kPi;
    shelf2(true, true, kSqrt2, warped, gain, fs);
}

void FILTER::setCoefLowShelf_2C(double fs, double fc, double gain, double p, double referenceGain)
{
    const double G = LinearOrZero(std::fabs(gain)), R = LinearOrZero(referenceGain);
    // The low shelf moves the other way: p = 0 multiplies the corner by sqrt(G) to reach 2A.
    const double K = Prewarp(fc, fs) * std::pow(R, p / 2.0) * std::pow(G, (1.0 - p) / 2.0);
    // Undoes Prewarp, because shelf2 applies it again; atan keeps the result below fs / 2 however
    // large K grows.
    const double warped = std::atan(K) * fs / kPi;
    shelf2(false, true, kSqrt2, warped, gain, fs);
}

void FILTER::setCoefPDFPQ(double fc, double fs, double gain, double q)
{
    prepare(2);
    const double G = std::pow(10.0, std::fabs(gain) / 20.0), K = Prewarp(fc, fs), K2 = K * K;
    // The gain multiplies the numerator's damping, so for a boost the poles keep the given q. With
    // G = 2, K = 1, q = 1: n = {4, 0, 0}, d = {3, 0, 1}, and the gain at fc is 2, while 0 Hz and
    // the top stay at 1. fs comes before gain here, unlike in the shelves, and swapped arguments
    // still compile.
    const double n[3] = {1.0 + G * K / q + K2, -2.0 * (1.0 - K2), 1.0 - G * K / q + K2};
    const double d[3] = {1.0 + K / q + K2, -2.0 * (1.0 - K2), 1.0 - K / q + K2};
    setSection(n, d, gain >= 0.0);
}

void FILTER::setCoefPDFCQ(double fc, double fs, double gain, double q)
{
    prepare(2);
    const double G = std::pow(10.0, std::fabs(gain) / 20.0), K = Prewarp(fc, fs), K2 = K * K;
    const double n[3] = {1.0 + K / q + K2, -2.0 * (1.0 - K2), 1.0 - K / q + K2};
    // The gain divides the denominator's damping instead, so for a boost the zeros keep q and the
    // poles get q G: the peak narrows as the gain grows.
    const double d[3] = {1.0 + K / (q * G) + K2, -2.0 * (1.0 - K2), 1.0 - K / (q * G) + K2};
    setSection(n, d, gain >= 0.0);
}
