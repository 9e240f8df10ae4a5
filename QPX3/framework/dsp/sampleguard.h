// Guards of the audio path: flush-to-zero for the length of a block, and a
// cheap check of a block for samples that are not finite.
//
// Decaying filters, envelopes and reverb tails reach subnormal numbers in
// silence, where every operation costs many times its normal price. A block
// runs under ScopedFlushDenormals: subnormal results become zero and
// subnormal operands count as zero; the caller's mode comes back at the end
// of the scope, so the host's own code is never affected.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

class ScopedFlushDenormals {
public:
    ScopedFlushDenormals() : saved(read())
    {
        const unsigned wanted = saved | kBits;
        if (wanted != saved)
            write(wanted);
    }
    ~ScopedFlushDenormals()
    {
        if (read() != saved)
            write(saved);
    }

    // True when this thread flushes subnormal results and operands now.
    static bool active() { return kBits != 0 && (read() & kBits) == kBits; }

private:
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

#if defined(__x86_64__) || defined(__i386__)
    // MXCSR: flush to zero (bit 15), denormals are zero (bit 6).
    static constexpr unsigned kBits = 0x8040u;
    static unsigned read() { return _mm_getcsr(); }
    static void write(unsigned v) { _mm_setcsr(v); }
#elif defined(__aarch64__)
    // FPCR: FZ (bit 24) covers both results and operands.
    static constexpr unsigned kBits = 1u << 24;
    static unsigned read()
    {
        uint64_t v;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(v));
        return unsigned(v);
    }
    static void write(unsigned v) { __asm__ __volatile__("msr fpcr, %0" : : "r"(uint64_t(v))); }
#else
    static constexpr unsigned kBits = 0;
    static unsigned read() { return 0; }
    static void write(unsigned) {}
#endif

    unsigned saved;
};

// Index of the first sample of x[0..n) that is NaN or infinite, n when all
// are finite. The scan is a branch-free reduction over the exponent bits;
// only a block that has one is searched again.
inline long FirstNonFinite(const float* x, long n)
{
    uint32_t any = 0;
    for (long i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        any |= uint32_t((bits & 0x7F800000u) == 0x7F800000u);
    }
    if (!any)
        return n;
    for (long i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        if ((bits & 0x7F800000u) == 0x7F800000u)
            return i;
    }
    return n;
}

// The same for doubles.
inline long FirstNonFinite(const double* x, long n)
{
    uint64_t any = 0;
    for (long i = 0; i < n; ++i) {
        uint64_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        any |= uint64_t((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull);
    }
    if (!any)
        return n;
    for (long i = 0; i < n; ++i) {
        uint64_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull)
            return i;
    }
    return n;
}
