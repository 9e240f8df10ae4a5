/*
 * Computes biquad coefficients in closed form, hands them from a control thread to an audio
 * thread, and filters samples singly, in blocks or as stereo pairs. Each setCoef design ends in
 * publish(), which swaps five numbers into a shared middle slot. changeCoef() picks them up once
 * the previous fade has ended, and the old and new filters then run side by side under a logistic
 * weight for 10 ms. The feedback coefficients are stored with the sign that lets the recursion add
 * them.
 */
#include "FILTER2PEQ.h"

#include "framework/dsp/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// -100 dB is silence, everything else 10^(L / 20).
double level(double dB)
{
    return dB == -100.0 ? 0.0 : std::pow(10.0, dB / 20.0);
}

double* allocate(long n)
{
    double* p = static_cast<double*>(GetMem(sizeof(double) * static_cast<unsigned long>(n)));
    std::memset(p, 0, sizeof(double) * static_cast<size_t>(n));
    return p;
}

}  // namespace

// Coefficients and counter start at zero, so the first 10 ms fade between two all-zero filters and
// come out silent. A design published before the first sample waits for that: at 44100 Hz it takes
// over at sample 441. Slots 0, 1 and 2 start with different holders (front, middle, back), and the
// exchanges keep them distinct.
FILTER2PEQ::FILTER2PEQ()
    : curState(nullptr), newCoef(nullptr), runCoef(nullptr), oldState(nullptr), oldCoef(nullptr), order(2),
      counter(0), fadeTerm(0), fadeStep(0), slots{}, middle(1u | kFresh), back(2), front(0)
{
    try {
        curState = allocate(4);
        newCoef = allocate(5);
        runCoef = allocate(5);
        oldState = allocate(4);
        oldCoef = allocate(5);
    } catch (...) {
        // No destructor runs after a throwing constructor, so the blocks already obtained are
        // released here; the pointers not reached are still null from the initialiser list.
        ReleaseMem(curState);
        ReleaseMem(newCoef);
        ReleaseMem(runCoef);
        ReleaseMem(oldState);
        ReleaseMem(oldCoef);
        throw;
    }
    _setOrder(2);
}

FILTER2PEQ::~FILTER2PEQ()
{
    ReleaseMem(curState);
    ReleaseMem(newCoef);
    ReleaseMem(runCoef);
    ReleaseMem(oldState);
    ReleaseMem(oldCoef);
}

void FILTER2PEQ::_setOrder(long)
{
    // One biquad, whatever is asked.
    order = 2;
}

void FILTER2PEQ::publish(const double c[5])
{
    std::memcpy(newCoef, c, sizeof(double) * 5);
    std::memcpy(slots[back], c, sizeof(double) * 5);
    // The slot must be filled before this exchange, whose release half makes the values visible to
    // the audio thread. A design not yet picked up is dropped and its slot reused. From the start
    // state, slot 2 is written, middle goes from 1|4 to 2|4, and back becomes 1.
    back = middle.exchange(back | kFresh, std::memory_order_acq_rel) & kSlotMask;
}

bool FILTER2PEQ::nyquistGuard(double fs, double f)
{
    // Near fs / 2 the tangent in the designs grows without bound. At 32000 Hz this catches f above
    // 15990. True means that a pass-through is already published, so the caller must return
    // without publishing its own.
    if (fs < 44100.0 && f > fs / 2.0 - 10.0) {
        const double pass[5] = {1, 0, 0, 0, 0};
        publish(pass);
        return true;
    }
    return false;
}

double FILTER2PEQ::CorrectedQ(double fs, double f, double Q)
{
    const double q = std::log2(Q);
    // 2 stands for no correction, since only a factor of at most 1 is applied below. At 48000 Hz
    // with Q = 1, f = 10000 gives k = 0.847 and so Q = 0.847; f = 5000 gives k = 1.052 and leaves
    // Q alone.
    double k = 2.0;
    if (fs < 48000.0) {
        if (f > 2000.0)
            k = 1.25513 - 0.0301 * q - 4.817e-5 * f;
    } else if (fs < 88200.0) {
        if (f > 2000.0)
            k = 1.25686 - 0.02143 * q - 4.103e-5 * f;
    } else if (fs < 96000.0) {
        if (f > 4000.0)
            k = 1.29486 - 0.0317 * q - 2.462e-5 * f;
    } else if (f > 4000.0) {
        k = 1.21531 - 0.02382 * q - 2.004e-5 * f;
    }
    if (k <= 1.0) {
        Q *= k;
        // k falls linearly with f and can drop below zero, so a corrected Q is held at 0.1 or
        // more.
        if (Q < 0.1)
            Q = 0.1;
    }
    return Q;
}

