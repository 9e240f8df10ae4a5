#include "EmuSReverb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
enum { kFresh = 4 };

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
} // namespace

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
      memory(nullptr), mapping(nullptr), memoryWritten(false), noiseCount(0), noiseStep(0)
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

    // The program runs element by element over runs of up to regs.run pairs:
    // no line is shorter than a run, so every value a run reads was written
    // before it and no two writes of a run meet (see RunLimit). Within a run
    // no offset wraps at the memory end, so each register is a pointer
    // stepping down by one per pair.
    double nz[2 * kEmuRunMax];
    double dryL[kEmuRunMax], dryR[kEmuRunMax];
    double s7v[kEmuRunMax], s9v[kEmuRunMax], tapL[kEmuRunMax], tapR[kEmuRunMax];
    double apf4v[kEmuRunMax], apf5v[kEmuRunMax];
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

        // Input stage and diffusion, both sides.
        {
            const double f0 = c[0], f1 = c[1];
            const double f4 = c[4], f5 = c[5], f6 = c[6], f7 = c[7], f8 = c[8], f9 = c[9];
            const double f10 = c[10], f11 = c[11], f12 = c[12], f13 = c[13], f14 = c[14], f15 = c[15];
            double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3], s4 = s[4], s5 = s[5];
            const double *r1 = P[1], *r3 = P[3], *r5 = P[5], *r7 = P[7], *r9 = P[9], *r11 = P[11];
            double *w0 = P[0], *w2 = P[2], *w4 = P[4], *w36 = P[36];
            double *w6 = P[6], *w8 = P[8], *w10 = P[10], *w41 = P[41];
            for (long n = 0; n < m; ++n) {
                const double t0 = (x[2 * n] + nz[2 * n]) * f0;
                const double t1 = f4 * t0 + f5 * s0 + f6 * s1;
                const double t2 = f7 * t1 + f8 * s1 + f9 * s2;
                const double t3 = (x[2 * n + 1] + nz[2 * n + 1]) * f1;
                const double t4 = f10 * t3 + f11 * s3 + f12 * s4;
                const double t5 = f13 * t4 + f14 * s4 + f15 * s5;
                s0 = t0, s1 = t1, s2 = t2, s3 = t3, s4 = t4, s5 = t5;
                dryL[n] = t0;
                dryR[n] = t3;
                {
                    const double eL = t2;
                    const double d1 = r1[-n], d3 = r3[-n], d5 = r5[-n];
                    w0[-n] = 2 * (c[49] * d1 + c[47] * eL);
                    const double p = 2 * (c[48] * d1 + c[46] * eL);
                    // apf1's write path sees apf0's out<-in as f54 (right: f67).
                    w2[-n] = 2 * (c[53] * d3 + c[51] * 2 * (c[48] * d1 + c[54] * eL));
                    const double q = 2 * (c[52] * d3 + c[50] * p);
                    w4[-n] = 2 * (c[58] * d5 + c[56] * q);
                    w36[-n] = c[121] * (2 * (c[57] * d5 + c[55] * q)) + c[120] * eL;
                }
                {
                    const double eR = t5;
                    const double d7 = r7[-n], d9 = r9[-n], d11 = r11[-n];
                    w6[-n] = 2 * (c[62] * d7 + c[60] * eR);
                    const double p = 2 * (c[61] * d7 + c[59] * eR);
                    w8[-n] = 2 * (c[66] * d9 + c[64] * 2 * (c[61] * d7 + c[67] * eR));
                    const double q = 2 * (c[65] * d9 + c[63] * p);
                    w10[-n] = 2 * (c[71] * d11 + c[69] * q);
                    w41[-n] = c[123] * (2 * (c[70] * d11 + c[68] * q)) + c[122] * eR;
                }
            }
            s[0] = s0, s[1] = s1, s[2] = s2, s[3] = s3, s[4] = s4, s[5] = s5;
        }

        // Early reflections and tank lines.
        {
            const double f16 = c[16], f17 = c[17], f18 = c[18];
            const double f22 = c[22], f23 = c[23], f24 = c[24], f25 = c[25], f26 = c[26], f27 = c[27];
            double s6 = s[6], s7 = s[7], s8 = s[8], s9 = s[9], s10 = s[10], s11 = s[11], s12 = s[12], s13 = s[13];
            const double *r37 = P[37], *r38 = P[38], *r39 = P[39], *r40 = P[40], *r13 = P[13];
            const double *r42 = P[42], *r43 = P[43], *r44 = P[44], *r45 = P[45], *r15 = P[15];
            double *w12 = P[12], *w14 = P[14];
            for (long n = 0; n < m; ++n) {
                const double t39 = r39[-n], t40 = r40[-n];
                const double heldL = c[126] * t39 + c[127] * t40;
                const double tL = heldL * c[128] + c[124] * r37[-n] + c[125] * r38[-n];
                const double d13 = r13[-n];
                w12[-n] = 2 * (c[75] * d13 + c[73] * tL);
                const double t6 = 2 * (c[74] * d13 + c[72] * tL);
                const double t7 = f16 * t6 + f17 * s6 + f18 * s7;
                s6 = t6, s7 = t7;
                tapL[n] = heldL;
                s7v[n] = t7;
                const double t44 = r44[-n], t45 = r45[-n];
                const double heldR = c[131] * t44 + c[132] * t45;
                const double tR = heldR * c[133] + c[129] * r42[-n] + c[130] * r43[-n];
                const double d15 = r15[-n];
                w14[-n] = 2 * (c[79] * d15 + c[77] * tR);
                const double t8 = 2 * (c[78] * d15 + c[76] * tR);
                const double t9 = f16 * t8 + f17 * s8 + f18 * s9;
                s8 = t8, s9 = t9;
                tapR[n] = heldR;
                s9v[n] = t9;
            }
            const double *r52 = P[52], *r49 = P[49], *r50 = P[50], *r51 = P[51], *r59 = P[59], *r17 = P[17];
            const double *r66 = P[66], *r63 = P[63], *r64 = P[64], *r65 = P[65], *r73 = P[73], *r19 = P[19];
            double *w16 = P[16], *w46 = P[46], *w18 = P[18], *w60 = P[60];
            for (long n = 0; n < m; ++n) {
                const double k52 = r52[-n];
                const double kL = c[140] * k52 + c[137] * r49[-n] + c[138] * r50[-n] + c[139] * r51[-n] + c[147] * r59[-n];
                const double d17 = r17[-n];
                w16[-n] = 2 * (c[83] * d17 + c[81] * kL);
                apf4v[n] = 2 * (c[82] * d17 + c[80] * kL);
                const double t11 = f22 * k52 + f23 * s10 + f24 * s11;
                s10 = k52, s11 = t11;
                w46[-n] = s7v[n] + c[148] * t11;
                const double k66 = r66[-n];
                const double kR = c[155] * k66 + c[152] * r63[-n] + c[153] * r64[-n] + c[154] * r65[-n] + c[162] * r73[-n];
                const double d19 = r19[-n];
                w18[-n] = 2 * (c[87] * d19 + c[85] * kR);
                apf5v[n] = 2 * (c[86] * d19 + c[84] * kR);
                const double t13 = f25 * k66 + f26 * s12 + f27 * s13;
                s12 = k66, s13 = t13;
                w60[-n] = s9v[n] + c[163] * t13;
            }
            s[6] = s6, s[7] = s7, s[8] = s8, s[9] = s9, s[10] = s10, s[11] = s11, s[12] = s12, s[13] = s13;
        }

        // Late chain, late output and output, left.
        {
            const double f28 = c[28], f29 = c[29], f30 = c[30], f31 = c[31], f32 = c[32], f33 = c[33];
            const double f34 = c[34], f35 = c[35], f36 = c[36];
            double s14 = s[14], s15 = s[15], s16 = s[16], s20 = s[20], s21 = s[21];
            const double *r21 = P[21], *r23 = P[23], *r25 = P[25], *r27 = P[27];
            const double *r47 = P[47], *r48 = P[48], *r67 = P[67], *r68 = P[68];
            const double *r69 = P[69], *r70 = P[70], *r71 = P[71], *r72 = P[72];
            double *w20 = P[20], *w22 = P[22], *w24 = P[24], *w26 = P[26];
            const double gain = 4 * c[2];
            for (long n = 0; n < m; ++n) {
                const double d21 = r21[-n], d23 = r23[-n], d25 = r25[-n], d27 = r27[-n];
                w24[-n] = 2 * (c[99] * d25 + c[97] * d23);
                const double g8 = 2 * (c[98] * d25 + c[96] * d23);
                w22[-n] = 2 * (c[95] * g8 + c[93] * d21);
                const double g7 = 2 * (c[94] * g8 + c[92] * d21);
                w26[-n] = 2 * (c[103] * d27 + c[101] * g7);
                const double t14 = 2 * (c[102] * d27 + c[100] * g7);
                const double t15 = f28 * t14 + f29 * s14 + f30 * s15;
                const double t16 = f31 * t15 + f32 * s15 + f33 * s16;
                s14 = t14, s15 = t15, s16 = t16;
                const double mL = c[165] * apf4v[n] + c[164] * (c[134] * s7v[n] + c[135] * r47[-n] + c[136] * r48[-n]) +
                                  c[171] * (c[158] * r69[-n] + c[159] * r70[-n] + c[160] * r71[-n] + c[161] * r72[-n]) +
                                  c[170] * (c[156] * r67[-n] + c[157] * r68[-n]);
                w20[-n] = 2 * (c[91] * t16 + c[89] * mL);
                const double apf6l = 2 * (c[90] * t16 + c[88] * mL);
                const double t20 = 2 * (c[173] * apf6l + c[172] * tapL[n]);
                const double t21 = f34 * t20 + f35 * s20 + f36 * s21;
                s20 = t20, s21 = t21;
                y[2 * n] = gain * (c[181] * (c[177] * t20 + c[176] * t21) + c[180] * dryL[n]);
            }
            s[14] = s14, s[15] = s15, s[16] = s16, s[20] = s20, s[21] = s21;
        }

        // Late chain, late output and output, right.
        {
            const double f37 = c[37], f38 = c[38], f39 = c[39], f40 = c[40], f41 = c[41], f42 = c[42];
            const double f43 = c[43], f44 = c[44], f45 = c[45];
            double s17 = s[17], s18 = s[18], s19 = s[19], s22 = s[22], s23 = s[23];
            const double *r29 = P[29], *r31 = P[31], *r33 = P[33], *r35 = P[35];
            const double *r61 = P[61], *r62 = P[62], *r53 = P[53], *r54 = P[54];
            const double *r55 = P[55], *r56 = P[56], *r57 = P[57], *r58 = P[58];
            double *w28 = P[28], *w30 = P[30], *w32 = P[32], *w34 = P[34];
            const double gain = 4 * c[3];
            for (long n = 0; n < m; ++n) {
                const double d29 = r29[-n], d31 = r31[-n], d33 = r33[-n], d35 = r35[-n];
                w32[-n] = 2 * (c[115] * d33 + c[113] * d31);
                const double g8 = 2 * (c[114] * d33 + c[112] * d31);
                w30[-n] = 2 * (c[111] * g8 + c[109] * d29);
                const double g7 = 2 * (c[110] * g8 + c[108] * d29);
                w34[-n] = 2 * (c[119] * d35 + c[117] * g7);
                const double t17 = 2 * (c[118] * d35 + c[116] * g7);
                const double t18 = f37 * t17 + f38 * s17 + f39 * s18;
                const double t19 = f40 * t18 + f41 * s18 + f42 * s19;
                s17 = t17, s18 = t18, s19 = t19;
                const double mR = c[169] * apf5v[n] + c[168] * (c[149] * s9v[n] + c[150] * r61[-n] + c[151] * r62[-n]) +
                                  c[167] * (c[143] * r55[-n] + c[144] * r56[-n] + c[145] * r57[-n] + c[146] * r58[-n]) +
                                  c[166] * (c[141] * r53[-n] + c[142] * r54[-n]);
                w28[-n] = 2 * (c[107] * t19 + c[105] * mR);
                const double apf6r = 2 * (c[106] * t19 + c[104] * mR);
                const double t22 = 2 * (c[175] * apf6r + c[174] * tapR[n]);
                const double t23 = f43 * t22 + f44 * s22 + f45 * s23;
                s22 = t22, s23 = t23;
                y[2 * n + 1] = gain * (c[183] * (c[179] * t22 + c[178] * t23) + c[182] * dryR[n]);
            }
            s[17] = s17, s[18] = s18, s[19] = s19, s[22] = s22, s[23] = s23;
        }

        wp = (wp - uint32_t(m)) & mask;
        done += m;
    }

    std::memcpy(state, s, sizeof(s));
    writePointer = wp;
}
