// The channel strip's compressor stages, each once: the detector's level,
// the envelope follower and the knee's gain, with the scalar form (one
// sample, the reference) beside the forms that run two frames (Double2) or,
// while the strip rests, four values in single precision (Float4). The
// vector forms give, lane by lane, the scalar formula.
#pragma once

#include "framework/dsp/fastmath.h"

#include <algorithm>
#include <cmath>

namespace strip {

// A scalar in every lane of V (V a double, a Double2 or a Float4).
template <class V>
struct Lanes;
template <>
struct Lanes<double> {
    using Scalar = double;
    static double all(double x) { return x; }
};
template <>
struct Lanes<Double2> {
    using Scalar = double;
    static Double2 all(double x) { return Double2{x, x}; }
};
template <>
struct Lanes<Float4> {
    using Scalar = float;
    static Float4 all(float x) { return Float4{x, x, x, x}; }
};

// The detector: the louder side chain over the threshold in log10 units
// (1 unit = 20 dB), floored at -1.5 below 0.0316 (about -30 dB).
struct Detector {
    template <class V>
    static V level(V v)
    {
        using L = Lanes<V>;
        using S = typename L::Scalar;
        return v >= L::all(S(0.0316)) ? FastLog10(v) : L::all(S(-1.5));
    }
};

// The knee: above `top` the straight line, between -top and top the
// quadratic a (e + top)^2, below nothing; the gain is 10^exponent.
struct KneeCurve {
    double top;
    double a;

    // 0 soft (+-26 dB), 1 middle (+-10 dB), any other hard.
    static KneeCurve of(short knee)
    {
        switch (knee) {
        case 0: return {1.3, 0.19231};
        case 1: return {0.5, 0.5};
        default: return {0.0, 0.0};
        }
    }

    // The exponent for an envelope e with slope S.
    template <class V>
    V exponent(V e, V S) const
    {
        using L = Lanes<V>;
        using T = typename L::Scalar;
        const V t = L::all(T(top));
        const V above = e + t;
        return e > t ? -S * e : (e > -t ? -S * T(a) * above * above : L::all(T(0)));
    }
    template <class V>
    V gain(V e, V S) const
    {
        return FastPow10(exponent(e, S));
    }
};

// The envelope follower in log10 units, towards a level L from e. With
// k = 6.25 A and c = 0.00018: rising, k t^2 - c with t = d + sqrt(c / k), at
// most 92.5 % of the gap d; falling, 8 (k t^2 - c) with t = d / 8 +
// sqrt(c / k), t at least 0, never faster than -0.4 R a sample.
struct EnvelopeFollower {
    static constexpr double kC = 0.00018;
    double k = 0;          // 6.25 A
    double root = 0;       // sqrt(c / k)
    double fallLimit = 0;  // -0.4 R

    void prepare(double attackCoef, double releaseCoef)
    {
        k = 6.25 * attackCoef;
        root = std::sqrt(kC / k);
        fallLimit = -0.4 * releaseCoef;
    }

    // One step: the reference.
    double step(double e, double L) const
    {
        const double d = L - e;
        // Both directions at once, without a branch: rising on the first
        // lane (t = d + root), falling on the second (t = d / 8 + root), t at
        // least 0. The fall's 8 (k t^2 - c) is taken as 8k t^2 - 8c: equal,
        // one product fewer (eight times a double is exact).
        const Double2 zero = {0.0, 0.0};
        const Double2 t0 = Double2{d, d * 0.125} + root;
        const Double2 t = t0 > 0.0 ? t0 : zero;
        const Double2 s = Double2{k, 8.0 * k} * t * t - Double2{kC, 8.0 * kC};
        const Double2 rise = Double2{1, 1} * std::min(s[0], 0.925 * d);
        const Double2 fall = Double2{1, 1} * std::max(s[1], fallLimit);
        const Double2 step = Double2{d, d} > 0.0 ? rise : fall;
        return e + step[0];
    }

    // The same step rearranged so that the recursion through e is one
    // product and one sum long: rising, d min(k d + 2 k root, 0.925);
    // falling, D (k / 8 D + 2 k root) with D = max(d, dFloor), where dFloor
    // is the step's lowest point (-8 root) or where it reaches the fall
    // limit. The terms in the level alone are off the recursion.
    struct Short {
        double k, k8, kr2, dFloor, fallFloor;

        double step(double e, double L) const
        {
            const double d = L - e;
            const double rise = d * std::min(k * L + kr2 - k * e, 0.925);
            const double fall = std::max(d, dFloor) * std::max(k8 * L + kr2 - k8 * e, fallFloor);
            return e + (d > 0 ? rise : fall);
        }
    };
    Short shortForm() const
    {
        Short s;
        s.k = k;
        s.k8 = k * 0.125;
        s.kr2 = 2.0 * k * root;
        const double disc = k * (4.0 * kC + 0.5 * fallLimit);
        s.dFloor = disc > 0 ? (std::sqrt(disc) - s.kr2) * 4.0 / k : -8.0 * root;
        s.fallFloor = s.k8 * s.dFloor + s.kr2;
        return s;
    }
};

}  // namespace strip