void FILTER2PEQ::setCoefPEQ_C(double fs, double f, double g, double Q, double p, double m)
{
    if (nyquistGuard(fs, f))
        return;
    Q = CorrectedQ(fs, f, Q);
    const double A = level(std::fabs(g));
    const double B = level(std::fabs(g) - m);
    const double w = 1.0 / (Q * std::pow(B, p));
    const double t = std::tan(M_PI * f / fs);
    const double t2 = t * t;
    double c[5];
    if (g >= 0) {
        const double D = 1.0 + w * t + t2;
        c[0] = (1.0 + A * w * t + t2) / D;
        c[1] = 2.0 * (t2 - 1.0) / D;
        c[2] = (1.0 - A * w * t + t2) / D;
        c[3] = -2.0 * (t2 - 1.0) / D;
        c[4] = (w * t - 1.0 - t2) / D;
    } else {
        // A cut swaps the boost's numerator and denominator, so with equal f, Q, p and m a cut of
        // 6 dB undoes a boost of 6 dB, apart from rounding.
        const double D = 1.0 + A * w * t + t2;
        c[0] = (1.0 + w * t + t2) / D;
        c[1] = 2.0 * (t2 - 1.0) / D;
        c[2] = (1.0 - w * t + t2) / D;
        c[3] = -2.0 * (t2 - 1.0) / D;
        c[4] = (A * w * t - 1.0 - t2) / D;
    }
    publish(c);
}

void FILTER2PEQ::setCoefLowShelf_C(double fs, double f, double g, double p, double m)
{
    if (nyquistGuard(fs, f))
        return;
    const double A = level(std::fabs(g));
    const double M = level(m);
    // p blends the two levels that shift the corner: 0 uses A alone, 1 uses M alone.
    const double w = std::pow(A, 1.0 - p) * std::pow(M, p) * std::tan(M_PI * f / fs);
    // c[2] and c[4] stay exactly zero; SectionPair::firstOrder() tests for that to choose the
    // shorter form.
    double c[5] = {0, 0, 0, 0, 0};
    if (g >= 0) {
        const double D = A + w;
        c[0] = A * (1.0 + w) / D;
        c[1] = -A * (1.0 - w) / D;
        c[3] = (A - w) / D;
    } else {
        const double v = w / A;
        const double D = 1.0 + w;
        c[0] = (1.0 + v) / D;
        c[1] = -(1.0 - v) / D;
        c[3] = (1.0 - w) / D;
    }
    publish(c);
}

void FILTER2PEQ::setCoefHiShelf_C(double fs, double f, double g, double p, double m)
{
    if (nyquistGuard(fs, f))
        return;
    // The gain keeps its sign here, unlike in the other designs, so A is below 1 for a cut. The
    // exponent of A flips between the branches to match: +6 and -6 dB get the same w and cancel
    // each other.
    const double A = level(g);
    const double M = level(m);
    const double t0 = std::tan(M_PI * f / fs);
    double c[5] = {0, 0, 0, 0, 0};
    if (g >= 0) {
        const double w = std::pow(A, p - 1.0) * std::pow(M, -p) * t0;
        const double D = 1.0 + A * w;
        c[0] = A * (1.0 + w) / D;
        c[1] = -A * (1.0 - w) / D;
        c[3] = (1.0 - A * w) / D;
    } else {
        const double w = std::pow(A, 1.0 - p) * std::pow(M, -p) * t0;
        const double D = 1.0 + w;
        c[0] = (A + w) / D;
        c[1] = (w - A) / D;
        c[3] = (1.0 - w) / D;
    }
    publish(c);
}

