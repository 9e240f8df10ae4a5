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
constexpr Side kSideRegs[2] = {
    {0, 4, 0, 46, 0, 120, 36, 37, 124, 72, 12, 6, 46, 134, 80, 16, 22, 10},
    {1, 10, 3, 59, 6, 122, 41, 42, 129, 76, 14, 8, 60, 149, 84, 18, 25, 12},
};

// The early reflections' filter, one triple for both sides.
constexpr int kEarlyFilter = 16;

// One side's late chain: its first line register (apf6's write; apf6..9
// follow as write/read pairs), first all-pass and filter registers, state
// words, and the registers of its mix and output.
struct LateSide {
    uint8_t lines, apf, filters, state, outState;
    uint8_t mix[13];
    uint8_t mixReads[8];
    uint8_t out[7];
};
constexpr LateSide kLateSides[2] = {
    {20, 88, 28, 14, 20, {165, 164, 134, 135, 136, 171, 158, 159, 160, 161, 170, 156, 157},
     {47, 48, 69, 70, 71, 72, 67, 68}, {173, 172, 2, 181, 177, 176, 180}},
    {28, 104, 37, 17, 22, {169, 168, 149, 150, 151, 167, 143, 144, 145, 146, 166, 141, 142},
     {61, 62, 55, 56, 57, 58, 53, 54}, {175, 174, 3, 183, 179, 178, 182}},
};

constexpr Side kL = kSideRegs[0], kR = kSideRegs[1];
constexpr LateSide kLateL = kLateSides[0], kLateR = kLateSides[1];

// The address registers each stage of the program reads and writes; the
// stages run one after the other over a run of pairs (ProcessFx).
struct Stage {
    uint8_t reads[16];
    uint8_t writes[8];
    uint8_t readCount, writeCount;
};
#define ZQ_DIFF_READS(q) q.diffLines + 1, q.diffLines + 3, q.diffLines + 5
#define ZQ_DIFF_WRITES(q) q.diffLines, q.diffLines + 2, q.diffLines + 4, q.earlyLine
#define ZQ_EARLY_READS(q) q.taps, q.taps + 1, q.taps + 2, q.taps + 3, q.earlyApfLine + 1
#define ZQ_TANK_READS(q) q.tank + 6, q.tank + 3, q.tank + 4, q.tank + 5, q.tank + 13, q.tankApfLine + 1
#define ZQ_TANK_WRITES(q) q.tankApfLine, q.tank
#define ZQ_LATE_READS(q)                                                                                     \
    q.lines + 1, q.lines + 3, q.lines + 5, q.lines + 7, q.mixReads[0], q.mixReads[1], q.mixReads[2],         \
        q.mixReads[3], q.mixReads[4], q.mixReads[5], q.mixReads[6], q.mixReads[7]
#define ZQ_LATE_APF_WRITES(q) q.lines + 4, q.lines + 2, q.lines + 6
const Stage kStages[] = {
    {{ZQ_DIFF_READS(kL), ZQ_DIFF_READS(kR)}, {ZQ_DIFF_WRITES(kL), ZQ_DIFF_WRITES(kR)}, 6, 8},
    {{ZQ_EARLY_READS(kL), ZQ_EARLY_READS(kR)}, {kL.earlyApfLine, kR.earlyApfLine}, 10, 2},
    {{ZQ_TANK_READS(kL), ZQ_TANK_READS(kR)}, {ZQ_TANK_WRITES(kL), ZQ_TANK_WRITES(kR)}, 12, 4},
    {{ZQ_LATE_READS(kLateL)}, {ZQ_LATE_APF_WRITES(kLateL), kLateL.lines}, 12, 4},
    {{ZQ_LATE_READS(kLateR)}, {ZQ_LATE_APF_WRITES(kLateR), kLateR.lines}, 12, 4},
};
const int kStageCount = int(sizeof(kStages) / sizeof(kStages[0]));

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
    {{ZQ_DIFF_WRITES(kL)}, {ZQ_DIFF_READS(kR), ZQ_DIFF_WRITES(kR)}, 4, 7},
    {{kL.earlyApfLine}, {ZQ_EARLY_READS(kR), kR.earlyApfLine}, 1, 6},
    {{ZQ_TANK_WRITES(kL)}, {ZQ_TANK_READS(kR), ZQ_TANK_WRITES(kR)}, 2, 8},
    {{ZQ_LATE_APF_WRITES(kLateL), kLateL.lines}, {ZQ_LATE_READS(kLateR), ZQ_LATE_APF_WRITES(kLateR), kLateR.lines}, 4, 16},
    {{ZQ_LATE_APF_WRITES(kLateR)},
     {kLateL.mixReads[0], kLateL.mixReads[1], kLateL.mixReads[2], kLateL.mixReads[3], kLateL.mixReads[4],
      kLateL.mixReads[5], kLateL.mixReads[6], kLateL.mixReads[7]},
     3, 8},
};
#undef ZQ_DIFF_READS
#undef ZQ_DIFF_WRITES
#undef ZQ_EARLY_READS
#undef ZQ_TANK_READS
#undef ZQ_TANK_WRITES
#undef ZQ_LATE_READS
#undef ZQ_LATE_APF_WRITES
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

