#include "EmuSReverb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
enum { kFresh = 4 };

// A left and a right value side by side: the two sides of the program do
// the same operations in the same order, so they run as one.
#if defined(__SSE2__)
struct V2 {
    __m128d v;
};
inline V2 operator+(V2 a, V2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline V2 operator*(V2 a, V2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline V2 both(double l, double r) { return {_mm_set_pd(r, l)}; }
inline V2 load(const double* l, const double* r) { return {_mm_loadh_pd(_mm_load_sd(l), r)}; }
inline void store(double* l, double* r, V2 x)
{
    _mm_storel_pd(l, x.v);
    _mm_storeh_pd(r, x.v);
}
inline V2 loadPair(const double* p) { return {_mm_loadu_pd(p)}; }
inline void storePair(double* p, V2 x) { _mm_storeu_pd(p, x.v); }
inline double left(V2 x) { return _mm_cvtsd_f64(x.v); }
inline double right(V2 x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x.v, x.v)); }
#else
struct V2 {
    double l, r;
};
inline V2 operator+(V2 a, V2 b) { return {a.l + b.l, a.r + b.r}; }
inline V2 operator*(V2 a, V2 b) { return {a.l * b.l, a.r * b.r}; }
inline V2 both(double l, double r) { return {l, r}; }
inline V2 load(const double* l, const double* r) { return {*l, *r}; }
inline void store(double* l, double* r, V2 x) { *l = x.l, *r = x.r; }
inline V2 loadPair(const double* p) { return {p[0], p[1]}; }
inline void storePair(double* p, V2 x) { p[0] = x.l, p[1] = x.r; }
inline double left(V2 x) { return x.l; }
inline double right(V2 x) { return x.r; }
#endif

// The address registers each stage of the program reads and writes; the
// stages run one after the other over a run of pairs (ProcessFx).
struct Stage {
    uint8_t reads[16];
    uint8_t writes[8];
    uint8_t readCount, writeCount;
};
const Stage kStages[] = {
    {{1, 3, 5, 7, 9, 11}, {0, 2, 4, 36, 6, 8, 10, 41}, 6, 8},
    {{37, 38, 39, 40, 13, 42, 43, 44, 45, 15}, {12, 14}, 10, 2},
    {{52, 49, 50, 51, 59, 17, 66, 63, 64, 65, 73, 19}, {16, 46, 18, 60}, 12, 4},
    {{21, 23, 25, 27, 47, 48, 69, 70, 71, 72, 67, 68}, {24, 22, 26, 20}, 12, 4},
    {{29, 31, 33, 35, 61, 62, 55, 56, 57, 58, 53, 54}, {32, 30, 34, 28}, 12, 4},
};
const int kStageCount = int(sizeof(kStages) / sizeof(kStages[0]));

// One side's registers in the first stages: input gain, filters and state
// words; diffusion all-passes (first float register, first line register:
// apf0..2 as write/read pairs), diffusion mix and early line; early taps 1
// to 4 and their gains (and the scale of taps 3 and 4 after them), early
// all-pass and its line, state words; tank line (write, taps 1 to 13 after
// it), its gains (early signal first, feedback last), tank all-pass and its
// line, damping filter and state words.
struct Side {
    uint8_t inGain, inFilters, inState, diffApf, diffLines, diffMix, earlyLine;
    uint8_t taps, tapGains, earlyApf, earlyApfLine, earlyState;
    uint8_t tank, tankGains, tankApf, tankApfLine, damping, tankState;
};
const Side kSideRegs[2] = {
    {0, 4, 0, 46, 0, 120, 36, 37, 124, 72, 12, 6, 46, 134, 80, 16, 22, 10},
    {1, 10, 3, 59, 6, 122, 41, 42, 129, 76, 14, 8, 60, 149, 84, 18, 25, 12},
};

// One side's late chain: its first line register (apf6's write; apf6..9
// follow as write/read pairs), first all-pass and filter registers, state
// words, and the registers of its mix and output.
struct LateSide {
    uint8_t lines, apf, filters, state, outState;
    uint8_t mix[13];
    uint8_t mixReads[8];
    uint8_t out[7];
};
const LateSide kLateSides[2] = {
    {20, 88, 28, 14, 20, {165, 164, 134, 135, 136, 171, 158, 159, 160, 161, 170, 156, 157},
     {47, 48, 69, 70, 71, 72, 67, 68}, {173, 172, 2, 181, 177, 176, 180}},
    {28, 104, 37, 17, 22, {169, 168, 149, 150, 151, 167, 143, 144, 145, 146, 166, 141, 142},
     {61, 62, 55, 56, 57, 58, 53, 54}, {175, 174, 3, 183, 179, 178, 182}},
};