void FILTER2PEQ::setCoefLowShelf_2C(double fs, double f, double g, double p, double m)
{
    if (nyquistGuard(fs, f))
        return;
    const double A = level(std::fabs(g));
    const double M = level(m);
    const double P = std::tan(M_PI * f / fs) * std::pow(std::sqrt(M), p) * std::pow(std::sqrt(A), 1.0 - p);
    const double s = std::sqrt(2.0) * P;
    const double P2 = P * P;
    const double o = 1.0 + s + P2;
    const double r = s / std::sqrt(A);
    const double t = P2 / A;
    const double u = 1.0 + r + t;
    double c[5];
    // Boost is o over u and cut is u over o, so the two are reciprocal. At 0 Hz the boost comes to
    // P2 / t = A, at fs / 2 to 1.
    if (g >= 0) {
        c[0] = o / u;
        c[1] = -2.0 * (1.0 - P2) / u;
        c[2] = (1.0 - s + P2) / u;
        c[3] = 2.0 * (1.0 - t) / u;
        c[4] = (r - 1.0 - t) / u;
    } else {
        c[0] = u / o;
        c[1] = -2.0 * (1.0 - t) / o;
        c[2] = (1.0 - r + t) / o;
        c[3] = 2.0 * (1.0 - P2) / o;
        c[4] = (s - 1.0 - P2) / o;
    }
    publish(c);
}

void FILTER2PEQ::setCoefHiShelf_2C(double fs, double f, double g, double p, double m)
{
    if (nyquistGuard(fs, f))
        return;
    const double A = level(std::fabs(g));
    const double M = level(m);
    const double l = std::tan(M_PI * f / fs) * std::pow(1.0 / std::sqrt(M), p) / std::pow(std::sqrt(A), 1.0 - p);
    const double s = std::sqrt(2.0) * l;
    const double o = l * l;
    const double r = 1.0 + s + o;
    const double t = std::sqrt(2.0 * A) * l;
    const double L = A * l * l;
    const double u = 1.0 + t + L;
    double c[5];
    if (g >= 0) {
        c[0] = A * r / u;
        c[1] = -2.0 * A * (1.0 - o) / u;
        c[2] = A * (1.0 - s + o) / u;
        c[3] = 2.0 * (1.0 - L) / u;
        c[4] = (t - 1.0 - L) / u;
    } else {
        // The numerator is divided by A * r but the feedback by r alone: the extra A is the
        // shelf's gain and must not enter the recursion.
        c[0] = u / (A * r);
        c[1] = -2.0 * (1.0 - L) / (A * r);
        c[2] = (1.0 - t + L) / (A * r);
        c[3] = 2.0 * (1.0 - o) / r;
        c[4] = (s - 1.0 - o) / r;
    }
    publish(c);
}

void FILTER2PEQ::setCoefByCopy(const FILTER2PEQ* other)
{
    if (!other || other == this)
        return;
    order = other->order;
    // The slots are left as they are, so a design already waiting in this object is still taken
    // over.
    std::memcpy(newCoef, other->newCoef, sizeof(double) * 5);
}

double FILTER2PEQ::power(double f, double fs) const
{
    const double* c = newCoef;
    const double w = 2.0 * M_PI * f / fs;
    const double c1 = std::cos(w), s1 = std::sin(w);
    const double c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    // H = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2), z^-k = cos kw - j sin kw
    const double nr = c[0] + c[1] * c1 + c[2] * c2;
    const double ni = -(c[1] * s1 + c[2] * s2);
    const double dr = 1.0 - c[3] * c1 - c[4] * c2;
    const double di = c[3] * s1 + c[4] * s2;
    const double den = dr * dr + di * di;
    // The negated comparison also sends NaN to -100. Before the first design the numerator is
    // zero, and the second test returns -100.
    if (!(den > 0.0))
        return -100.0;
    const double h2 = (nr * nr + ni * ni) / den;
    if (!(h2 > 0.0))
        return -100.0;
    return 10.0 * std::log10(h2);
}

// The running filter moves to the old set together with its state and so continues without a jump,
// while the new one starts from a zero state. The middle slot is taken whether fresh or not, so
// callers check pending() first.
void FILTER2PEQ::changeCoef()
{
    std::memcpy(oldCoef, runCoef, sizeof(double) * 5);
    // Handing the used slot back without kFresh clears the flag in the same step: with middle =
    // 2|4 and front = 0, middle becomes 0 and front 2.
    front = middle.exchange(front, std::memory_order_acq_rel) & kSlotMask;
    std::memcpy(runCoef, slots[front], sizeof(double) * 5);
    std::memcpy(oldState, curState, sizeof(double) * 4);
    std::memset(curState, 0, sizeof(double) * 4);
    counter = 0;
}

