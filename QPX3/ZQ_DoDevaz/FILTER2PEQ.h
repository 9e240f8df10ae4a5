// FILTER2PEQ: one second-order section with the channel strip's own
// designs (peaking band, first- and second-order shelves), a click-free
// 10 ms crossfade from the old to a new design, and the power response of
// the last design for the graphs.
//
// Threads: the designs (setCoef..., setCoefByCopy, power) run on the
// control thread; cal and changeCoef on the audio thread. A design is handed
// over through a three-slot exchange with one atomic word: no lock, no
// allocation, and while a fade runs only the latest design waits.
#pragma once

#include "framework/dsp/fastmath.h"

#include <atomic>

class FILTER2PEQ {
public:
    FILTER2PEQ();
    ~FILTER2PEQ();

    // [control thread] Each design becomes the pending one.
    void setCoefPEQ_C(double fs, double f, double g, double Q, double p, double m);
    void setCoefLowShelf_C(double fs, double f, double g, double p, double m);
    void setCoefHiShelf_C(double fs, double f, double g, double p, double m);
    void setCoefLowShelf_2C(double fs, double f, double g, double p, double m);
    void setCoefHiShelf_2C(double fs, double f, double g, double p, double m);
    // [control thread] The other's last design, not handed to the audio side.
    void setCoefByCopy(const FILTER2PEQ* other);
    // [control thread] dB of the last design; -100 when |H|^2 is not positive.
    double power(double f, double fs) const;
    // [control thread] The last design {b0, b1, b2, a1, a2}.
    const double* getNewCoef() const { return newCoef; }

    // [audio thread] The steady state runs inline; a fade or a waiting
    // design goes through calFade.
    double cal(double fs, double x)
    {
        if (double(counter) >= fs * 10.0 / 1000.0 && !pending())
            return run(runCoef, curState, x);
        return calFade(fs, x);
    }
    void changeCoef();
    // [audio thread] cal over x[0..n) in place. A design that arrives while
    // the steady part runs waits for the next call.
    void calBlock(double fs, double* x, long n);
    // [audio thread] calBlock of two sections at once: l on the first lane
    // of x, r on the second. Each lane gets exactly what calBlock gives.
    static void calBlockPair(FILTER2PEQ& l, FILTER2PEQ& r, double fs, Double2* x, long n);
    // [audio thread] Three pairs in a row (l[0] then l[1] then l[2]), as
    // calBlockPair of each in turn; in one pass while all six rest.
    static void calBlockPairs3(FILTER2PEQ* const l[3], FILTER2PEQ* const r[3], double fs, Double2* x, long n);
    // [audio thread] No fade running and no design waiting: the section is
    // its running coefficients and state alone, which a caller may then run
    // itself ({b0, b1, b2, a1, a2} and {x1, x2, y1, y2}).
    bool steady(double fs) const { return double(counter) >= fs * 10.0 / 1000.0 && !pending(); }
    const double* runningCoef() const { return runCoef; }
    double* runningState() { return curState; }
    // [audio thread] Zeroes the running and the fading state; the designs
    // and a fade in progress stay.
    void clearState();

    // One sample of the difference equation with coefficients c and state
    // s ({x1, x2, y1, y2}); T is a double or a pair of them.
    template <class T>
    static T step(const T* c, T* s, T x)
    {
        const T y = c[0] * x + c[1] * s[0] + c[2] * s[1] + c[3] * s[2] + c[4] * s[3];
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        return y;
    }

    // The Q a peaking design uses after its rate-dependent correction.
    static double CorrectedQ(double fs, double f, double Q);

private:
    FILTER2PEQ(const FILTER2PEQ&) = delete;
    FILTER2PEQ& operator=(const FILTER2PEQ&) = delete;

    void _setOrder(long order);
    void publish(const double c[5]);
    bool nyquistGuard(double fs, double f);
    bool pending() const { return (middle.load(std::memory_order_acquire) & kFresh) != 0; }
    double calFade(double fs, double x);
    static void steadyPair(FILTER2PEQ& l, FILTER2PEQ& r, Double2* x, long n);
    static void fadePair(FILTER2PEQ& l, FILTER2PEQ& r, Double2* x, long n);
    static double run(const double* c, double* s, double x) { return step(c, s, x); }

    enum : unsigned { kSlotMask = 3u, kFresh = 4u };

    double* curState;  // x1, x2, y1, y2 of the running filter
    double* newCoef;   // last design (control side)
    double* runCoef;   // coefficients in effect
    double* oldState;  // state of the filter fading out
    double* oldCoef;   // coefficients fading out
    long order;
    long counter;      // samples since the last takeover
    double fadeTerm;   // exp(-10 (counter - N / 2) / N), stepped by fadeStep
    double fadeStep;

    double slots[3][5];
    std::atomic<unsigned> middle;  // slot index | kFresh when a design waits
    unsigned back;                 // control side's slot
    unsigned front;                // audio side's slot
};