// Running the two sides side by side moves some of the right side's steps of
// a pair before steps of the left side: no register of the first list of
// a row may meet one of its second list. Per stage (the late chains as one):
// the left side's writes against every right register; and in the late
// chains the right all-pass writes against the left mix's reads.
struct Sides {
    uint8_t first[4];
    uint8_t second[16];
    uint8_t firstCount, secondCount;
};
const Sides kSides[] = {
    {{0, 2, 4, 36}, {7, 9, 11, 6, 8, 10, 41}, 4, 7},
    {{12}, {42, 43, 44, 45, 15, 14}, 1, 6},
    {{16, 46}, {66, 63, 64, 65, 73, 19, 18, 60}, 2, 8},
    {{24, 22, 26, 20}, {29, 31, 33, 35, 61, 62, 55, 56, 57, 58, 53, 54, 32, 30, 34, 28}, 4, 16},
    {{32, 30, 34}, {47, 48, 69, 70, 71, 72, 67, 68}, 3, 8},
};
} // namespace

// Whether the two sides may run side by side with the result of the
// program's order (kSides).
bool CEmuSReverb::SidesApart(const Regs& r)
{
    for (const Sides& s : kSides)
        for (int i = 0; i < s.firstCount; ++i)
            for (int j = 0; j < s.secondCount; ++j)
                if (((r.a[s.first[i]] - r.a[s.second[j]]) & r.mask) == 0)
                    return false;
    return true;
}

// The longest run of pairs that may go stage by stage with the result of
// going pair by pair. Within a stage the order is the program's; between
// stages, for a word written at offset w and read at offset r, d = r - w
// (mod the memory size) pairs later: a later stage must not see a write
// made after its read's pair (size - d >= run), an earlier one must find
// the value written before the run (d >= run, or d = 0: the word from a
// whole memory cycle before). Two writes of different stages to one word
// must not swap their order.
uint32_t CEmuSReverb::RunLimit(const Regs& r)
{
    const uint32_t size = r.mask + 1;
    uint32_t run = kEmuRunMax;
    for (int ws = 0; ws < kStageCount; ++ws)
        for (int i = 0; i < kStages[ws].writeCount; ++i) {
            const uint32_t w = r.a[kStages[ws].writes[i]];
            for (int rs = 0; rs < kStageCount; ++rs) {
                if (rs == ws)
                    continue;
                for (int j = 0; j < kStages[rs].readCount; ++j) {
                    const uint32_t d = (r.a[kStages[rs].reads[j]] - w) & r.mask;
                    if (ws < rs)
                        run = std::min(run, size - d);
                    else if (d != 0)
                        run = std::min(run, d);
                }
                for (int j = 0; j < kStages[rs].writeCount; ++j) {
                    const uint32_t d = (r.a[kStages[rs].writes[j]] - w) & r.mask;
                    if (d != 0)
                        run = std::min(run, std::min(d, size - d));
                }
            }
        }
    return std::max<uint32_t>(run, 1);
}

