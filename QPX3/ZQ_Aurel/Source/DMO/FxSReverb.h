// CFxSReverb: the reverb's coefficient calculator. Turns the eleven user
// parameters (0..127, indices 0..10), the build's reverb type and the
// sample rate into the machine's registers (CEmuSReverb). Each parameter
// computation is sent as one register update, so the audio thread never
// sees half of it.
//
// Threads: every operation runs on the thread that sets parameters.
#pragma once

#include "UpCalc.h"

#include <cstdint>

struct UpRevTypeTables;

// User parameter indices.
enum {
    kRevPrmReverbTime = 0,
    kRevPrmInitialDelay = 1,
    kRevPrmDecay = 2,
    kRevPrmRoomSize = 3,
    kRevPrmDiffusion = 4,
    kRevPrmHpf = 5,
    kRevPrmLpf = 6,
    kRevPrmHighRatio = 7,
    kRevPrmLowRatio = 8,
    kRevPrmLowFreq = 9,
    kRevPrmMix = 10,
    kRevPrmCount = 11,
};

// Fixed offsets of the delay memory.
enum : uint32_t {
    kRevEarlyL = 326400,
    kRevEarlyRHallRoom = 388800,
    kRevEarlyRPlate = 355200,
};

// Largest gain around the late loop (apf6 times the Low Ratio shelf inside
// it) at any frequency: the loop stays stable with any shelf.
const double kLateLoopLimit = 0.965;

extern const int16_t tc_coef0[56][2];
extern const int16_t tc_coef1[56][2];
extern const int16_t tc_coef2[56][2];

class CFxSReverb : public CFxBase {
public:
    // type: 0 hall, 1 room, 2 plate. tables: the type's tables (null: the
    // built-in ones of the register file's rate); the calibration tool
    // passes its own.
    CFxSReverb(CLogicalRegs* regs, int16_t type, const UpRevTypeTables* tables = nullptr);

    int up_TypeChange() override;
    int up_ParamChange(uint8_t index) override;
    int up_HideParamChange(uint8_t index) override;
    using CUpCalc::up_ParamChange;
    using CUpCalc::up_HideParamChange;
    using CUpCalc::up_TypeChange;

    virtual void up_SReverbType();
    virtual void up_SReverbParam(uint8_t index);
    virtual void up_SReverbHideParam(uint8_t index);
    virtual void up_SetReverbTypeCoefs();

    int16_t GetReverbType() const { return reverbType; }

private:
    const UpRevTypeTables& Tables();
    void ReverbTime();
    void LateLoop();
    int16_t LowShelfGainIndex() const;
    void DelayMap();
    void Filter(int type, int16_t freqIndex, int16_t gainIndex, const uint16_t* const* lists, int count);

    int16_t reverbType;
    const UpRevTypeTables* tables;
};
