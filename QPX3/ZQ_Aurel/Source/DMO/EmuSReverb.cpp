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

// ---- the stages ----------------------------------------------------------------
// Each stage is written once over a lane type: V2 runs both sides side by
// side (the left side's registers in the low half, the right side's in the
// high half), double runs one side alone (its registers given for both). A
// stage takes its coefficients and state when made, steps pair by pair,
// and puts its state back at the end (finish).

template <class T>
struct Lanes;

template <>
struct Lanes<V2> {
    static V2 pair(double l, double r) { return both(l, r); }
    static V2 at(const double* l, const double* r) { return load(l, r); }
    static void put(double* l, double* r, V2 x) { store(l, r, x); }
    // A pair of the block's interleaved input or output.
    static V2 in(const double* p) { return loadPair(p); }
    static void out(double* p, V2 x) { storePair(p, x); }
    static double lo(V2 x) { return left(x); }
    static double hi(V2 x) { return right(x); }
};

template <>
struct Lanes<double> {
    static double pair(double l, double) { return l; }
    static double at(const double* l, const double*) { return *l; }
    static void put(double* l, double*, double x) { *l = x; }
    static double in(const double* p) { return *p; }
    static void out(double* p, double x) { *p = x; }
    static double lo(double x) { return x; }
    static double hi(double x) { return x; }
};

// What every stage holds: the two sides' registers (one side's twice), the
// coefficients, the delay memory's pointers and the state words.
template <class T, class Regs>
struct StageBase {
    using W = Lanes<T>;
    const Regs &L, &R;
    const double* c;
    double* const* P;
    double* s;
    T two;

    ZQ_STAGE StageBase(Run& r, const Regs& sideL, const Regs& sideR)
        : L(sideL), R(sideR), c(r.c), P(r.P), s(r.s), two(W::pair(2.0, 2.0))
    {
    }
    // The coefficients at i (left) and j (right).
    ZQ_STAGE T coef(int i, int j) const { return W::pair(c[i], c[j]); }
    // State words at i and j, and back.
    ZQ_STAGE T state(int i, int j) const { return W::pair(s[i], s[j]); }
    ZQ_STAGE void keep(int i, int j, T x)
    {
        s[i] = W::lo(x);
        s[j] = W::hi(x);
    }
};

// The names a stage takes from its base.
#define ZQ_STAGE_NAMES(Regs)                                                                                 \
    using B = StageBase<T, Regs>;                                                                            \
    using W = typename B::W;                                                                                 \
    using B::L, B::R, B::two, B::coef, B::state, B::keep

// Input gain and filters, the three diffusion all-passes, the early line.
template <class T>
struct Diffusion : StageBase<T, Side> {
    ZQ_STAGE_NAMES(Side);
    const double *x, *nz; // the run's input and noise, at the lane's first value
    T* dry;
    T gain, b0, b1, b2, b3, b4, b5;
    T k0, k1, k2, k3, k4, k5, k6, k7, k8, k9, k10, k11, k12, direct, diffused;
    T u0, u1, u2;
    const double *l1, *r1, *l3, *r3, *l5, *r5;
    double *l0, *r0, *l2, *r2, *l4, *r4, *lEarly, *rEarly;