// Fixed pseudo-random data (seeded generator, written out once): noise far
// below audibility that keeps the recirculating lines out of denormal range.
const float CEmuSReverb::kNoise[kEmuNoiseCount] = {
    -3.224185e-13f, 1.019550e-13f, -2.735354e-13f, 3.290811e-13f, -7.203266e-14f, -1.725350e-14f,
    1.034871e-13f, 2.366713e-13f, -1.395545e-13f, 3.400116e-13f, -8.391381e-14f, 1.197713e-13f,
    9.122229e-14f, -9.230980e-14f, -4.165587e-14f, 1.089651e-13f, -1.503295e-13f, 2.841568e-13f,
    -1.406247e-13f, 2.655496e-13f, 2.236457e-13f, 2.287725e-13f, -3.217696e-13f, 2.677367e-13f,
    -2.319430e-13f, -1.139670e-13f, 1.150344e-13f, 9.162313e-14f, 1.484194e-13f, -2.748492e-13f,
    -1.007966e-13f, -1.335757e-13f, -1.992913e-13f, 1.603444e-13f, 1.538198e-13f, -9.577629e-14f,
    2.452664e-13f, -5.817875e-14f, 2.927342e-13f, 2.951923e-13f, -2.498803e-13f, 4.290659e-13f,
    -2.635057e-13f, -4.900553e-14f, 3.133832e-13f, -4.065847e-13f, 2.914102e-13f, 2.937046e-13f,
    -2.625205e-13f, -3.576604e-13f, -1.443256e-13f, -2.260717e-13f, -3.525740e-13f, 7.240493e-14f,
    4.447091e-13f, 3.238433e-13f, -1.978922e-13f, -3.318857e-13f, -4.232079e-14f, -2.685668e-13f,
    3.482459e-13f, 3.933201e-13f, 1.480374e-13f, -2.727587e-13f, 1.445091e-13f, 4.114699e-13f,
    1.452519e-14f, 4.071670e-13f, 1.467453e-13f, 1.465948e-13f, 3.997632e-13f, 6.551805e-14f,
    2.255906e-14f, 3.891781e-13f, -3.531630e-13f, -2.659255e-13f, -3.626301e-13f, -1.127718e-13f,
    2.645560e-13f, -2.615487e-13f, 3.959602e-13f, -1.441323e-13f, 3.683231e-13f, 2.651212e-13f,
    3.307018e-13f, -3.291688e-13f, -3.317318e-13f, 1.492736e-14f, 3.150195e-13f, -1.859677e-13f,
    1.056397e-13f, -2.150921e-13f, 2.267063e-13f, 3.588462e-13f, -4.363205e-13f, 7.629930e-15f,
    -1.850245e-13f, -2.028978e-13f, 2.725221e-13f, 2.368239e-14f, -1.451004e-13f, -1.537888e-13f,
    2.695160e-13f, -8.665463e-14f, -3.742561e-14f, 3.801865e-13f, 1.255438e-13f, 3.862152e-13f,
    -2.069136e-13f, 1.814749e-13f, 2.601186e-13f, -2.627732e-13f, -2.162068e-13f, -2.218915e-13f,
    2.949005e-13f, 1.728833e-13f, 3.290434e-13f, -1.354537e-13f, -1.066534e-13f, 3.235403e-13f,
    -1.078444e-13f, -4.015768e-13f, 4.424823e-13f, 1.185415e-14f, 4.241591e-13f, 1.128189e-13f,
    -4.176504e-13f, -2.950916e-13f,
};

const uint8_t CEmuSReverb::kNoiseStep[kEmuNoiseCount] = {
    29, 28, 29, 61, 79, 11, 39, 49, 65, 31, 48, 97, 97, 86, 38, 94,
    116, 82, 111, 100, 81, 44, 23, 99, 113, 25, 106, 58, 120, 57, 85, 98,
    72, 111, 110, 119, 56, 104, 61, 2, 28, 59, 12, 60, 39, 36, 79, 32,
    77, 9, 111, 103, 49, 6, 82, 113, 68, 76, 16, 119, 32, 57, 74, 80,
    113, 78, 52, 1, 35, 69, 54, 73, 79, 26, 58, 91, 106, 1, 74, 10,
    55, 34, 78, 42, 76, 112, 123, 108, 31, 35, 100, 3, 60, 123, 66, 5,
    26, 111, 48, 43, 95, 113, 110, 116, 35, 46, 12, 16, 43, 21, 23, 15,
    71, 81, 113, 18, 75, 2, 0, 81, 78, 16, 55, 22, 106, 27, 119, 121,
};

CEmuSReverb::CEmuSReverb()
    : writerSet(0), readerSet(1), middleSet(2), reinitPending(false), writePointer(0), memMask(kEmuMemMask),
      memory(nullptr), mapping(nullptr), memoryWritten(false), sidesApartAllowed(true), noiseCount(0), noiseStep(0)
{
    std::memset(&staging, 0, sizeof(staging));
    std::memset(sets, 0, sizeof(sets));
    staging.mask = kEmuMemMask;
    staging.run = 1;
    for (Regs& r : sets)
        r.mask = kEmuMemMask, r.run = 1;
    fregs = staging.f;
    cregs = staging.c;
    aregs = staging.a;
    fregCount = kEmuFloatRegs;
    cregCount = kEmuCoefRegs;
    aregCount = kEmuAddrRegs;
    memory = AllocateMemory();
    std::memset(state, 0, sizeof(state));
}

CEmuSReverb::~CEmuSReverb()
{
    ReleaseMemory();
}

namespace {
const size_t kMemBytes = sizeof(double) * kEmuMemSizeHigh;
#if defined(__linux__)
const size_t kHugePage = size_t(2) << 20;
#endif
}

