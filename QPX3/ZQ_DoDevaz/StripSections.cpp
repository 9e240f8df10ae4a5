/*
 * Runs the side chain and the three-band equaliser on blocks of stereo frames, with left and right
 * as two lanes of one value. Both channels get the same designs, which lets the two sections of a
 * pair fade and rest together and share one pass. The steady() tests tell when the register forms
 * in the header may take over from the run methods.
 */
#include "StripSections.h"

#include <initializer_list>

namespace strip {

// Valid only while fits() holds. The filters keep their old state until save() writes x1 and y1
// back; coefficients are never written back.
void HighPassPair::load(const FILTER& l, const FILTER& r)
{
    double cl[3], cr[3], sl[2], sr[2];
    l.getOCoef(cl);
    r.getOCoef(cr);
    l.getOState(sl);
    r.getOState(sr);
    b0 = Double2{cl[0], cr[0]};
    b1 = Double2{cl[1], cr[1]};
    a1 = Double2{cl[2], cr[2]};
    x1 = Double2{sl[0], sr[0]};
    y1 = Double2{sl[1], sr[1]};
}

void HighPassPair::save(FILTER& l, FILTER& r) const
{
    const double sl[2] = {x1[0], y1[0]}, sr[2] = {x1[1], y1[1]};
    l.setOState(sl);
    r.setOState(sr);
}

// ---- side chain ----------------------------------------------------------------

void SideChain::setHighPass(double fs, double f)
{
    hpf[0].setCoefHPF(1, f, fs);
    hpf[1].setCoefHPF(1, f, fs);
}

void SideChain::design(double fs, double f, double gain, double Q, double bandwidth, double scale)
{
    // These are two separate hand-overs, so the audio thread may see the left design first;
    // calBlockPair then runs the channels one by one.
    section[0].setCoefPEQ_C(fs, f, gain, Q, bandwidth, scale);
    section[1].setCoefPEQ_C(fs, f, gain, Q, bandwidth, scale);
}

void SideChain::run(double fs, const Double2* in, Double2* out, long n)
{
    // The 10 Hz high-pass is one first-order section: run here on both
    // lanes; any other design goes through the filter itself.
    if (HighPassPair::fits(hpf[0], hpf[1])) {
        HighPassPair hp;
        hp.load(hpf[0], hpf[1]);
        for (long i = 0; i < n; ++i)
            out[i] = hp.run(in[i]);
        hp.save(hpf[0], hpf[1]);
    } else {
        for (long i = 0; i < n; ++i)
            out[i] = Double2{hpf[0].cal(in[i][0]), hpf[1].cal(in[i][1])};
    }
    // The section works in place on the high-passed signal, so this must come after either branch
    // above has filled out.
    FILTER2PEQ::calBlockPair(section[0], section[1], fs, out, n);
}

bool SideChain::steady(double fs) const
{
    return HighPassPair::fits(hpf[0], hpf[1]) && section[0].steady(fs) && section[1].steady(fs);
}

void SideChain::clear()
{
    for (int c = 0; c < 2; ++c) {
        hpf[c].clearDelay();
        section[c].clearState();
    }
}

// ---- equaliser -------------------------------------------------------------------

Equaliser::Equaliser() : left{&low[0], &middle[0], &high[0]}, right{&low[1], &middle[1], &high[1]} {}

void Equaliser::designLow(double fs, double f, double gain, double slope, double scale)
{
    low[0].setCoefLowShelf_C(fs, f, gain, slope, scale);
    low[1].setCoefLowShelf_C(fs, f, gain, slope, scale);
}

void Equaliser::designMiddle(double fs, double f, double gain, double Q, double bandwidth, double scale)
{
    middle[0].setCoefPEQ_C(fs, f, gain, Q, bandwidth, scale);
    middle[1].setCoefPEQ_C(fs, f, gain, Q, bandwidth, scale);
}

void Equaliser::designHigh(double fs, double f, double gain, double slope, double scale)
{
    high[0].setCoefHiShelf_C(fs, f, gain, slope, scale);
    high[1].setCoefHiShelf_C(fs, f, gain, slope, scale);
}

double Equaliser::power(short band, double f, double fs) const
{
    // The left sections answer for both channels. The bands run in series, so their dB values add:
    // 6, -2 and 0 give 4.
    switch (band) {
    case 1: return low[0].power(f, fs);
    case 2: return middle[0].power(f, fs);
    case 3: return high[0].power(f, fs);
    default: return low[0].power(f, fs) + middle[0].power(f, fs) + high[0].power(f, fs);
    }
}

void Equaliser::run(double fs, Double2* x, long n, bool two, double* scratch)
{
    if (two) {
        FILTER2PEQ* const l[3] = {&low[0], &middle[0], &high[0]};
        FILTER2PEQ* const r[3] = {&low[1], &middle[1], &high[1]};
        FILTER2PEQ::calBlockPairs3(l, r, fs, x, n);
        return;
    }
    // Only the left sections advance here. The right lane stays untouched, and the right sections
    // keep their state, fade position and any waiting design.
    for (long i = 0; i < n; ++i)
        scratch[i] = x[i][0];
    for (FILTER2PEQ* f : {&low[0], &middle[0], &high[0]})
        f->calBlock(fs, scratch, n);
    for (long i = 0; i < n; ++i)
        x[i][0] = scratch[i];
}

bool Equaliser::steady(double fs) const
{
    // The right sections count even after one-lane runs, so a design waiting there keeps this
    // false until both lanes run again.
    for (const FILTER2PEQ* f : {&low[0], &low[1], &middle[0], &middle[1], &high[0], &high[1]}) {
        if (!f->steady(fs))
            return false;
    }
    return true;
}

void Equaliser::clear()
{
    // Only the signal history goes: a fade in progress continues, with both of its filters
    // starting from silence.
    for (FILTER2PEQ* f : {&low[0], &low[1], &middle[0], &middle[1], &high[0], &high[1]})
        f->clearState();
}

}  // namespace strip
