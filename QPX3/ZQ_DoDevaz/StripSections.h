// The channel strip's filter stages, each once: the side chain (10 Hz
// high-pass, then the side-chain section) and the equaliser (low shelf,
// middle band, high shelf), with the one-sample form (the reference) beside
// the forms that run a chunk with left and right side by side, and the
// register forms the resting strip runs while every section is steady.
#pragma once

#include "FILTER2PEQ.h"

#include "framework/dsp/fastmath.h"
#include "framework/dsp/filter.h"

// One channel's equaliser: three non-owning pointers.
struct CEqAll {
    FILTER2PEQ* lowShelf;
    FILTER2PEQ* middleBand;
    FILTER2PEQ* highShelf;
};

namespace strip {

// Two steady sections (left lane, right lane) run in registers.
struct SectionPair {
    Double2 c[5];
    Double2 s[4];

    void load(FILTER2PEQ& l, FILTER2PEQ& r)
    {
        for (int k = 0; k < 5; ++k)
            c[k] = Double2{l.runningCoef()[k], r.runningCoef()[k]};
        for (int k = 0; k < 4; ++k)
            s[k] = Double2{l.runningState()[k], r.runningState()[k]};
    }
    void save(FILTER2PEQ& l, FILTER2PEQ& r) const
    {
        for (int k = 0; k < 4; ++k) {
            l.runningState()[k] = s[k][0];
            r.runningState()[k] = s[k][1];
        }
    }
    // The section with the last output's term added last: one product and
    // one sum between one output and the next.
    Double2 runShort(Double2 x)
    {
        const Double2 y = ((c[0] * x + c[1] * s[0]) + (c[2] * s[1] + c[4] * s[3])) + c[3] * s[2];
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        return y;
    }
    // Both lanes without their x2 and y2 terms.
    bool firstOrder() const
    {
        return c[2][0] == 0.0 && c[2][1] == 0.0 && c[4][0] == 0.0 && c[4][1] == 0.0;
    }
    // runShort while firstOrder() holds, x2 and y2 left behind: keepSecond
    // before the last sample of a run sets them.
    Double2 runFirstOrder(Double2 x)
    {
        const Double2 y = (c[0] * x + c[1] * s[0]) + c[3] * s[2];
        s[0] = x;
        s[2] = y;
        return y;
    }
    void keepSecond()
    {
        s[1] = s[0];
        s[3] = s[2];
    }
};

// Two high-passes (left lane, right lane), while each is one first-order
// section, run in registers.
struct HighPassPair {
    Double2 b0, b1, a1, x1, y1;

    static bool fits(const FILTER& l, const FILTER& r)
    {
        return l.getSections() == 0 && r.getSections() == 0 && l.hasFirstOrder() && r.hasFirstOrder();
    }
    void load(const FILTER& l, const FILTER& r);
    void save(FILTER& l, FILTER& r) const;
    Double2 run(Double2 x)
    {
        const Double2 y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

// The side chains of both channels: what the compressor hears.
class SideChain {
public:
    // [control thread] The 10 Hz first-order high-pass of both channels.
    void setHighPass(double fs, double f);
    // [control thread] The side-chain section of both channels.
    void design(double fs, double f, double gain, double Q, double bandwidth, double scale);

    // [audio thread] One sample of channel c: the reference.
    double cal(int c, double fs, double x) { return section[c].cal(fs, hpf[c].cal(x)); }
    // [audio thread] n frames, left on the first lane, right on the second.
    void run(double fs, const Double2* in, Double2* out, long n);
    // [audio thread] Both high-passes first-order and both sections steady:
    // then Running may take the chain over.
    bool steady(double fs) const;
    void clear();

    // The steady chain in registers, from construction to save().
    struct Running {
        explicit Running(SideChain& chain) : chain(chain)
        {
            hp.load(chain.hpf[0], chain.hpf[1]);
            side.load(chain.section[0], chain.section[1]);
        }
        void save()
        {
            hp.save(chain.hpf[0], chain.hpf[1]);
            side.save(chain.section[0], chain.section[1]);
        }
        Double2 run(Double2 x) { return side.runShort(hp.run(x)); }

        SideChain& chain;
        HighPassPair hp;
        SectionPair side;
    };

private:
    FILTER hpf[2];
    FILTER2PEQ section[2];
};

// The three sections of both channels, in the order low shelf, middle
// band, high shelf.
class Equaliser {
public:
    Equaliser();
    Equaliser(const Equaliser&) = delete;
    Equaliser& operator=(const Equaliser&) = delete;

    // [control thread] Both channels' section of a band.
    void designLow(double fs, double f, double gain, double slope, double scale);
    void designMiddle(double fs, double f, double gain, double Q, double bandwidth, double scale);
    void designHigh(double fs, double f, double gain, double slope, double scale);
    // [control thread] dB of the left section of band 1 (low), 2 (middle)
    // or 3 (high); the sum of the three for any other band.
    double power(short band, double f, double fs) const;

    // [audio thread] One sample through one channel's sections: the
    // reference.
    static double cal(const CEqAll& s, double fs, double x)
    {
        x = s.lowShelf->cal(fs, x);
        x = s.middleBand->cal(fs, x);
        return s.highShelf->cal(fs, x);
    }
    // [audio thread] n frames in place: both lanes, or the first lane alone
    // (scratch holds n values then).
    void run(double fs, Double2* x, long n, bool two, double* scratch);
    bool steady(double fs) const;
    void clear();

    // The steady sections in registers, from construction to save().
    struct Running {
        explicit Running(Equaliser& eq) : eq(eq)
        {
            low.load(eq.low[0], eq.low[1]);
            middle.load(eq.middle[0], eq.middle[1]);
            high.load(eq.high[0], eq.high[1]);
        }
        void save()
        {
            low.save(eq.low[0], eq.low[1]);
            middle.save(eq.middle[0], eq.middle[1]);
            high.save(eq.high[0], eq.high[1]);
        }
        // Both shelves first-order designs: run() may leave their zero taps
        // out (runFirstOrder), with keepSecond() before the last frame.
        bool shelvesFirstOrder() const { return low.firstOrder() && high.firstOrder(); }
        template <bool firstOrder>
        Double2 run(Double2 y)
        {
            y = firstOrder ? low.runFirstOrder(y) : low.runShort(y);
            y = middle.runShort(y);
            return firstOrder ? high.runFirstOrder(y) : high.runShort(y);
        }
        void keepSecond()
        {
            low.keepSecond();
            high.keepSecond();
        }

        Equaliser& eq;
        SectionPair low, middle, high;
    };

    CEqAll left;
    CEqAll right;

private:
    FILTER2PEQ low[2];
    FILTER2PEQ middle[2];
    FILTER2PEQ high[2];
};

}  // namespace strip