    ZQ_STAGE Diffusion(Run& r, const Side& sideL, const Side& sideR, int lane, T* dryOut)
        : B(r, sideL, sideR), x(r.x + lane), nz(r.nz + lane), dry(dryOut)
    {
        gain = coef(L.inGain, R.inGain);
        auto F = [this](int k) { return coef(L.inFilters + k, R.inFilters + k); };
        b0 = F(0), b1 = F(1), b2 = F(2), b3 = F(3), b4 = F(4), b5 = F(5);
        // apf0: 0..3, apf1: 4..7 with apf0's out<-in again at 8, apf2: 9..12.
        auto D = [this](int k) { return coef(L.diffApf + k, R.diffApf + k); };
        k0 = D(0), k1 = D(1), k2 = D(2), k3 = D(3), k4 = D(4), k5 = D(5), k6 = D(6), k7 = D(7);
        k8 = D(8), k9 = D(9), k10 = D(10), k11 = D(11), k12 = D(12);
        direct = coef(L.diffMix, R.diffMix), diffused = coef(L.diffMix + 1, R.diffMix + 1);
        u0 = state(L.inState, R.inState), u1 = state(L.inState + 1, R.inState + 1);
        u2 = state(L.inState + 2, R.inState + 2);
        double* const* P = r.P;
        const int dl = L.diffLines, dr = R.diffLines;
        l1 = P[dl + 1], r1 = P[dr + 1], l3 = P[dl + 3], r3 = P[dr + 3], l5 = P[dl + 5], r5 = P[dr + 5];
        l0 = P[dl], r0 = P[dr], l2 = P[dl + 2], r2 = P[dr + 2], l4 = P[dl + 4], r4 = P[dr + 4];
        lEarly = P[L.earlyLine], rEarly = P[R.earlyLine];
    }

    ZQ_STAGE void step(long n)
    {
        const T t0 = (W::in(x + 2 * n) + W::in(nz + 2 * n)) * gain;
        const T t1 = b0 * t0 + b1 * u0 + b2 * u1;
        const T e = b3 * t1 + b4 * u1 + b5 * u2;
        u0 = t0, u1 = t1, u2 = e;
        dry[n] = t0;
        const T d1 = W::at(l1 - n, r1 - n), d3 = W::at(l3 - n, r3 - n), d5 = W::at(l5 - n, r5 - n);
        W::put(l0 - n, r0 - n, two * (k3 * d1 + k1 * e));
        const T p = two * (k2 * d1 + k0 * e);
        W::put(l2 - n, r2 - n, two * (k7 * d3 + k5 * two * (k2 * d1 + k8 * e)));
        const T q = two * (k6 * d3 + k4 * p);
        W::put(l4 - n, r4 - n, two * (k12 * d5 + k10 * q));
        W::put(lEarly - n, rEarly - n, diffused * (two * (k11 * d5 + k9 * q)) + direct * e);
    }

    ZQ_STAGE void finish()
    {
        keep(L.inState, R.inState, u0), keep(L.inState + 1, R.inState + 1, u1);
        keep(L.inState + 2, R.inState + 2, u2);
    }
};

// Early taps, the early all-pass and the early filter.
template <class T>
struct Early : StageBase<T, Side> {
    ZQ_STAGE_NAMES(Side);
    T *tap, *early;
    T e0, e1, e2, h1, h2, h3, h4, scale, a0, a1, a2, a3, u0, u1;
    const double *l1, *r1, *l2, *r2, *l3, *r3, *l4, *r4, *lRead, *rRead;
    double *lWrite, *rWrite;

    ZQ_STAGE Early(Run& r, const Side& sideL, const Side& sideR, T* tapOut, T* earlyOut)
        : B(r, sideL, sideR), tap(tapOut), early(earlyOut)
    {
        const int f = kEarlyFilter;
        e0 = coef(f, f), e1 = coef(f + 1, f + 1), e2 = coef(f + 2, f + 2);
        auto G = [this](int k) { return coef(L.tapGains + k, R.tapGains + k); };
        h1 = G(0), h2 = G(1), h3 = G(2), h4 = G(3), scale = G(4);
        auto A = [this](int k) { return coef(L.earlyApf + k, R.earlyApf + k); };
        a0 = A(0), a1 = A(1), a2 = A(2), a3 = A(3);
        u0 = state(L.earlyState, R.earlyState), u1 = state(L.earlyState + 1, R.earlyState + 1);
        double* const* P = r.P;
        l1 = P[L.taps], r1 = P[R.taps], l2 = P[L.taps + 1], r2 = P[R.taps + 1];
        l3 = P[L.taps + 2], r3 = P[R.taps + 2], l4 = P[L.taps + 3], r4 = P[R.taps + 3];
        lRead = P[L.earlyApfLine + 1], rRead = P[R.earlyApfLine + 1];
        lWrite = P[L.earlyApfLine], rWrite = P[R.earlyApfLine];
    }