namespace {

#define ZQ_STAGE inline __attribute__((always_inline))

// One run of pairs of a block: the registers copied for the block (a local
// copy cannot alias the delay memory, so the compiler keeps the values out
// of the loops), each address register as a pointer at the run's first
// pair (stepping down by one per pair), the state words, the noise, and
// what each stage hands the later ones, per side (v) or side by side (2).
struct Run {
    double c[kEmuFloatRegs];
    double* P[kEmuAddrRegs];
    double s[24];
    double nz[2 * kEmuRunMax];
    const double* x;
    double* y;
    long m;
    double dryv[2][kEmuRunMax], earlyv[2][kEmuRunMax], tapv[2][kEmuRunMax], tankv[2][kEmuRunMax];
    V2 dry2[kEmuRunMax], tap2[kEmuRunMax], early2[kEmuRunMax], tank2[kEmuRunMax];
};

// ---- both sides side by side -----------------------------------------------------

// Input gain and filters, the three diffusion all-passes, the early line.
ZQ_STAGE void DiffusionBoth(Run& r)
{
    const double* c = r.c;
    double* s = r.s;
    const V2 two = both(2.0, 2.0);
    const V2 gain = both(c[kL.inGain], c[kR.inGain]);
    auto F = [c](int k) { return both(c[kL.inFilters + k], c[kR.inFilters + k]); };
    const V2 b0 = F(0), b1 = F(1), b2 = F(2), b3 = F(3), b4 = F(4), b5 = F(5);
    // apf0: 0..3, apf1: 4..7 with apf0's out<-in again at 8, apf2: 9..12.
    auto D = [c](int k) { return both(c[kL.diffApf + k], c[kR.diffApf + k]); };
    const V2 k0 = D(0), k1 = D(1), k2 = D(2), k3 = D(3), k4 = D(4), k5 = D(5), k6 = D(6), k7 = D(7);
    const V2 k8 = D(8), k9 = D(9), k10 = D(10), k11 = D(11), k12 = D(12);
    const V2 direct = both(c[kL.diffMix], c[kR.diffMix]), diffused = both(c[kL.diffMix + 1], c[kR.diffMix + 1]);
    V2 u0 = both(s[kL.inState], s[kR.inState]), u1 = both(s[kL.inState + 1], s[kR.inState + 1]);
    V2 u2 = both(s[kL.inState + 2], s[kR.inState + 2]);
    double* const* P = r.P;
    const double *l1 = P[kL.diffLines + 1], *r1 = P[kR.diffLines + 1];
    const double *l3 = P[kL.diffLines + 3], *r3 = P[kR.diffLines + 3];
    const double *l5 = P[kL.diffLines + 5], *r5 = P[kR.diffLines + 5];
    double *l0 = P[kL.diffLines], *r0 = P[kR.diffLines], *l2 = P[kL.diffLines + 2], *r2 = P[kR.diffLines + 2];
    double *l4 = P[kL.diffLines + 4], *r4 = P[kR.diffLines + 4];
    double *lEarly = P[kL.earlyLine], *rEarly = P[kR.earlyLine];
    const double* x = r.x;
    for (long n = 0; n < r.m; ++n) {
        const V2 t0 = (loadPair(x + 2 * n) + loadPair(r.nz + 2 * n)) * gain;
        const V2 t1 = b0 * t0 + b1 * u0 + b2 * u1;
        const V2 e = b3 * t1 + b4 * u1 + b5 * u2;
        u0 = t0, u1 = t1, u2 = e;
        r.dry2[n] = t0;
        const V2 d1 = load(l1 - n, r1 - n), d3 = load(l3 - n, r3 - n), d5 = load(l5 - n, r5 - n);
        store(l0 - n, r0 - n, two * (k3 * d1 + k1 * e));
        const V2 p = two * (k2 * d1 + k0 * e);
        store(l2 - n, r2 - n, two * (k7 * d3 + k5 * two * (k2 * d1 + k8 * e)));
        const V2 q = two * (k6 * d3 + k4 * p);
        store(l4 - n, r4 - n, two * (k12 * d5 + k10 * q));
        store(lEarly - n, rEarly - n, diffused * (two * (k11 * d5 + k9 * q)) + direct * e);
    }
    s[kL.inState] = left(u0), s[kL.inState + 1] = left(u1), s[kL.inState + 2] = left(u2);
    s[kR.inState] = right(u0), s[kR.inState + 1] = right(u1), s[kR.inState + 2] = right(u2);
}

// Early taps, the early all-pass and the early filter.
ZQ_STAGE void EarlyBoth(Run& r)
{
    const double* c = r.c;
    double* s = r.s;
    const V2 two = both(2.0, 2.0);
    const V2 e0 = both(c[kEarlyFilter], c[kEarlyFilter]), e1 = both(c[kEarlyFilter + 1], c[kEarlyFilter + 1]);
    const V2 e2 = both(c[kEarlyFilter + 2], c[kEarlyFilter + 2]);
    auto G = [c](int k) { return both(c[kL.tapGains + k], c[kR.tapGains + k]); };
    const V2 h1 = G(0), h2 = G(1), h3 = G(2), h4 = G(3), scale = G(4);
    auto A = [c](int k) { return both(c[kL.earlyApf + k], c[kR.earlyApf + k]); };
    const V2 a0 = A(0), a1 = A(1), a2 = A(2), a3 = A(3);
    V2 u0 = both(s[kL.earlyState], s[kR.earlyState]), u1 = both(s[kL.earlyState + 1], s[kR.earlyState + 1]);
    double* const* P = r.P;
    const double *l1 = P[kL.taps], *r1 = P[kR.taps], *l2 = P[kL.taps + 1], *r2 = P[kR.taps + 1];
    const double *l3 = P[kL.taps + 2], *r3 = P[kR.taps + 2], *l4 = P[kL.taps + 3], *r4 = P[kR.taps + 3];
    const double *lRead = P[kL.earlyApfLine + 1], *rRead = P[kR.earlyApfLine + 1];
    double *lWrite = P[kL.earlyApfLine], *rWrite = P[kR.earlyApfLine];
    for (long n = 0; n < r.m; ++n) {
        const V2 held = h3 * load(l3 - n, r3 - n) + h4 * load(l4 - n, r4 - n);
        const V2 t = held * scale + h1 * load(l1 - n, r1 - n) + h2 * load(l2 - n, r2 - n);
        const V2 d = load(lRead - n, rRead - n);
        store(lWrite - n, rWrite - n, two * (a3 * d + a1 * t));
        const V2 t6 = two * (a2 * d + a0 * t);
        const V2 t7 = e0 * t6 + e1 * u0 + e2 * u1;
        u0 = t6, u1 = t7;
        r.tap2[n] = held;
        r.early2[n] = t7;
    }
    s[kL.earlyState] = left(u0), s[kL.earlyState + 1] = left(u1);
    s[kR.earlyState] = right(u0), s[kR.earlyState + 1] = right(u1);
}

// The tank line's taps, its all-pass, the damping filter and the line's
// input (early signal plus feedback).
ZQ_STAGE void TankBoth(Run& r)
{
    const double* c = r.c;
    double* s = r.s;
    const V2 two = both(2.0, 2.0);
    auto G = [c](int k) { return both(c[kL.tankGains + k], c[kR.tankGains + k]); };
    const V2 g6 = G(6), g3 = G(3), g4 = G(4), g5 = G(5), g13 = G(13), feedback = G(14);
    auto A = [c](int k) { return both(c[kL.tankApf + k], c[kR.tankApf + k]); };
    const V2 a0 = A(0), a1 = A(1), a2 = A(2), a3 = A(3);
    auto F = [c](int k) { return both(c[kL.damping + k], c[kR.damping + k]); };
    const V2 d0 = F(0), d1 = F(1), d2 = F(2);
    V2 u0 = both(s[kL.tankState], s[kR.tankState]), u1 = both(s[kL.tankState + 1], s[kR.tankState + 1]);
    double* const* P = r.P;
    const double *l6 = P[kL.tank + 6], *r6 = P[kR.tank + 6], *l3 = P[kL.tank + 3], *r3 = P[kR.tank + 3];
    const double *l4 = P[kL.tank + 4], *r4 = P[kR.tank + 4], *l5 = P[kL.tank + 5], *r5 = P[kR.tank + 5];
    const double *l13 = P[kL.tank + 13], *r13 = P[kR.tank + 13];
    const double *lRead = P[kL.tankApfLine + 1], *rRead = P[kR.tankApfLine + 1];
    double *lWrite = P[kL.tankApfLine], *rWrite = P[kR.tankApfLine], *lTank = P[kL.tank], *rTank = P[kR.tank];
    for (long n = 0; n < r.m; ++n) {
        const V2 k6 = load(l6 - n, r6 - n);
        const V2 k = g6 * k6 + g3 * load(l3 - n, r3 - n) + g4 * load(l4 - n, r4 - n) + g5 * load(l5 - n, r5 - n) +
                     g13 * load(l13 - n, r13 - n);
        const V2 d = load(lRead - n, rRead - n);
        store(lWrite - n, rWrite - n, two * (a3 * d + a1 * k));
        r.tank2[n] = two * (a2 * d + a0 * k);
        const V2 t11 = d0 * k6 + d1 * u0 + d2 * u1;
        u0 = k6, u1 = t11;
        store(lTank - n, rTank - n, r.early2[n] + feedback * t11);
    }
    s[kL.tankState] = left(u0), s[kL.tankState + 1] = left(u1);
    s[kR.tankState] = right(u0), s[kR.tankState + 1] = right(u1);
}

// The late all-pass chain (apf7, apf8, apf9), its filters, the late mix
// through apf6, the output filter and the outputs.
ZQ_STAGE void LateBoth(Run& r)
{
    const double* c = r.c;
    double* s = r.s;
    const V2 two = both(2.0, 2.0);
    auto A = [c](int k) { return both(c[kLateL.apf + k], c[kLateR.apf + k]); };
    const V2 a0 = A(0), a1 = A(1), a2 = A(2), a3 = A(3), a4 = A(4), a5 = A(5), a6 = A(6), a7 = A(7);
    const V2 a8 = A(8), a9 = A(9), a10 = A(10), a11 = A(11), a12 = A(12), a13 = A(13), a14 = A(14), a15 = A(15);
    auto F = [c](int k) { return both(c[kLateL.filters + k], c[kLateR.filters + k]); };
    const V2 f0 = F(0), f1 = F(1), f2 = F(2), f3 = F(3), f4 = F(4), f5 = F(5);
    const V2 o0 = F(6), o1 = F(7), o2 = F(8);
    auto M = [c](int k) { return both(c[kLateL.mix[k]], c[kLateR.mix[k]]); };
    const V2 m0 = M(0), m1 = M(1), m2 = M(2), m3 = M(3), m4 = M(4), m5 = M(5), m6 = M(6), m7 = M(7);
    const V2 m8 = M(8), m9 = M(9), m10 = M(10), m11 = M(11), m12 = M(12);
    auto O = [c](int k) { return both(c[kLateL.out[k]], c[kLateR.out[k]]); };
    const V2 apfOut = O(0), tapOut = O(1);
    const V2 gain = both(4 * c[kLateL.out[2]], 4 * c[kLateR.out[2]]);
    const V2 wet = O(3), plain = O(4), filtered = O(5), dry = O(6);
    V2 u0 = both(s[kLateL.state], s[kLateR.state]), u1 = both(s[kLateL.state + 1], s[kLateR.state + 1]);
    V2 u2 = both(s[kLateL.state + 2], s[kLateR.state + 2]);
    V2 v0 = both(s[kLateL.outState], s[kLateR.outState]), v1 = both(s[kLateL.outState + 1], s[kLateR.outState + 1]);
    double* const* P = r.P;
    auto line = [P](int k, int side) { return P[(side ? kLateR : kLateL).lines + k]; };
    const double *l1 = line(1, 0), *r1 = line(1, 1), *l3 = line(3, 0), *r3 = line(3, 1);
    const double *l5 = line(5, 0), *r5 = line(5, 1), *l7 = line(7, 0), *r7 = line(7, 1);
    double *l0 = line(0, 0), *r0 = line(0, 1), *l2 = line(2, 0), *r2 = line(2, 1);
    double *l4 = line(4, 0), *r4 = line(4, 1), *l6 = line(6, 0), *r6 = line(6, 1);
    const double* tl[8];
    const double* tr[8];
    for (int i = 0; i < 8; ++i) {
        tl[i] = P[kLateL.mixReads[i]];
        tr[i] = P[kLateR.mixReads[i]];
    }
    double* y = r.y;
    for (long n = 0; n < r.m; ++n) {
        const V2 d1 = load(l1 - n, r1 - n), d3 = load(l3 - n, r3 - n);
        const V2 d5 = load(l5 - n, r5 - n), d7 = load(l7 - n, r7 - n);
        store(l4 - n, r4 - n, two * (a11 * d5 + a9 * d3));
        const V2 g8 = two * (a10 * d5 + a8 * d3);
        store(l2 - n, r2 - n, two * (a7 * g8 + a5 * d1));
        const V2 g7 = two * (a6 * g8 + a4 * d1);
        store(l6 - n, r6 - n, two * (a15 * d7 + a13 * g7));
        const V2 t14 = two * (a14 * d7 + a12 * g7);
        const V2 t15 = f0 * t14 + f1 * u0 + f2 * u1;
        const V2 t16 = f3 * t15 + f4 * u1 + f5 * u2;
        u0 = t14, u1 = t15, u2 = t16;
        auto T = [&](int i) { return load(tl[i] - n, tr[i] - n); };
        const V2 mix = m0 * r.tank2[n] + m1 * (m2 * r.early2[n] + m3 * T(0) + m4 * T(1)) +
                       m5 * (m6 * T(2) + m7 * T(3) + m8 * T(4) + m9 * T(5)) + m10 * (m11 * T(6) + m12 * T(7));
        store(l0 - n, r0 - n, two * (a3 * t16 + a1 * mix));
        const V2 apf6 = two * (a2 * t16 + a0 * mix);
        const V2 t20 = two * (apfOut * apf6 + tapOut * r.tap2[n]);
        const V2 t21 = o0 * t20 + o1 * v0 + o2 * v1;
        v0 = t20, v1 = t21;
        storePair(y + 2 * n, gain * (wet * (plain * t20 + filtered * t21) + dry * r.dry2[n]));
    }
    s[kLateL.state] = left(u0), s[kLateL.state + 1] = left(u1), s[kLateL.state + 2] = left(u2);
    s[kLateL.outState] = left(v0), s[kLateL.outState + 1] = left(v1);
    s[kLateR.state] = right(u0), s[kLateR.state + 1] = right(u1), s[kLateR.state + 2] = right(u2);
    s[kLateR.outState] = right(v0), s[kLateR.outState + 1] = right(v1);
}

// ---- the sides one after the other ---------------------------------------------
// Each step of a pair in the program's order, left then right; a side's
// input stage touches no memory, so it may run just before its own
// diffusion.

ZQ_STAGE void DiffusionSides(Run& r)
{
    const double* c = r.c;
    double* const* P = r.P;
    for (long n = 0; n < r.m; ++n)
        for (int side = 0; side < 2; ++side) {
            const Side& q = kSideRegs[side];
            const int I = q.inFilters, D = q.diffApf, L = q.diffLines;
            double* u = r.s + q.inState;
            const double t0 = (r.x[2 * n + side] + r.nz[2 * n + side]) * c[q.inGain];
            const double t1 = c[I] * t0 + c[I + 1] * u[0] + c[I + 2] * u[1];
            const double e = c[I + 3] * t1 + c[I + 4] * u[1] + c[I + 5] * u[2];
            u[0] = t0, u[1] = t1, u[2] = e;
            r.dryv[side][n] = t0;
            const double d1 = P[L + 1][-n], d3 = P[L + 3][-n], d5 = P[L + 5][-n];
            P[L][-n] = 2 * (c[D + 3] * d1 + c[D + 1] * e);
            const double p = 2 * (c[D + 2] * d1 + c[D] * e);
            // apf1's write path sees apf0's out<-in again (D + 8).
            P[L + 2][-n] = 2 * (c[D + 7] * d3 + c[D + 5] * 2 * (c[D + 2] * d1 + c[D + 8] * e));
            const double q1 = 2 * (c[D + 6] * d3 + c[D + 4] * p);
            P[L + 4][-n] = 2 * (c[D + 12] * d5 + c[D + 10] * q1);
            P[q.earlyLine][-n] = c[q.diffMix + 1] * (2 * (c[D + 11] * d5 + c[D + 9] * q1)) + c[q.diffMix] * e;
        }
}

ZQ_STAGE void EarlySides(Run& r)
{
    const double* c = r.c;
    double* const* P = r.P;
    for (long n = 0; n < r.m; ++n)
        for (int side = 0; side < 2; ++side) {
            const Side& q = kSideRegs[side];
            const int T = q.taps, G = q.tapGains, E = q.earlyApf, F = kEarlyFilter;
            double* u = r.s + q.earlyState;
            const double held = c[G + 2] * P[T + 2][-n] + c[G + 3] * P[T + 3][-n];
            const double t = held * c[G + 4] + c[G] * P[T][-n] + c[G + 1] * P[T + 1][-n];
            const double d = P[q.earlyApfLine + 1][-n];
            P[q.earlyApfLine][-n] = 2 * (c[E + 3] * d + c[E + 1] * t);
            const double t6 = 2 * (c[E + 2] * d + c[E] * t);
            const double t7 = c[F] * t6 + c[F + 1] * u[0] + c[F + 2] * u[1];
            u[0] = t6, u[1] = t7;
            r.tapv[side][n] = held;
            r.earlyv[side][n] = t7;
        }
}

ZQ_STAGE void TankSides(Run& r)
{
    const double* c = r.c;
    double* const* P = r.P;
    for (long n = 0; n < r.m; ++n)
        for (int side = 0; side < 2; ++side) {
            const Side& q = kSideRegs[side];
            const int K = q.tank, G = q.tankGains, A = q.tankApf, F = q.damping;
            double* u = r.s + q.tankState;
            const double k6 = P[K + 6][-n];
            const double k = c[G + 6] * k6 + c[G + 3] * P[K + 3][-n] + c[G + 4] * P[K + 4][-n] +
                             c[G + 5] * P[K + 5][-n] + c[G + 13] * P[K + 13][-n];
            const double d = P[q.tankApfLine + 1][-n];
            P[q.tankApfLine][-n] = 2 * (c[A + 3] * d + c[A + 1] * k);
            r.tankv[side][n] = 2 * (c[A + 2] * d + c[A] * k);
            const double t11 = c[F] * k6 + c[F + 1] * u[0] + c[F + 2] * u[1];
            u[0] = k6, u[1] = t11;
            P[K][-n] = r.earlyv[side][n] + c[G + 14] * t11;
        }
}

// Late chains, late outputs and outputs, left then right.
ZQ_STAGE void LateSides(Run& r)
{
    const double* c = r.c;
    double* s = r.s;
    for (int side = 0; side < 2; ++side) {
        const LateSide& q = kLateSides[side];
        const int A = q.apf, F = q.filters, L = q.lines, S = q.state, T = q.outState;
        const uint8_t* const mc = q.mix;
        const uint8_t* const oc = q.out;
        double u0 = s[S], u1 = s[S + 1], u2 = s[S + 2], v0 = s[T], v1 = s[T + 1];
        const double *r1 = r.P[L + 1], *r3 = r.P[L + 3], *r5 = r.P[L + 5], *r7 = r.P[L + 7];
        double *w0 = r.P[L], *w2 = r.P[L + 2], *w4 = r.P[L + 4], *w6 = r.P[L + 6];
        const double* t[8];
        for (int i = 0; i < 8; ++i)
            t[i] = r.P[q.mixReads[i]];
        const double gain = 4 * c[oc[2]];
        for (long n = 0; n < r.m; ++n) {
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
                c[mc[0]] * r.tankv[side][n] +
                c[mc[1]] * (c[mc[2]] * r.earlyv[side][n] + c[mc[3]] * t[0][-n] + c[mc[4]] * t[1][-n]) +
                c[mc[5]] * (c[mc[6]] * t[2][-n] + c[mc[7]] * t[3][-n] + c[mc[8]] * t[4][-n] + c[mc[9]] * t[5][-n]) +
                c[mc[10]] * (c[mc[11]] * t[6][-n] + c[mc[12]] * t[7][-n]);
            w0[-n] = 2 * (c[A + 3] * x2 + c[A + 1] * mix);
            const double apf6 = 2 * (c[A + 2] * x2 + c[A] * mix);
            const double y0 = 2 * (c[oc[0]] * apf6 + c[oc[1]] * r.tapv[side][n]);
            const double y1 = c[F + 6] * y0 + c[F + 7] * v0 + c[F + 8] * v1;
            v0 = y0, v1 = y1;
            r.y[2 * n + side] = gain * (c[oc[3]] * (c[oc[4]] * y0 + c[oc[5]] * y1) + c[oc[6]] * r.dryv[side][n]);
        }
        s[S] = u0, s[S + 1] = u1, s[S + 2] = u2, s[T] = v0, s[T + 1] = v1;
    }
}

#undef ZQ_STAGE

} // namespace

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
    Run r;
    std::memcpy(r.c, regs.f, sizeof(r.c));
    const uint32_t* a = regs.a;
    double* const mem = memory;
    const uint32_t mask = memMask;
    uint32_t wp = writePointer;
    std::memcpy(r.s, state, sizeof(r.s));
    memoryWritten = true;

    // The program runs stage by stage over runs of up to regs.run pairs, so
    // that every read finds what the pair-by-pair program finds (RunLimit).
    // Within a run no offset wraps at the memory end, so each register is a
    // pointer stepping down by one per pair.
    const bool sidesApart = regs.sidesApart && sidesApartAllowed;
    for (long done = 0; done < frames;) {
        long m = std::min<long>(frames - done, regs.run);
        for (int k = 0; k < kEmuAddrRegs; ++k) {
            const uint32_t at = (wp + a[k]) & mask;
            m = std::min<long>(m, long(at) + 1);
            r.P[k] = mem + at;
        }
        r.m = m;
        r.x = in + 2 * done;
        r.y = out + 2 * done;
        for (long n = 0; n < 2 * m; ++n)
            r.nz[n] = NextNoise();
        if (sidesApart) {
            DiffusionBoth(r);
            EarlyBoth(r);
            TankBoth(r);
            LateBoth(r);
        } else {
            DiffusionSides(r);
            EarlySides(r);
            TankSides(r);
            LateSides(r);
        }
        wp = (wp - uint32_t(m)) & mask;
        done += m;
    }

    std::memcpy(state, r.s, sizeof(r.s));
    writePointer = wp;
}