namespace {

// The running filter over x[0..n) in place, its state in registers; T is a
// double, or a pair of them (two sections side by side).
template <class T>
void steadyRun(const T* c, T* state, T* x, long n)
{
    // Local copies can stay in registers, as a write to x[i] cannot alias them. The state goes
    // back only after the loop.
    const T c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];
    T x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
    for (long i = 0; i < n; ++i) {
        const T v = x[i];
        const T y = c0 * v + c1 * x1 + c2 * x2 + c3 * y1 + c4 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        x[i] = y;
    }
    state[0] = x1;
    state[1] = x2;
    state[2] = y1;
    state[3] = y2;
}

}  // namespace

void FILTER2PEQ::calBlock(double fs, double* x, long n)
{
    long i = 0;
    // Goes sample by sample until the fade has ended and no design waits; a design found at the
    // end of one fade starts another.
    while (i < n && !(double(counter) >= fs * 10.0 / 1000.0 && !pending())) {
        x[i] = calFade(fs, x[i]);
        ++i;
    }
    if (i == n)
        return;
    steadyRun(runCoef, curState, x + i, n - i);
}

namespace {

Double2 lanes(const double* l, const double* r, int k)
{
    return Double2{l[k], r[k]};
}

void store(Double2 v, double* l, double* r, int k)
{
    l[k] = v[0];
    r[k] = v[1];
}

}  // namespace

// Both sections must be steady: neither counter nor pending() is looked at here.
void FILTER2PEQ::steadyPair(FILTER2PEQ& l, FILTER2PEQ& r, Double2* x, long n)
{
    Double2 c[5], st[4];
    for (int k = 0; k < 5; ++k)
        c[k] = lanes(l.runCoef, r.runCoef, k);
    for (int k = 0; k < 4; ++k)
        st[k] = lanes(l.curState, r.curState, k);
    steadyRun(c, st, x, n);
    for (int k = 0; k < 4; ++k)
        store(st[k], l.curState, r.curState, k);
}

// calFade on both lanes without its checks. The caller sets fadeTerm and fadeStep before a fade's
// first sample and keeps n within the rest of the fade. Terms and counters are stored back so that
// the fade can continue in the next block.
void FILTER2PEQ::fadePair(FILTER2PEQ& l, FILTER2PEQ& r, Double2* x, long n)
{
    Double2 c[5], o[5], s[4], t[4];
    for (int k = 0; k < 5; ++k) {
        c[k] = lanes(l.runCoef, r.runCoef, k);
        o[k] = lanes(l.oldCoef, r.oldCoef, k);
    }
    for (int k = 0; k < 4; ++k) {
        s[k] = lanes(l.curState, r.curState, k);
        t[k] = lanes(l.oldState, r.oldState, k);
    }
    Double2 term = {l.fadeTerm, r.fadeTerm};
    const Double2 step = {l.fadeStep, r.fadeStep};
    for (long i = 0; i < n; ++i) {
        const Double2 v = x[i];
        const Double2 y1 = c[0] * v + c[1] * s[0] + c[2] * s[1] + c[3] * s[2] + c[4] * s[3];
        const Double2 y2 = o[0] * v + o[1] * t[0] + o[2] * t[1] + o[3] * t[2] + o[4] * t[3];
        s[1] = s[0];
        s[0] = v;
        s[3] = s[2];
        s[2] = y1;
        t[1] = t[0];
        t[0] = v;
        t[3] = t[2];
        t[2] = y2;
        const Double2 w = 1.0 / (1.0 + term);
        term *= step;
        x[i] = w * y1 + (1.0 - w) * y2;
    }
    for (int k = 0; k < 4; ++k) {
        store(s[k], l.curState, r.curState, k);
        store(t[k], l.oldState, r.oldState, k);
    }
    l.fadeTerm = term[0];
    r.fadeTerm = term[1];
    l.counter += n;
    r.counter += n;
}