    ZQ_STAGE void step(long n)
    {
        const T held = h3 * W::at(l3 - n, r3 - n) + h4 * W::at(l4 - n, r4 - n);
        const T t = held * scale + h1 * W::at(l1 - n, r1 - n) + h2 * W::at(l2 - n, r2 - n);
        const T d = W::at(lRead - n, rRead - n);
        W::put(lWrite - n, rWrite - n, two * (a3 * d + a1 * t));
        const T t6 = two * (a2 * d + a0 * t);
        const T t7 = e0 * t6 + e1 * u0 + e2 * u1;
        u0 = t6, u1 = t7;
        tap[n] = held;
        early[n] = t7;
    }

    ZQ_STAGE void finish() { keep(L.earlyState, R.earlyState, u0), keep(L.earlyState + 1, R.earlyState + 1, u1); }
};

// The tank line's taps, its all-pass, the damping filter and the line's
// input (early signal plus feedback).
template <class T>
struct Tank : StageBase<T, Side> {
    ZQ_STAGE_NAMES(Side);
    const T* early;
    T* tank;
    T g6, g3, g4, g5, g13, feedback, a0, a1, a2, a3, d0, d1, d2, u0, u1;
    const double *l6, *r6, *l3, *r3, *l4, *r4, *l5, *r5, *l13, *r13, *lRead, *rRead;
    double *lWrite, *rWrite, *lTank, *rTank;

    ZQ_STAGE Tank(Run& r, const Side& sideL, const Side& sideR, const T* earlyIn, T* tankOut)
        : B(r, sideL, sideR), early(earlyIn), tank(tankOut)
    {
        auto G = [this](int k) { return coef(L.tankGains + k, R.tankGains + k); };
        g6 = G(6), g3 = G(3), g4 = G(4), g5 = G(5), g13 = G(13), feedback = G(14);
        auto A = [this](int k) { return coef(L.tankApf + k, R.tankApf + k); };
        a0 = A(0), a1 = A(1), a2 = A(2), a3 = A(3);
        auto F = [this](int k) { return coef(L.damping + k, R.damping + k); };
        d0 = F(0), d1 = F(1), d2 = F(2);
        u0 = state(L.tankState, R.tankState), u1 = state(L.tankState + 1, R.tankState + 1);
        double* const* P = r.P;
        const int kl = L.tank, kr = R.tank;
        l6 = P[kl + 6], r6 = P[kr + 6], l3 = P[kl + 3], r3 = P[kr + 3], l4 = P[kl + 4], r4 = P[kr + 4];
        l5 = P[kl + 5], r5 = P[kr + 5], l13 = P[kl + 13], r13 = P[kr + 13], lTank = P[kl], rTank = P[kr];
        lRead = P[L.tankApfLine + 1], rRead = P[R.tankApfLine + 1];
        lWrite = P[L.tankApfLine], rWrite = P[R.tankApfLine];
    }

    ZQ_STAGE void step(long n)
    {
        const T k6 = W::at(l6 - n, r6 - n);
        const T k = g6 * k6 + g3 * W::at(l3 - n, r3 - n) + g4 * W::at(l4 - n, r4 - n) +
                    g5 * W::at(l5 - n, r5 - n) + g13 * W::at(l13 - n, r13 - n);
        const T d = W::at(lRead - n, rRead - n);
        W::put(lWrite - n, rWrite - n, two * (a3 * d + a1 * k));
        tank[n] = two * (a2 * d + a0 * k);
        const T t11 = d0 * k6 + d1 * u0 + d2 * u1;
        u0 = k6, u1 = t11;
        W::put(lTank - n, rTank - n, early[n] + feedback * t11);
    }

    ZQ_STAGE void finish() { keep(L.tankState, R.tankState, u0), keep(L.tankState + 1, R.tankState + 1, u1); }
};

