/*
 * Holds the constant tables that describe the reverb: conversions, parameter ranges, program
 * values, the device map and the identity of each build. Several are tied by position: the rows of
 * QPX_Param and the values of each program follow the parameter indices, so reordering one means
 * reordering the others. AurelBuildOf() picks the build row for a reverb type.
 */
#include "AurelParams.h"

#include "AurelClassIds.h"
#include "ReverbConv.h"

#include "ItemTable.h"

// Each table joins a text function with one converter per direction. The parameters with
// whole-number steps share the short pair; NormalConv, used by bypass, takes the linear pair.
const QRP_ConvProcTable RevTimeConv = {Float2RevTimeIndexStr, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable InitialDelayConv = {Float2InitDlyStr, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable IntConv = {Float2StrShort, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable HPFConv = {Float2HPFStr, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable LPFConv = {Float2LPFStr, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable RatioConv = {Float2RatioStr, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable LowFreqConv = {Float2LowFreqStr, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable MixConv = {Float2MixStr, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable NormalConv = {Float2Str10_3, LinearConvQPXtoYLIB, LinearConvYLIBtoQPX};

const char* OnOffSw[3] = {"Off", "On", nullptr};

// The resolution of a continuous row is one over its span, so a step is one unit: LPF runs from 34
// to 60, a span of 26, hence 1/26. Changing a range means changing both.
const QRP_ParameterDefine QPX_Param[kAurel_NumParams] = {
    {kQRP_ParameterKind_Continuous, 0, 69, 1.0f / 69, "Reverb Time", " ", &RevTimeConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 0, 127, 1.0f / 127, "Initial Delay", " ", &InitialDelayConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 0, 63, 1.0f / 63, "Decay", " ", &IntConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 0, 31, 1.0f / 31, "Room Size", " ", &IntConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 0, 10, 1.0f / 10, "Diffusion", " ", &IntConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 0, 52, 1.0f / 52, "HPF", " ", &HPFConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 34, 60, 1.0f / 26, "LPF", " ", &LPFConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 1, 10, 1.0f / 9, "High Ratio", " ", &RatioConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 1, 14, 1.0f / 13, "Low Ratio", " ", &RatioConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 1, 59, 1.0f / 58, "Low Freq", " ", &LowFreqConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 1, 127, 1.0f / 126, "Mix", " ", &MixConv, nullptr, 0, 0},
    {kQRP_ParameterKind_Bool, 0, 1, 0, "Bypass", "", &NormalConv, OnOffSw, kQRP_ParameterFlag_Bypass, 0},
};

namespace {
//                                   RT  ID  DC  RS  DF HPF LPF HR LR LF  Mix Byp
const float kLargeHall[kAurel_NumParams] = {23, 2, 27, 29, 10, 4, 50, 8, 12, 32, 127, 0};
// Raw parameter values in the column order above, not display units; each has to stay inside its
// range in QPX_Param, as LPF 47 does in 34 to 60.
const float kMediumHall[kAurel_NumParams] = {17, 15, 51, 25, 10, 0, 47, 8, 12, 32, 127, 0};
const float kWarmRoom[kAurel_NumParams] = {6, 2, 15, 15, 8, 6, 47, 7, 11, 32, 127, 0};
const float kWoodyRoom[kAurel_NumParams] = {7, 0, 47, 23, 8, 0, 52, 8, 9, 32, 127, 0};
const float kPlate1[kAurel_NumParams] = {21, 2, 5, 18, 8, 12, 52, 9, 10, 32, 127, 0};
const float kPlate2[kAurel_NumParams] = {25, 0, 0, 15, 10, 15, 47, 4, 7, 32, 127, 0};
} // namespace

// AurelBuild::firstProgram counts into this order: 0 is Large Hall, 2 Warm Room, 4 Plate1.
// Inserting a program shifts those starting points.
const QRP_BankDefine ProgramDefault[kAurel_NumPrograms] = {
    {"Large Hall", kLargeHall}, {"Medium Hall", kMediumHall}, {"Warm Room", kWarmRoom},
    {"Woody Room", kWoodyRoom}, {"Plate1", kPlate1},           {"Plate2", kPlate2},
};

// Each row names its own parameter index, so rows need not follow parameter order. The closing row
// is why the array has one more entry than there are parameters.
const QRP_M7QIndexInfo kIndexInfoList[kAurel_NumParams + 1] = {
    {kAurel_ReverbTime, FxRevTime},  {kAurel_Diffusion, FxRevDiff},     {kAurel_InitialDelay, FxRevIniDly},
    {kAurel_HPF, FxRevHpf},          {kAurel_LPF, FxRevLpf},            {kAurel_RoomSize, FxRevRoomSize},
    {kAurel_HighRatio, FxRevHighRatio}, {kAurel_LowRatio, FxRevLowRatio}, {kAurel_Decay, FxRevDecay},
    {kAurel_Mix, FxRevBal},          {kAurel_LowFreq, FxRevLowFreq},    {kAurel_Bypass, FxRevBypass},
    {kM7Q_NoEffectIndex, kM7Q_NoDeviceId},
};

// A row's position must equal its reverb type, since AurelBuildOf() indexes by it. The numeric id
// spells the id string in ASCII, so the two change together: 0x36, 0x34, 0x76, 0x68 is "64vh".
const AurelBuild kAurelBuilds[3] = {
    {0, 2, 0, AurelClassIds::kRevHallName, "64vh", 0x36347668, ".QPX3.ZQ640-Aurel_HALL",
     AurelClassIds::kCustomPaneRevHallComponentId, AurelClassIds::kRevHallControllerId},
    {1, 3, 2, AurelClassIds::kRevRoomName, "64vr", 0x36347672, ".QPX3.ZQ640-Aurel_ROOM",
     AurelClassIds::kCustomPaneRevRoomComponentId, AurelClassIds::kRevRoomControllerId},
    {2, 4, 4, AurelClassIds::kRevPlateName, "64vp", 0x36347670, ".QPX3.ZQ640-Aurel_PLATE",
     AurelClassIds::kCustomPaneRevPlateComponentId, AurelClassIds::kRevPlateControllerId},
};

const AurelBuild& AurelBuildOf(int type)
{
    return kAurelBuilds[type == 1 ? 1 : type == 2 ? 2 : 0];
}

const AurelColor kGraph_NetColor[3] = {{6, 10, 176}, {6, 99, 176}, {6, 141, 176}};
