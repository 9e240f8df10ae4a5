// The reverb's vocabulary: its twelve parameters and six programs, the
// device map, the conversion tables of the parameters and the identity of
// the hall, room and plate builds. Constant data.
#pragma once

#include "framework/model/YConvProc.h"
#include "framework/model/YParameterStorage.h"
#include "module/YM7QParameterStorage.h"

#include <cstdint>

enum {
    kAurel_NumParams = 12,
    kAurel_NumPrograms = 6,
    kAurel_NumVuChannels = 0,
    kAurel_BypassIndex = 11,
};

// Parameter indices (also the calculator's user parameter indices).
enum {
    kAurel_ReverbTime = 0,
    kAurel_InitialDelay = 1,
    kAurel_Decay = 2,
    kAurel_RoomSize = 3,
    kAurel_Diffusion = 4,
    kAurel_HPF = 5,
    kAurel_LPF = 6,
    kAurel_HighRatio = 7,
    kAurel_LowRatio = 8,
    kAurel_LowFreq = 9,
    kAurel_Mix = 10,
    kAurel_Bypass = 11,
};

// The twelve parameters as framework defines (kind, range, resolution,
// name, label, conversion table, items, flags, group).
extern const QRP_ParameterDefine QPX_Param[kAurel_NumParams];
// "Large Hall", "Medium Hall", "Warm Room", "Woody Room", "Plate1", "Plate2".
extern const QRP_BankDefine ProgramDefault[kAurel_NumPrograms];
// {effect index, device id}, ended by {-2, 0xFFFF}.
extern const QRP_M7QIndexInfo kIndexInfoList[kAurel_NumParams + 1];

extern const QRP_ConvProcTable RevTimeConv, InitialDelayConv, IntConv, HPFConv, LPFConv, RatioConv, LowFreqConv,
    MixConv, NormalConv;
extern const char* OnOffSw[3];

// What differs between the hall, room and plate builds.
struct AurelBuild {
    int16_t reverbType;          // calculator, effect and device parameter 105
    long storageType;            // YSReverbStorage::GetType
    long firstProgram;           // selected by the factory
    const char* name;            // plug-in, effect and product name
    const char* idString;        // four characters
    long id;                     // the four characters read big-endian
    const char* bundleSuffix;    // after the maker's prefix
    const char* componentId;     // device-linked processor class id
    const char* controllerId;    // device-linked controller class id
};

extern const AurelBuild kAurelBuilds[3];
// The build of a reverb type (0 hall, 1 room, 2 plate; others: hall).
const AurelBuild& AurelBuildOf(int type);

// The reverb graph's colours (red, green, blue).
struct AurelColor {
    uint8_t r, g, b;
};
extern const AurelColor kGraph_NetColor[3];
