// The channel strip's vocabulary: its 22 parameters, the value tables that
// turn plain values (table indices or step counts) into physical values,
// the value texts, the meter parameters and device meter segments, the
// default Focus Blend spots and the build identity. Static data and pure
// functions only.
#pragma once

#include "framework/model/YParameterStorage.h"
#include "module/BuildIdentity.h"
#include "module/QpxVendor.h"

#include <cstdint>

// Parameter indices.
enum {
    kDD_Drive = 0,
    kDD_Attack = 1,
    kDD_Release = 2,
    kDD_Ratio = 3,
    kDD_Knee = 4,
    kDD_ThresholdOffset = 5,
    kDD_MakeupRatio = 6,
    kDD_SideChainFreq = 7,
    kDD_SideChainGain = 8,
    kDD_SideChainQ = 9,
    kDD_HighFreq = 10,
    kDD_HighGain = 11,
    kDD_MidFreq = 12,
    kDD_MidGain = 13,
    kDD_MidQ = 14,
    kDD_LowFreq = 15,
    kDD_LowGain = 16,
    kDD_TotalGain = 17,
    kDD_EqBypass = 18,
    kDD_CompBypass = 19,
    kDD_Morph = 20,
    kDD_Bypass = 21,
    kDD_NumParams = 22,
};

#if defined(QRP_DODEVAZ_MONO)
enum { kDD_NumChannels = 1, kDD_NumVuChannels = 2 };
#else
enum { kDD_NumChannels = 2, kDD_NumVuChannels = 3 };
#endif

enum {
    kFreqTableSize = 125,
    kQTableSize = 61,
    kAttackTableSize = 284,
    kReleaseTableSize = 301,
    kRatioTableSize = 121,
    kGainTableSize = 361,
    kGrVuValueTableSize = 37,
    kEqVuValueTableSize = 33,
    kXjledDbTblSize = 34,
    kXjledGrTblSize = 36,
    kDefaultTabSpots = 10,
    kDefaultTabEntries = 17,
    kDeviceMeterChannels = 8,
};

extern const double FreqTable[kFreqTableSize];
extern const double QTable[kQTableSize];
extern const double AttackTable[kAttackTableSize];
extern const double ReleaseTable[kReleaseTableSize];
extern const double RatioTable[kRatioTableSize];
extern const double GainTable[kGainTableSize];
extern const double GrVuValueTable[kGrVuValueTableSize];
extern const double EqVuValueTable[kEqVuValueTableSize];

extern const uint16_t Xjled_dB_Tbl[kXjledDbTblSize];
extern const uint16_t Xjled_GR_Tbl[kXjledGrTblSize];
extern const char* const Xjled_dB_Str_Tbl[kXjledDbTblSize + 1];
extern const char* const Xjled_GR_Str_Tbl[kXjledGrTblSize + 1];

// Device meter ids by input channel 0..7.
extern const uint16_t GR_INDEX[kDeviceMeterChannels];
extern const uint16_t EQ_INDEX[kDeviceMeterChannels];

// Row s: Focus Blend spot s; column c: parameter c + 1. Spot 9 is empty (-1).
extern const int16_t (&defaultTab)[kDefaultTabSpots][kDefaultTabEntries];

// Parameter definition record of the effect's table.
struct sQPXCalcDefParam {
    int16_t kind;
    float min;
    float max;
    float step;
    char name[32];
    char label[16];
    const QRP_ConvProcTable* convTable;
    const char** itemTable;
    int64_t flags;
};

extern const sQPXCalcDefParam QPX_Param[kDD_NumParams];
extern const sQPXCalcDefParam QPX_VuParam[kDD_NumVuChannels];
extern const QRP_BankDefine ProgramDefault[1];

extern const QRP_ConvProcTable DriveConv, AttackConv, ReleaseConv, RatioConv, ThresholdOffsetConv,
    MakeupRatioConv, FreqConv, LSHFreqConv, HSHFreqConv, GainConv, QConv, OptionConv, LvRefConv, XjGrConv,
    XjLevelConv;
extern const char* KneeTable[4];
extern const char* BypassTable[3];

// Per-parameter table ranges (parameters 0..17); table null where none.
struct CONV_PARAM {
    struct Range {
        const double* table;
        int16_t first;
        int16_t last;
    };
    static const Range AttackParamTable, ReleaseParamTable, RatioParamTable, SideChainFreq, AllGainTable,
        AllQTable, HighFreq, MidFreq, LowFreq;
    static const Range prm[18];
};

// Plain value -> physical value; an index outside a table gives 0.
double Table2Freq(long n);
double Table2Gain(long n);
double Table2Q(long n);
double Table2Option(long n);
double Table2Drive(long n);
double Table2Threshold(long n);
double Table2Attack(long n);
double Table2Release(long n);
double Table2Ratio(long n);
double Table2ThresholdOffset(long n);
double Table2MakeupRatio(long n);

// Value texts; text holds at least 16 bytes.
void Freq2Str(float value, char* text);
void Q2Str(float value, char* text);
void Attack2Str(float value, char* text);
void Release2Str(float value, char* text);
void Ratio2Str(float value, char* text);
void Gain2Str(float value, char* text);
void Drive2Str(float value, char* text);
void ThresholdOffset2Str(float value, char* text);
void MakeupRatio2Str(float value, char* text);
void Option2Str(float value, char* text);
void LvRef2Str(float value, char* text);

// Device meter scale (0..8191) conversions, texts and segments.
float XjGrConvYLIBtoQPX(float value, float minimum, float maximum);
float XjLevelConvYLIBtoQPX(float value, float minimum, float maximum);
float XjGrConvQPXtoYLIB(float value, float minimum, float maximum);
float XjLevelConvQPXtoYLIB(float value, float minimum, float maximum);
void XjGr2Str(float value, char* text);
void XjLevel2Str(float value, char* text);
long dsp_GetXjLevelMeterSegNum(uint16_t value, long* count);
long dsp_GetXjGrMeterSegNum(uint16_t value, long* count);
long dsp_GetXjLevelMeterStr(uint16_t value, char* text);
long dsp_GetXjGrMeterStr(uint16_t value, char* text);

// Build identity: the module's (module/BuildIdentity.h), and the strip's own.
long Get_kNumInputs();
long Get_kNumOutputs();
long Get_QRP_AU_MANUFACTURER_ID();
long Get_UseChunk();