// The late all-pass chain (apf7, apf8, apf9), its filters, the late mix
// through apf6, the output filter and the outputs.
template <class T>
struct Late : StageBase<T, LateSide> {
    ZQ_STAGE_NAMES(LateSide);
    double* y; // the run's output, at the lane's first value
    const T *dry, *tap, *early, *tank;
    T a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15;
    T f0, f1, f2, f3, f4, f5, o0, o1, o2;
    T m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12;
    T apfOut, tapOut, gain, wet, plain, filtered, dryGain;
    T u0, u1, u2, v0, v1;
    const double *l1, *r1, *l3, *r3, *l5, *r5, *l7, *r7;
    double *l0, *r0, *l2, *r2, *l4, *r4, *l6, *r6;
    const double* tl[8];
    const double* tr[8];

    ZQ_STAGE Late(Run& r, const LateSide& sideL, const LateSide& sideR, int lane, const T* dryIn, const T* tapIn,
                  const T* earlyIn, const T* tankIn)
        : B(r, sideL, sideR), y(r.y + lane), dry(dryIn), tap(tapIn), early(earlyIn), tank(tankIn)
    {
        auto A = [this](int k) { return coef(L.apf + k, R.apf + k); };
        a0 = A(0), a1 = A(1), a2 = A(2), a3 = A(3), a4 = A(4), a5 = A(5), a6 = A(6), a7 = A(7);
        a8 = A(8), a9 = A(9), a10 = A(10), a11 = A(11), a12 = A(12), a13 = A(13), a14 = A(14), a15 = A(15);
        auto F = [this](int k) { return coef(L.filters + k, R.filters + k); };
        f0 = F(0), f1 = F(1), f2 = F(2), f3 = F(3), f4 = F(4), f5 = F(5);
        o0 = F(6), o1 = F(7), o2 = F(8);
        auto M = [this](int k) { return coef(L.mix[k], R.mix[k]); };
        m0 = M(0), m1 = M(1), m2 = M(2), m3 = M(3), m4 = M(4), m5 = M(5), m6 = M(6), m7 = M(7);
        m8 = M(8), m9 = M(9), m10 = M(10), m11 = M(11), m12 = M(12);
        auto O = [this](int k) { return coef(L.out[k], R.out[k]); };
        apfOut = O(0), tapOut = O(1);
        gain = W::pair(4 * r.c[L.out[2]], 4 * r.c[R.out[2]]);
        wet = O(3), plain = O(4), filtered = O(5), dryGain = O(6);
        u0 = state(L.state, R.state), u1 = state(L.state + 1, R.state + 1), u2 = state(L.state + 2, R.state + 2);
        v0 = state(L.outState, R.outState), v1 = state(L.outState + 1, R.outState + 1);
        double* const* P = r.P;
        const int ll = L.lines, lr = R.lines;
        l1 = P[ll + 1], r1 = P[lr + 1], l3 = P[ll + 3], r3 = P[lr + 3];
        l5 = P[ll + 5], r5 = P[lr + 5], l7 = P[ll + 7], r7 = P[lr + 7];
        l0 = P[ll], r0 = P[lr], l2 = P[ll + 2], r2 = P[lr + 2], l4 = P[ll + 4], r4 = P[lr + 4];
        l6 = P[ll + 6], r6 = P[lr + 6];
        for (int i = 0; i < 8; ++i) {
            tl[i] = P[L.mixReads[i]];
            tr[i] = P[R.mixReads[i]];
        }
    }

