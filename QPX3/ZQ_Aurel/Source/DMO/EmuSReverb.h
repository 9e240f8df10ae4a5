// CEmuSReverb: the reverb's register and delay-memory machine. A fixed
// per-sample program (input filters, diffusion all-passes, early-reflection
// lines, two recirculating tank lines, nested late all-passes, output
// filters, dry/wet) over 184 float registers, 74 address registers and a
// circular delay memory of 2^20 words (2^21 above 96 kHz) whose write
// pointer steps down by one per sample pair, so a word written through a_w is read through a_r
// exactly a_r - a_w pairs later. The program is defined pair by pair; it
// runs stage by stage over runs of pairs, and with its two sides side by
// side, wherever that gives the same result bit for bit (RunLimit,
// SidesApart).
//
// Threads: register transfers, Reinit and SetSampleRate on the parameter
// thread; ProcessFx on the audio thread. Registers cross through a triple
// buffer (no lock, no torn values): the writer publishes a whole register
// set, the audio thread takes the newest at the start of a block, so every
// register change takes effect with the next block. Reinit only raises a
// flag; the audio thread clears memory and state at its next block.
#pragma once

#include "sfxbase/LogicalRegs.h"

#include <atomic>
#include <cstdint>

enum {
    kEmuStateWords = 64,
    kEmuFloatRegs = 184,
    kEmuCoefRegs = 184,
    kEmuAddrRegs = 74,
    kEmuMemBits = 20,
    kEmuMemSize = 1 << kEmuMemBits,
    kEmuMemMask = kEmuMemSize - 1,
    // Above 96 kHz the lines are up to twice as long: twice the memory.
    kEmuMemSizeHigh = 2 * kEmuMemSize,
    kEmuNoiseCount = 128,
    kEmuNoiseSteps = 127,
    // Longest run of pairs the program takes stage by stage.
    kEmuRunMax = 64,
};

class CEmuSReverb : public CLogicalRegs {
public:
    CEmuSReverb();
    ~CEmuSReverb() override;

    void Reinit() override;
    void SetSendOff(bool off) override;
    bool IsFloatReg(uint16_t reg) const override;
    void ProcessFx(const double* input, double* output, long frames) override;
    using CLogicalRegs::ProcessFx;
    uint32_t ExtMemSize() const override;

    // [parameter thread] The writer's registers (register 0 beyond the end).
    virtual double Getfreg(uint16_t n) const;
    virtual uint32_t Getareg(uint16_t n) const;

    // [audio thread] Silence in the delay memory and the state words at
    // once (after a sample that is not finite); the registers stay.
    void ClearAudio() { Clear(); }

    // [audio thread, or while it is stopped] For tests.
    uint32_t GetWritePointer() const { return writePointer; }
    double GetStateWord(int k) const { return state[k & (kEmuStateWords - 1)]; }
    // [while the audio thread is stopped] For tests: false runs the two sides
    // one after the other even where they could run side by side.
    void AllowSidesApart(bool allowed) { sidesApartAllowed = allowed; }

    // The anti-denormal noise: 128 values below 4.6e-13 in magnitude and
    // 128 step bytes 0..127.
    static const float kNoise[kEmuNoiseCount];
    static const uint8_t kNoiseStep[kEmuNoiseCount];

protected:
    void Publish() override;

private:
    struct Regs {
        double f[kEmuFloatRegs];
        int16_t c[kEmuCoefRegs];
        uint32_t a[kEmuAddrRegs];
        uint32_t mask; // of the delay memory at the rate of these registers
        uint32_t run;  // pairs that may run stage by stage (RunLimit)
        bool sidesApart; // the two sides may run side by side (SidesApart)
    };

    static uint32_t MaskFor(uint32_t fs) { return fs > 96000 ? kEmuMemSizeHigh - 1 : kEmuMemMask; }
    static uint32_t RunLimit(const Regs& r);
    static bool SidesApart(const Regs& r);
    void Clear();
    double* AllocateMemory();
    void ReleaseMemory();
    double NextNoise();

    Regs staging;      // the writer's copy
    Regs sets[3];      // triple buffer
    int writerSet;     // parameter thread only
    int readerSet;     // audio thread only
    std::atomic<int> middleSet; // index, plus kFresh when newer than the reader's
    std::atomic<bool> reinitPending;

    double state[kEmuStateWords];
    uint32_t writePointer;
    uint32_t memMask;  // audio thread: the part of the memory in use
    double* memory;    // kEmuMemSizeHigh words; pages beyond the part in use stay untouched
    void* mapping;     // what AllocateMemory got from the system
    bool memoryWritten; // audio thread: a block ran since the last clear
    bool sidesApartAllowed;
    // Noise counters of this machine.
    int noiseCount;
    int noiseStep;
};
