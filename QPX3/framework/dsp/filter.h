// FILTER: a cascade of biquads and an optional first-order section, with
// Butterworth, Chebyshev and inverse-Chebyshev designs, Q designs, one-pole
// sections, shelves and peaks, and the response of the current
// coefficients. Double precision throughout.
//
// A biquad computes y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2: a1 and a2 are
// stored with the sign with which they are added.
//
// One thread at a time (the processors' audio thread). cal() does not
// allocate; designs allocate only when the order changes.
#pragma once

class FILTER {
public:
    FILTER();
    explicit FILTER(long order);
    ~FILTER();

    // Reallocates for the order and zeroes everything. Throws SMacException
    // when memory runs out, leaving no sections.
    void setOrder(long order);
    void clear();
    void clearDelay();
    void setDelay(double v);

    double cal(double x);
    // Through the first n / 2 biquads only.
    double cal(long n, double x);
    double cal(long x) { return cal(double(x)); }
    // Without this, an int argument would be ambiguous.
    double cal(int x) { return cal(double(x)); }

    void getCoef(double* out) const;
    void getOCoef(double* out) const;
    // The first-order section's state {x1, y1}, for a caller that runs the
    // section itself (getOCoef gives its {b0, b1, a1}).
    void getOState(double* out) const;
    void setOState(const double* in);
    double power(double f, double fs) const;
    double phase(double f, double fs) const;

    long getOrder() const { return order; }
    long getSections() const { return sectionOrder / 2; }
    bool hasFirstOrder() const { return firstOrder != 0; }

    // Butterworth.
    void setCoefLPF(long n, double fc, double fs);
    void setCoefHPF(long n, double fc, double fs);
    void setCoefLPF(double fc, double fs) { setCoefLPF(2, fc, fs); }
    void setCoefHPF(double fc, double fs) { setCoefHPF(2, fc, fs); }
    // Chebyshev type I; ripple in dB.
    void setCoefLPFChev(long n, double fc, double ripple, double fs);
    void setCoefHPFChev(long n, double fc, double ripple, double fs);
    // Inverse Chebyshev; stopband attenuation 96 - attenuation / 10 dB.
    void setCoefLPFIChev(long n, double fc, double attenuation, double fs);
    void setCoefHPFIChev(long n, double fc, double attenuation, double fs);
    // Band designs of order 2n.
    void setCoefBPF(long n, double f1, double f2, double fs);
    void setCoefBEF(long n, double f1, double f2, double fs);
    void setCoefBPFChev(long n, double f1, double f2, double ripple, double fs);
    void setCoefBEFChev(long n, double f1, double f2, double ripple, double fs);
    void setCoefBPFIChev(long n, double f1, double f2, double attenuation, double fs);
    void setCoefBEFIChev(long n, double f1, double f2, double attenuation, double fs);
    // Second order from a quality factor.
    void setCoefBPF_Q(double fc, double q, double fs);
    void setCoefBPFQfct(double fc, double q, double fs);
    void setCoefLPFQfct(double fc, double q, double fs);
    void setCoefHPFQfct(double fc, double q, double fs);
    // One-pole smoother and DC blocker.
    void setDcfLPF(double fc, double fs);
    void setDcfHPF(double fc, double fs);
    void setDcfLPF(double g);
    void setDcfHPF(double g);
    // Shelves (gain in dB).
    void setCoefLOWS_A(double fc, double gain, double fs);
    void setCoefLOWS_B(double fc, double gain, double fs);
    void setCoefHIGS_A(double fc, double gain, double fs);
    void setCoefHIGS_B(double fc, double gain, double fs);
    void setCoefLOWS_2A(double fc, double gain, double fs);
    void setCoefLOWS_2B(double fc, double gain, double fs);
    void setCoefHIGS_2A(double fc, double gain, double fs);
    void setCoefHIGS_2B(double fc, double gain, double fs);
    void setCoefLOWS_PM_2A(double fc, double gain, double fs);
    void setCoefLOWS_PM_2B(double fc, double gain, double fs);
    void setCoefHIGS_PM_2A(double fc, double gain, double fs);
    void setCoefHIGS_PM_2B(double fc, double gain, double fs);
    void setCoefLOWS(double fc, double gain, double fs);
    void setCoefHIGS(double fc, double gain, double fs);
    void setCoefLOWS_2(double fc, double gain, double fs);
    void setCoefHIGS_2(double fc, double gain, double fs);
    // variant 1: B; any other: A.
    void setCoefLOWS(double fc, double gain, double fs, short variant);
    void setCoefHIGS(double fc, double gain, double fs, short variant);
    void setCoefLOWS_2(double fc, double gain, double fs, short variant);
    void setCoefHIGS_2(double fc, double gain, double fs, short variant);
    // Shelves with a warped corner (p, reference gain in dB; -100 dB is 0).
    void setCoefLowShelf_C(double fs, double fc, double gain, double p, double referenceGain);
    void setCoefHiShelf_C(double fs, double fc, double gain, double p, double referenceGain);
    void setCoefLowShelf_2C(double fs, double fc, double gain, double p, double referenceGain);
    void setCoefHiShelf_2C(double fs, double fc, double gain, double p, double referenceGain);
    // Peaks.
    void setCoefPDFCQ(double fc, double fs, double gain, double q);
    void setCoefPDFPQ(double fc, double fs, double gain, double q);
    void setCoef(double fc, double fs, double gain, double q) { setCoefPDFPQ(fc, fs, gain, q); }

private:
    FILTER(const FILTER&) = delete;
    FILTER& operator=(const FILTER&) = delete;

    // Reallocates and clears only when the order changes.
    void prepare(long order);
    void release();
    double* sec(long k) { return coef + 5 * k; }

    void LpfCoefToZet(long k, double a, double b);
    void HpfCoefToZet(long k, double a, double b);
    void BpfCoefToZet(long k, double a, double b);
    void BefCoefToZet(long k, double a, double b, double c);
    void IChevLpfCoefToZet(long k, double a, double b, double c);
    void IChevHpfCoefToZet(long k, double a, double b, double c);
    void scale(long k, double s);
    // The first-order section of an odd low-pass or high-pass design.
    void firstOrderLPF(double g);
    void firstOrderHPF(double r);
    template <class Pair, class Odd>
    void chebyshevBand(long n, double f1, double f2, double ripple, double fs, Pair pair, Odd odd);
    // Writes biquad 0 from N / D, or D / N for a cut.
    void setSection(const double n[3], const double d[3], bool boost);
    void shelf2(bool high, bool variantB, double root, double fc, double gain, double fs);

    double* state; // x1, x2, y1, y2 per biquad
    double* coef;  // b0, b1, b2, a1, a2 per biquad
    double ox1, oy1;
    double ob0, ob1, oa1;
    long sectionOrder;
    long firstOrder;
    long order;
};