    ZQ_STAGE void step(long n)
    {
        const T d1 = W::at(l1 - n, r1 - n), d3 = W::at(l3 - n, r3 - n);
        const T d5 = W::at(l5 - n, r5 - n), d7 = W::at(l7 - n, r7 - n);
        W::put(l4 - n, r4 - n, two * (a11 * d5 + a9 * d3));
        const T g8 = two * (a10 * d5 + a8 * d3);
        W::put(l2 - n, r2 - n, two * (a7 * g8 + a5 * d1));
        const T g7 = two * (a6 * g8 + a4 * d1);
        W::put(l6 - n, r6 - n, two * (a15 * d7 + a13 * g7));
        const T t14 = two * (a14 * d7 + a12 * g7);
        const T t15 = f0 * t14 + f1 * u0 + f2 * u1;
        const T t16 = f3 * t15 + f4 * u1 + f5 * u2;
        u0 = t14, u1 = t15, u2 = t16;
        auto M = [&](int i) { return W::at(tl[i] - n, tr[i] - n); };
        const T mix = m0 * tank[n] + m1 * (m2 * early[n] + m3 * M(0) + m4 * M(1)) +
                      m5 * (m6 * M(2) + m7 * M(3) + m8 * M(4) + m9 * M(5)) + m10 * (m11 * M(6) + m12 * M(7));
        W::put(l0 - n, r0 - n, two * (a3 * t16 + a1 * mix));
        const T apf6 = two * (a2 * t16 + a0 * mix);
        const T t20 = two * (apfOut * apf6 + tapOut * tap[n]);
        const T t21 = o0 * t20 + o1 * v0 + o2 * v1;
        v0 = t20, v1 = t21;
        W::out(y + 2 * n, gain * (wet * (plain * t20 + filtered * t21) + dryGain * dry[n]));
    }

    ZQ_STAGE void finish()
    {
        keep(L.state, R.state, u0), keep(L.state + 1, R.state + 1, u1), keep(L.state + 2, R.state + 2, u2);
        keep(L.outState, R.outState, v0), keep(L.outState + 1, R.outState + 1, v1);
    }
};

// One stage over the run's pairs.
template <class S>
ZQ_STAGE void Steps(S& stage, long m)
{
    for (long n = 0; n < m; ++n)
        stage.step(n);
    stage.finish();
}

// Two sides' stages, each pair left then right.
template <class S>
ZQ_STAGE void StepsLeftRight(S& left, S& right, long m)
{
    for (long n = 0; n < m; ++n) {
        left.step(n);
        right.step(n);
    }
    left.finish();
    right.finish();
}

// Both sides side by side, stage by stage.
ZQ_STAGE void RunBoth(Run& r)
{
    Diffusion<V2> diffusion(r, kL, kR, 0, r.dry2);
    Steps(diffusion, r.m);
    Early<V2> early(r, kL, kR, r.tap2, r.early2);
    Steps(early, r.m);
    Tank<V2> tank(r, kL, kR, r.early2, r.tank2);
    Steps(tank, r.m);
    Late<V2> late(r, kLateL, kLateR, 0, r.dry2, r.tap2, r.early2, r.tank2);
    Steps(late, r.m);
}

// The sides one after the other: each step of a pair in the program's
// order, left then right (a side's input stage touches no memory, so it may
// run just before its own diffusion); the late chains and outputs, left
// then right.
ZQ_STAGE void RunSides(Run& r)
{
    Diffusion<double> diffusionL(r, kL, kL, 0, r.dryv[0]), diffusionR(r, kR, kR, 1, r.dryv[1]);
    StepsLeftRight(diffusionL, diffusionR, r.m);
    Early<double> earlyL(r, kL, kL, r.tapv[0], r.earlyv[0]), earlyR(r, kR, kR, r.tapv[1], r.earlyv[1]);
    StepsLeftRight(earlyL, earlyR, r.m);
    Tank<double> tankL(r, kL, kL, r.earlyv[0], r.tankv[0]), tankR(r, kR, kR, r.earlyv[1], r.tankv[1]);
    StepsLeftRight(tankL, tankR, r.m);
    Late<double> lateL(r, kLateL, kLateL, 0, r.dryv[0], r.tapv[0], r.earlyv[0], r.tankv[0]);
    Steps(lateL, r.m);
    Late<double> lateR(r, kLateR, kLateR, 1, r.dryv[1], r.tapv[1], r.earlyv[1], r.tankv[1]);
    Steps(lateR, r.m);
}

#undef ZQ_STAGE_NAMES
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
        if (sidesApart)
            RunBoth(r);
        else
            RunSides(r);
        wp = (wp - uint32_t(m)) & mask;
        done += m;
    }

    std::memcpy(state, r.s, sizeof(r.s));
    writePointer = wp;
}