// Zeroed pages from the system: the upper half costs nothing until a rate
// above 96 kHz uses it. The taps stride across megabytes of memory, so on
// Linux the memory is asked for in huge pages (fewer page faults and TLB
// misses), aligned to them.
double* CEmuSReverb::AllocateMemory()
{
#if defined(__linux__)
    void* p = mmap(nullptr, kMemBytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    mapping = p;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    madvise(reinterpret_cast<void*>(aligned), kMemBytes, MADV_HUGEPAGE);
    return reinterpret_cast<double*>(aligned);
#else
    void* p = std::calloc(kEmuMemSizeHigh, sizeof(double));
    if (!p)
        throw std::bad_alloc();
    mapping = p;
    return static_cast<double*>(p);
#endif
}

void CEmuSReverb::ReleaseMemory()
{
#if defined(__linux__)
    munmap(mapping, kMemBytes + kHugePage);
#else
    std::free(mapping);
#endif
}

void CEmuSReverb::Clear()
{
    std::memset(state, 0, sizeof(state));
    // Memory that no block has written since the last clear is still zero.
    if (memoryWritten)
        std::memset(memory, 0, sizeof(double) * (size_t(memMask) + 1));
    memoryWritten = false;
}

void CEmuSReverb::Reinit()
{
    reinitPending.store(true, std::memory_order_release);
}

void CEmuSReverb::SetSendOff(bool) {}

bool CEmuSReverb::IsFloatReg(uint16_t) const
{
    return true;
}

uint32_t CEmuSReverb::ExtMemSize() const
{
    return MaskFor(GetSampleRate()) + 1;
}

double CEmuSReverb::Getfreg(uint16_t n) const
{
    return staging.f[n < kEmuFloatRegs ? n : 0];
}

uint32_t CEmuSReverb::Getareg(uint16_t n) const
{
    return staging.a[n < kEmuAddrRegs ? n : 0];
}

void CEmuSReverb::Publish()
{
    staging.mask = MaskFor(GetSampleRate());
    staging.run = RunLimit(staging);
    staging.sidesApart = SidesApart(staging);
    sets[writerSet] = staging;
    writerSet = middleSet.exchange(writerSet | kFresh, std::memory_order_acq_rel) & 3;
}

inline double CEmuSReverb::NextNoise()
{
    const double n = double(kNoise[(kNoiseStep[noiseStep] + noiseCount) & (kEmuNoiseCount - 1)]);
    if (++noiseCount > kEmuNoiseCount - 1)
        noiseCount = 0;
    if (++noiseStep > kEmuNoiseSteps - 1)
        noiseStep = 0;
    return n;
}

void CEmuSReverb::ProcessFx(const double* in, double* out, long frames)
{
    if (middleSet.load(std::memory_order_acquire) & kFresh)
        readerSet = middleSet.exchange(readerSet, std::memory_order_acq_rel) & 3;
    const bool resize = sets[readerSet].mask != memMask;
    if (reinitPending.exchange(false, std::memory_order_acq_rel) || resize) {
        // A larger part in use is cleared whole; a smaller one keeps no tail.
        memMask = std::max(memMask, sets[readerSet].mask);
        Clear();
        memMask = sets[readerSet].mask;
        writePointer &= memMask;
    }
    if (!in || !out || frames <= 0)
        return;

    const Regs& regs = sets[readerSet];
    // The registers, copied for the block: a local copy cannot alias the
    // delay memory, so the compiler keeps the values out of the loops.
    double c[kEmuFloatRegs];
    std::memcpy(c, regs.f, sizeof(c));
    const uint32_t* a = regs.a;
    double* const mem = memory;
    const uint32_t mask = memMask;
    uint32_t wp = writePointer;

    double s[24];
    std::memcpy(s, state, sizeof(s));
    memoryWritten = true;

    // The program runs stage by stage over runs of up to regs.run pairs, so
    // that every read finds what the pair-by-pair program finds (RunLimit).
    // Within a run no offset wraps at the memory end, so each register is a
    // pointer stepping down by one per pair.
    double nz[2 * kEmuRunMax];
    double dryv[2][kEmuRunMax], earlyv[2][kEmuRunMax], tapv[2][kEmuRunMax], tankv[2][kEmuRunMax];
    V2 dry2[kEmuRunMax], tap2[kEmuRunMax], early2[kEmuRunMax], tank2[kEmuRunMax];
    double* P[kEmuAddrRegs];
    for (long done = 0; done < frames;) {
        long m = std::min<long>(frames - done, regs.run);
        for (int k = 0; k < kEmuAddrRegs; ++k) {
            const uint32_t at = (wp + a[k]) & mask;
            m = std::min<long>(m, long(at) + 1);
            P[k] = mem + at;
        }
        const double* x = in + 2 * done;
        double* y = out + 2 * done;
        for (long n = 0; n < 2 * m; ++n)
            nz[n] = NextNoise();

        if (regs.sidesApart && sidesApartAllowed) {
            const V2 two = both(2.0, 2.0);
            // Input stage and diffusion.
            {
                const V2 gain = both(c[0], c[1]);
                const V2 b0 = both(c[4], c[10]), b1 = both(c[5], c[11]), b2 = both(c[6], c[12]);
                const V2 b3 = both(c[7], c[13]), b4 = both(c[8], c[14]), b5 = both(c[9], c[15]);
                auto K = [&c](int k) { return both(c[k], c[k + 13]); };
                const V2 k46 = K(46), k47 = K(47), k48 = K(48), k49 = K(49), k50 = K(50), k51 = K(51);
                const V2 k52 = K(52), k53 = K(53), k54 = K(54), k55 = K(55), k56 = K(56), k57 = K(57), k58 = K(58);
                const V2 direct = both(c[120], c[122]), diffused = both(c[121], c[123]);
                V2 u0 = both(s[0], s[3]), u1 = both(s[1], s[4]), u2 = both(s[2], s[5]);
                const double *l1 = P[1], *r1 = P[7], *l3 = P[3], *r3 = P[9], *l5 = P[5], *r5 = P[11];
                double *l0 = P[0], *r0 = P[6], *l2 = P[2], *r2 = P[8], *l4 = P[4], *r4 = P[10];
                double *l36 = P[36], *r36 = P[41];
                for (long n = 0; n < m; ++n) {
                    const V2 t0 = (loadPair(x + 2 * n) + loadPair(nz + 2 * n)) * gain;
                    const V2 t1 = b0 * t0 + b1 * u0 + b2 * u1;
                    const V2 e = b3 * t1 + b4 * u1 + b5 * u2;
                    u0 = t0, u1 = t1, u2 = e;
                    dry2[n] = t0;
                    const V2 d1 = load(l1 - n, r1 - n), d3 = load(l3 - n, r3 - n), d5 = load(l5 - n, r5 - n);
                    store(l0 - n, r0 - n, two * (k49 * d1 + k47 * e));
                    const V2 p = two * (k48 * d1 + k46 * e);
                    store(l2 - n, r2 - n, two * (k53 * d3 + k51 * two * (k48 * d1 + k54 * e)));
                    const V2 q = two * (k52 * d3 + k50 * p);
                    store(l4 - n, r4 - n, two * (k58 * d5 + k56 * q));
                    store(l36 - n, r36 - n, diffused * (two * (k57 * d5 + k55 * q)) + direct * e);
                }
                s[0] = left(u0), s[1] = left(u1), s[2] = left(u2);
                s[3] = right(u0), s[4] = right(u1), s[5] = right(u2);
            }
            // Early reflections.
            {
                const V2 e16 = both(c[16], c[16]), e17 = both(c[17], c[17]), e18 = both(c[18], c[18]);
                const V2 h3 = both(c[126], c[131]), h4 = both(c[127], c[132]), scale = both(c[128], c[133]);
                const V2 h1 = both(c[124], c[129]), h2 = both(c[125], c[130]);
                const V2 a72 = both(c[72], c[76]), a73 = both(c[73], c[77]), a74 = both(c[74], c[78]);
                const V2 a75 = both(c[75], c[79]);
                V2 u6 = both(s[6], s[8]), u7 = both(s[7], s[9]);
                const double *l37 = P[37], *r37 = P[42], *l38 = P[38], *r38 = P[43], *l39 = P[39], *r39 = P[44];
                const double *l40 = P[40], *r40 = P[45], *l13 = P[13], *r13 = P[15];
                double *l12 = P[12], *r12 = P[14];
                for (long n = 0; n < m; ++n) {
                    const V2 held = h3 * load(l39 - n, r39 - n) + h4 * load(l40 - n, r40 - n);
                    const V2 t = held * scale + h1 * load(l37 - n, r37 - n) + h2 * load(l38 - n, r38 - n);
                    const V2 d = load(l13 - n, r13 - n);
                    store(l12 - n, r12 - n, two * (a75 * d + a73 * t));
                    const V2 t6 = two * (a74 * d + a72 * t);
                    const V2 t7 = e16 * t6 + e17 * u6 + e18 * u7;
                    u6 = t6, u7 = t7;
                    tap2[n] = held;
                    early2[n] = t7;
                }
                s[6] = left(u6), s[7] = left(u7), s[8] = right(u6), s[9] = right(u7);
            }
            // Tank lines.
            {
                const V2 g52 = both(c[140], c[155]), g49 = both(c[137], c[152]), g50 = both(c[138], c[153]);
                const V2 g51 = both(c[139], c[154]), g59 = both(c[147], c[162]);
                const V2 a80 = both(c[80], c[84]), a81 = both(c[81], c[85]), a82 = both(c[82], c[86]);
                const V2 a83 = both(c[83], c[87]);
                const V2 d0 = both(c[22], c[25]), d1 = both(c[23], c[26]), d2 = both(c[24], c[27]);
                const V2 feedback = both(c[148], c[163]);
                V2 u10 = both(s[10], s[12]), u11 = both(s[11], s[13]);
                const double *l52 = P[52], *r52 = P[66], *l49 = P[49], *r49 = P[63], *l50 = P[50], *r50 = P[64];
                const double *l51 = P[51], *r51 = P[65], *l59 = P[59], *r59 = P[73], *l17 = P[17], *r17 = P[19];
                double *l16 = P[16], *r16 = P[18], *l46 = P[46], *r46 = P[60];
                for (long n = 0; n < m; ++n) {
                    const V2 k6 = load(l52 - n, r52 - n);
                    const V2 k = g52 * k6 + g49 * load(l49 - n, r49 - n) + g50 * load(l50 - n, r50 - n) +
                                 g51 * load(l51 - n, r51 - n) + g59 * load(l59 - n, r59 - n);
                    const V2 d = load(l17 - n, r17 - n);
                    store(l16 - n, r16 - n, two * (a83 * d + a81 * k));
                    tank2[n] = two * (a82 * d + a80 * k);
                    const V2 t11 = d0 * k6 + d1 * u10 + d2 * u11;
                    u10 = k6, u11 = t11;
                    store(l46 - n, r46 - n, early2[n] + feedback * t11);
                }
                s[10] = left(u10), s[11] = left(u11), s[12] = right(u10), s[13] = right(u11);
            }
            // Late chains, late outputs and outputs.
            {
                auto B = [&c](int l, int r) { return both(c[l], c[r]); };
                const V2 a96 = B(96, 112), a97 = B(97, 113), a98 = B(98, 114), a99 = B(99, 115);
                const V2 a92 = B(92, 108), a93 = B(93, 109), a94 = B(94, 110), a95 = B(95, 111);
                const V2 a100 = B(100, 116), a101 = B(101, 117), a102 = B(102, 118), a103 = B(103, 119);
                const V2 a88 = B(88, 104), a89 = B(89, 105), a90 = B(90, 106), a91 = B(91, 107);
                const V2 f0 = B(28, 37), f1 = B(29, 38), f2 = B(30, 39), f3 = B(31, 40), f4 = B(32, 41), f5 = B(33, 42);
                const V2 o0 = B(34, 43), o1 = B(35, 44), o2 = B(36, 45);
                const V2 m165 = B(165, 169), m164 = B(164, 168), m134 = B(134, 149), m135 = B(135, 150);
                const V2 m136 = B(136, 151), m171 = B(171, 167), m158 = B(158, 143), m159 = B(159, 144);
                const V2 m160 = B(160, 145), m161 = B(161, 146), m170 = B(170, 166), m156 = B(156, 141);
                const V2 m157 = B(157, 142);
                const V2 m173 = B(173, 175), m172 = B(172, 174);
                const V2 gain = both(4 * c[2], 4 * c[3]);
                const V2 wet = B(181, 183), plain = B(177, 179), filtered = B(176, 178), dry = B(180, 182);
                V2 u14 = both(s[14], s[17]), u15 = both(s[15], s[18]), u16 = both(s[16], s[19]);
                V2 u20 = both(s[20], s[22]), u21 = both(s[21], s[23]);
                const double *l21 = P[21], *r21 = P[29], *l23 = P[23], *r23 = P[31], *l25 = P[25], *r25 = P[33];
                const double *l27 = P[27], *r27 = P[35];
                const double *l47 = P[47], *r47 = P[61], *l48 = P[48], *r48 = P[62];
                const double *l69 = P[69], *r69 = P[55], *l70 = P[70], *r70 = P[56], *l71 = P[71], *r71 = P[57];
                const double *l72 = P[72], *r72 = P[58], *l67 = P[67], *r67 = P[53], *l68 = P[68], *r68 = P[54];
                double *l24 = P[24], *r24 = P[32], *l22 = P[22], *r22 = P[30], *l26 = P[26], *r26 = P[34];
                double *l20 = P[20], *r20 = P[28];
                for (long n = 0; n < m; ++n) {
                    const V2 d21 = load(l21 - n, r21 - n), d23 = load(l23 - n, r23 - n);
                    const V2 d25 = load(l25 - n, r25 - n), d27 = load(l27 - n, r27 - n);
                    store(l24 - n, r24 - n, two * (a99 * d25 + a97 * d23));
                    const V2 g8 = two * (a98 * d25 + a96 * d23);
                    store(l22 - n, r22 - n, two * (a95 * g8 + a93 * d21));
                    const V2 g7 = two * (a94 * g8 + a92 * d21);
                    store(l26 - n, r26 - n, two * (a103 * d27 + a101 * g7));
                    const V2 t14 = two * (a102 * d27 + a100 * g7);
                    const V2 t15 = f0 * t14 + f1 * u14 + f2 * u15;
                    const V2 t16 = f3 * t15 + f4 * u15 + f5 * u16;
                    u14 = t14, u15 = t15, u16 = t16;
                    const V2 mix =
                        m165 * tank2[n] +
                        m164 * (m134 * early2[n] + m135 * load(l47 - n, r47 - n) + m136 * load(l48 - n, r48 - n)) +
                        m171 * (m158 * load(l69 - n, r69 - n) + m159 * load(l70 - n, r70 - n) +
                                m160 * load(l71 - n, r71 - n) + m161 * load(l72 - n, r72 - n)) +
                        m170 * (m156 * load(l67 - n, r67 - n) + m157 * load(l68 - n, r68 - n));
                    store(l20 - n, r20 - n, two * (a91 * t16 + a89 * mix));
                    const V2 apf6 = two * (a90 * t16 + a88 * mix);
                    const V2 t20 = two * (m173 * apf6 + m172 * tap2[n]);
                    const V2 t21 = o0 * t20 + o1 * u20 + o2 * u21;
                    u20 = t20, u21 = t21;
                    storePair(y + 2 * n, gain * (wet * (plain * t20 + filtered * t21) + dry * dry2[n]));
                }
                s[14] = left(u14), s[15] = left(u15), s[16] = left(u16), s[20] = left(u20), s[21] = left(u21);
                s[17] = right(u14), s[18] = right(u15), s[19] = right(u16), s[22] = right(u20), s[23] = right(u21);
            }
            wp = (wp - uint32_t(m)) & mask;
            done += m;
            continue;
        }

        // The two sides one after the other, each step of a pair in the
        // program's order: input stage and diffusion, early reflections,
        // tank lines (a side's input stage touches no memory, so it may run
        // just before its own diffusion).
        for (long n = 0; n < m; ++n)
            for (int side = 0; side < 2; ++side) {
                const Side& q = kSideRegs[side];
                const int I = q.inFilters, D = q.diffApf, L = q.diffLines;
                double* u = s + q.inState;
                const double t0 = (x[2 * n + side] + nz[2 * n + side]) * c[q.inGain];
                const double t1 = c[I] * t0 + c[I + 1] * u[0] + c[I + 2] * u[1];
                const double e = c[I + 3] * t1 + c[I + 4] * u[1] + c[I + 5] * u[2];
                u[0] = t0, u[1] = t1, u[2] = e;
                dryv[side][n] = t0;
                const double d1 = P[L + 1][-n], d3 = P[L + 3][-n], d5 = P[L + 5][-n];
                P[L][-n] = 2 * (c[D + 3] * d1 + c[D + 1] * e);
                const double p = 2 * (c[D + 2] * d1 + c[D] * e);
                // apf1's write path sees apf0's out<-in as f54 (right: f67).
                P[L + 2][-n] = 2 * (c[D + 7] * d3 + c[D + 5] * 2 * (c[D + 2] * d1 + c[D + 8] * e));
                const double q1 = 2 * (c[D + 6] * d3 + c[D + 4] * p);
                P[L + 4][-n] = 2 * (c[D + 12] * d5 + c[D + 10] * q1);
                P[q.earlyLine][-n] = c[q.diffMix + 1] * (2 * (c[D + 11] * d5 + c[D + 9] * q1)) + c[q.diffMix] * e;
            }
        for (long n = 0; n < m; ++n)
            for (int side = 0; side < 2; ++side) {
                const Side& q = kSideRegs[side];
                const int T = q.taps, G = q.tapGains, E = q.earlyApf;
                double* u = s + q.earlyState;
                const double held = c[G + 2] * P[T + 2][-n] + c[G + 3] * P[T + 3][-n];
                const double t = held * c[G + 4] + c[G] * P[T][-n] + c[G + 1] * P[T + 1][-n];
                const double d = P[q.earlyApfLine + 1][-n];
                P[q.earlyApfLine][-n] = 2 * (c[E + 3] * d + c[E + 1] * t);
                const double t6 = 2 * (c[E + 2] * d + c[E] * t);
                const double t7 = c[16] * t6 + c[17] * u[0] + c[18] * u[1];
                u[0] = t6, u[1] = t7;
                tapv[side][n] = held;
                earlyv[side][n] = t7;
            }
        for (long n = 0; n < m; ++n)
            for (int side = 0; side < 2; ++side) {
                const Side& q = kSideRegs[side];
                const int K = q.tank, G = q.tankGains, A = q.tankApf, F = q.damping;
                double* u = s + q.tankState;
                const double k6 = P[K + 6][-n];
                const double k = c[G + 6] * k6 + c[G + 3] * P[K + 3][-n] + c[G + 4] * P[K + 4][-n] +
                                 c[G + 5] * P[K + 5][-n] + c[G + 13] * P[K + 13][-n];
                const double d = P[q.tankApfLine + 1][-n];
                P[q.tankApfLine][-n] = 2 * (c[A + 3] * d + c[A + 1] * k);
                tankv[side][n] = 2 * (c[A + 2] * d + c[A] * k);
                const double t11 = c[F] * k6 + c[F + 1] * u[0] + c[F + 2] * u[1];
                u[0] = k6, u[1] = t11;
                P[K][-n] = earlyv[side][n] + c[G + 14] * t11;
            }

        // Late chains, late outputs and outputs, left then right.
        for (int side = 0; side < 2; ++side) {
            const LateSide& q = kLateSides[side];
            const int A = q.apf, F = q.filters, L = q.lines, S = q.state, T = q.outState;
            const uint8_t* const mc = q.mix;
            const uint8_t* const oc = q.out;
            double u0 = s[S], u1 = s[S + 1], u2 = s[S + 2], v0 = s[T], v1 = s[T + 1];
            const double *r1 = P[L + 1], *r3 = P[L + 3], *r5 = P[L + 5], *r7 = P[L + 7];
            double *w0 = P[L], *w2 = P[L + 2], *w4 = P[L + 4], *w6 = P[L + 6];
            const double* t[8];
            for (int i = 0; i < 8; ++i)
                t[i] = P[q.mixReads[i]];
            const double gain = 4 * c[oc[2]];
            for (long n = 0; n < m; ++n) {
                const double d1 = r1[-n], d3 = r3[-n], d5 = r5[-n], d7 = r7[-n];
                w4[-n] = 2 * (c[A + 11] * d5 + c[A + 9] * d3);
                const double g8 = 2 * (c[A + 10] * d5 + c[A + 8] * d3);
                w2[-n] = 2 * (c[A + 7] * g8 + c[A + 5] * d1);
                const double g7 = 2 * (c[A + 6] * g8 + c[A + 4] * d1);
                w6[-n] = 2 * (c[A + 15] * d7 + c[A + 13] * g7);
                const double x0 = 2 * (c[A + 14] * d7 + c[A + 12] * g7);
                const double x1 = c[F] * x0 + c[F + 1] * u0 + c[F + 2] * u1;
                const double x2 = c[F + 3] * x1 + c[F + 4] * u1 + c[F + 5] * u2;
                u0 = x0, u1 = x1, u2 = x2;
                const double mix =
                    c[mc[0]] * tankv[side][n] +
                    c[mc[1]] * (c[mc[2]] * earlyv[side][n] + c[mc[3]] * t[0][-n] + c[mc[4]] * t[1][-n]) +
                    c[mc[5]] * (c[mc[6]] * t[2][-n] + c[mc[7]] * t[3][-n] + c[mc[8]] * t[4][-n] + c[mc[9]] * t[5][-n]) +
                    c[mc[10]] * (c[mc[11]] * t[6][-n] + c[mc[12]] * t[7][-n]);
                w0[-n] = 2 * (c[A + 3] * x2 + c[A + 1] * mix);
                const double apf6 = 2 * (c[A + 2] * x2 + c[A] * mix);
                const double y0 = 2 * (c[oc[0]] * apf6 + c[oc[1]] * tapv[side][n]);
                const double y1 = c[F + 6] * y0 + c[F + 7] * v0 + c[F + 8] * v1;
                v0 = y0, v1 = y1;
                y[2 * n + side] = gain * (c[oc[3]] * (c[oc[4]] * y0 + c[oc[5]] * y1) + c[oc[6]] * dryv[side][n]);
            }
            s[S] = u0, s[S + 1] = u1, s[S + 2] = u2, s[T] = v0, s[T + 1] = v1;
        }

        wp = (wp - uint32_t(m)) & mask;
        done += m;
    }

    std::memcpy(state, s, sizeof(s));
    writePointer = wp;
}
