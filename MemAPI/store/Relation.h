// Relation rules between parameters and the channel availability they use.
// Each rule runs inside the locked write that changed its trigger.
#pragma once

#include "ItemTable.h"

#include <cstdint>

class CsmdCore;

// Consumer and block bits collected by a write and its consequences.
struct T_SMD_COLLECT {
    uint32_t task = 0;
    uint32_t block = 0;
};

// What a rule is told about the write that triggered it.
struct T_SMD_RELPRM {
    uint16_t flags;       // write flags of the trigger
    uint16_t mode;        // write mode of the trigger
    uint16_t index;       // element index
    uint16_t item;
    uint32_t oldValue;
    uint32_t newValue;
    uint16_t channel;     // member that was written
    uint32_t except;      // except mask of the trigger
};

// A rule: may change further fields (marking them with except | 16), adds
// its consumer and block bits to `out` and returns 0 or a failure.
typedef int32_t (*T_SMD_RELFUNC)(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out);

// Rules by group mask; ends with mask 0.
struct T_SMD_RELATION {
    int32_t mask;
    T_SMD_RELFUNC func;
};

// Rules of items whose relGroup is -1; ends with a null func.
struct T_SMD_SPECIAL_RELATION {
    uint16_t item;
    T_SMD_RELFUNC func;
};

extern const T_SMD_RELATION smdRelationTbl[];
extern const T_SMD_SPECIAL_RELATION smdSpecialRelationTbl[];

int32_t smd_SetPrmRelPair(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out);
int32_t smd_SetPrmRelFaderLink(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out);
int32_t smd_SetPrmRelMorph(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out);
int32_t smd_SetPrmRelRevType(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out);
int32_t smd_SetPrmRelSolo(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out);
int32_t smd_SetPrmRelDioSetting(CsmdCore& core, const T_SMD_RELPRM& prm, T_SMD_COLLECT& out);

// Whether input channel `channel` exists under the digital mode (0 A:ADAT
// B:ADAT, 1 A:ADAT B:S/PDIF, 2 A:S/PDIF B:ADAT, 3 A:S/PDIF B:S/PDIF) and the
// sample-rate code (0 44.1, 1 48, 2 88.2, 3 96 kHz).
bool chkChEnable(uint16_t channel, uint32_t digitalMode, uint32_t fsCode);

// Reverb presets loaded by a type change: time, diffusion, initial delay,
// high-pass, low-pass, room size, high ratio, low ratio, decay, low frequency.
struct T_SMD_REV_PRESET {
    uint8_t time, diff, iniDly, hpf, lpf, roomSize, highRatio, lowRatio, decay, lowFreq;
};
constexpr int SMD_REV_TYPE_NUM = 3;  // Hall, Room, Plate
extern const T_SMD_REV_PRESET smdRevPresetTbl[SMD_REV_TYPE_NUM];