void FILTER2PEQ::calBlockPair(FILTER2PEQ& l, FILTER2PEQ& r, double fs, Double2* x, long n)
{
    const double N = fs * 10.0 / 1000.0;
    // Rounded up to agree with calFade, which fades while counter < N: at 22050 Hz N is 220.5 and
    // both give 221 samples.
    const long fadeLength = long(std::ceil(N));
    long i = 0;
    while (i < n) {
        // Together while both follow the same schedule (they almost always do:
        // both get every design); otherwise one after the other below.
        const bool waiting = l.pending();
        // Left and right are published one after the other, so one can be seen waiting without the
        // other. Counters stop at the end of a fade, so sections that fell out of step match again
        // once both rest.
        if (l.counter != r.counter || waiting != r.pending())
            break;
        if (double(l.counter) >= N) {
            if (!waiting) {
                steadyPair(l, r, x + i, n - i);
                return;
            }
            l.changeCoef();
            r.changeCoef();
        }
        if (l.counter == 0) {
            for (FILTER2PEQ* f : {&l, &r}) {
                f->fadeTerm = std::exp(5.0);
                f->fadeStep = std::exp(-10.0 / N);
            }
        }
        // Stops at the end of the block or of the fade. With a fade of 441, counter at 400 and 64
        // frames left, m is 41 and the other 23 go round the loop again.
        const long m = std::min(n - i, fadeLength - l.counter);
        fadePair(l, r, x + i, m);
        i += m;
    }
    while (i < n) {
        double a[64], b[64];
        const long m = std::min(n - i, 64L);
        for (long k = 0; k < m; ++k) {
            a[k] = x[i + k][0];
            b[k] = x[i + k][1];
        }
        l.calBlock(fs, a, m);
        r.calBlock(fs, b, m);
        for (long k = 0; k < m; ++k)
            x[i + k] = Double2{a[k], b[k]};
        i += m;
    }
}

void FILTER2PEQ::calBlockPairs3(FILTER2PEQ* const l[3], FILTER2PEQ* const r[3], double fs, Double2* x, long n)
{
    for (int k = 0; k < 3; ++k) {
        // One section not at rest sends all six through the general path, pair after pair over the
        // whole block.
        if (!l[k]->steady(fs) || !r[k]->steady(fs)) {
            for (int j = 0; j < 3; ++j)
                calBlockPair(*l[j], *r[j], fs, x, n);
            return;
        }
    }
    // Sample by sample through the three: each section's recursion overlaps
    // the others'.
    Double2 c[3][5], s[3][4];
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 5; ++j)
            c[k][j] = lanes(l[k]->runCoef, r[k]->runCoef, j);
        for (int j = 0; j < 4; ++j)
            s[k][j] = lanes(l[k]->curState, r[k]->curState, j);
    }
    for (long i = 0; i < n; ++i) {
        Double2 v = x[i];
        for (int k = 0; k < 3; ++k) {
            const Double2 y = c[k][0] * v + c[k][1] * s[k][0] + c[k][2] * s[k][1] + c[k][3] * s[k][2] + c[k][4] * s[k][3];
            s[k][1] = s[k][0];
            s[k][0] = v;
            s[k][3] = s[k][2];
            s[k][2] = y;
            v = y;
        }
        x[i] = v;
    }
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j)
            store(s[k][j], l[k]->curState, r[k]->curState, j);
}

void FILTER2PEQ::clearState()
{
    std::memset(curState, 0, sizeof(double) * 4);
    std::memset(oldState, 0, sizeof(double) * 4);
}

double FILTER2PEQ::calFade(double fs, double x)
{
    const double N = fs * 10.0 / 1000.0;
    // Tested before the fade branch, so that a waiting design starts its fade with this very
    // sample.
    if (double(counter) >= N && pending())
        changeCoef();
    if (double(counter) < N) {
        if (counter == 0) {
            // The logistic weight's exponential, stepped by one factor per sample.
            fadeTerm = std::exp(5.0);
            // The term runs from e^5 to e^-5 over N samples, so the new filter's weight starts at
            // 0.0067, passes 0.5 halfway and ends near 0.993.
            fadeStep = std::exp(-10.0 / N);
        }
        const double y1 = run(runCoef, curState, x);
        const double y2 = run(oldCoef, oldState, x);
        const double w = 1.0 / (1.0 + fadeTerm);
        fadeTerm *= fadeStep;
        ++counter;
        return w * y1 + (1.0 - w) * y2;
    }
    return run(runCoef, curState, x);
}
