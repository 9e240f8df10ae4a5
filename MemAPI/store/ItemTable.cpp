/*
 * Describes the mixer's parameters as rows of constant data and turns an item id, a channel and an
 * element into a byte offset inside a T_MIXER. Each item row stores the address of its field in
 * gl_mixer, which serves as the measuring base: smd_ItemOffset subtracts the base, and
 * smd_GetValueOffset adds the channel stride from smdStrAryTbl and the element width. The
 * resulting offset fits any T_MIXER image, since the layout is the same. The lookups only read
 * constant tables, so they need no lock and no set-up call.
 */
#include "ItemTable.h"

#include <cstring>

// The base that the item rows point into; the code here uses its address, not its contents. It has
// to stay one object with static storage, because the addresses in smdItemTbl are taken from it
// and smd_ItemOffset subtracts its start. Default values of the parameters are kept in the def
// column of the rows instead, such as 100 for FxCompDrive or 103 for ChSendMixBus1Level.
const T_MIXER gl_mixer{};

// Gives the start of gl_mixer as an untyped, read-only pointer. An offset from smd_GetValueOffset,
// added to it as a byte pointer, reaches the field in gl_mixer and not in any other T_MIXER.
const void* smd_GetMixerAdr() { return &gl_mixer; }
// The size in bytes, padding included, narrowed to 32 bits. It is the same bound that
// smd_GetValueOffset holds an item's offset against.
uint32_t smd_GetMixerSize() { return static_cast<uint32_t>(sizeof(T_MIXER)); }

// One row per kind of channel array: its kind, its number of members and the distance in bytes
// from one member to the next. The last row, of kind SMD_STRARY_NONE, is the end mark that
// smd_GetStrAry stops on, so a new kind goes before it; the order of the rows above it makes no
// difference to that search. CsmdModel keeps its private copy in an array of six rows, the number
// listed here, so kStrAryRows has to follow when a row is added.
const T_SMD_STRARY smdStrAryTbl[] = {
    {SMD_STRARY_INPUT, SMD_INPUT_CH_NUM, sizeof(T_MIXER_CH)},
    {SMD_STRARY_STRIP, SMD_STRIP_NUM, sizeof(T_MIXER_COMP_EQ)},
    {SMD_STRARY_HEADAMP, SMD_HEADAMP_NUM, sizeof(uint8_t)},
    {SMD_STRARY_MORPH, SMD_MORPH_NUM, sizeof(T_MIXER_MORPH)},
    {SMD_STRARY_MORPHSYS, SMD_MORPH_SYSTEM_NUM, sizeof(T_MIXER_MORPH_SYSTEM)},
    {SMD_STRARY_NONE, 0, 0},
};

// Strip-side half of two lists that belong together index by index: entry 10 is FxEqHsvGain here
// and MorphEqHsvGain below. Strip items with no counterpart in a morph point are left out:
// FxStereoLinkOnf, FxCompBypass, FxCompDrive, FxMorphValue and FxEqBypass. An entry forgotten at
// the end would still compile and become 0, which selects the first item row.
const uint16_t smdMorphStripItemTbl[SMD_MORPH_PRM_NUM] = {
    FxCompAttack, FxCompRelease, FxCompRatio, FxCompKnee,  FxCompThreshOfst, FxCompMakeupOfst,
    FxCompScFreq, FxCompScGain,  FxCompScQual, FxEqHsvFreq, FxEqHsvGain,     FxEqMidFreq,
    FxEqMidGain,  FxEqMidQual,   FxEqLsvFreq, FxEqLsvGain, FxEqPeqGain,
};
// Morph-side half, in the same order as the list above; inserting or moving an entry in one list
// means doing the same in the other. Each pair of items has the same value type, max, min and def
// in smdItemTbl, for example 283, 57 and 57 for FxCompAttack and MorphCompAttack, so a value that
// is in range on one side is in range on the other. A changed limit in one row therefore needs the
// same change in its twin.
const uint16_t smdMorphPointItemTbl[SMD_MORPH_PRM_NUM] = {
    MorphCompAttack, MorphCompRelease, MorphCompRatio, MorphCompKnee,  MorphCompThreshOfst, MorphCompMakeupOfst,
    MorphCompScFreq, MorphCompScGain,  MorphCompScQual, MorphEqHsvFreq, MorphEqHsvGain,     MorphEqMidFreq,
    MorphEqMidGain,  MorphEqMidQual,   MorphEqLsvFreq, MorphEqLsvGain, MorphEqPeqGain,
};

// uid, linkUid, type, arraySize, chArrayKind, relGroup, taskMask, block, max, min, def, address, name
const T_SMD_ITEM smdItemTbl[SMD_ITEM_NUM] = {
    {ChPairOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_SPECIAL, SMD_TASK_MASK, 0x00001, {1}, {0}, {0}, &gl_mixer.ch[0].pair, "ChPairOnf"},
    {ChFaderLinkOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_SPECIAL, SMD_TASK_MASK, 0x00001, {1}, {0}, {1}, &gl_mixer.ch[0].faderLink, "ChFaderLinkOnf"},
    {ChPhaseOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00001, {1}, {0}, {0}, &gl_mixer.ch[0].phase, "ChPhaseOnf"},
    {ChHpfOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00001, {1}, {0}, {0}, &gl_mixer.ch[0].hpfOn, "ChHpfOnf"},
    {ChHpfFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00001, {4}, {0}, {2}, &gl_mixer.ch[0].hpfFreq, "ChHpfFreq"},
    {ChFxInsPrePatch, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00001, {8}, {0}, {0}, &gl_mixer.ch[0].prePatch, "ChFxInsPrePatch"},
    {ChFxInsPostPatch, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00001, {8}, {0}, {0}, &gl_mixer.ch[0].postPatch, "ChFxInsPostPatch"},
    {ChSendMixBus1SoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, 2, SMD_TASK_MASK, 0x00002, {1}, {0}, {0}, &gl_mixer.ch[0].solo[0], "ChSendMixBus1SoloOnf"},
    {ChSendMixBus2SoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, 2, SMD_TASK_MASK, 0x00002, {1}, {0}, {0}, &gl_mixer.ch[0].solo[1], "ChSendMixBus2SoloOnf"},
    {ChSendMixBus3SoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, 2, SMD_TASK_MASK, 0x00002, {1}, {0}, {0}, &gl_mixer.ch[0].solo[2], "ChSendMixBus3SoloOnf"},
    {ChSendMixBus4SoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, 2, SMD_TASK_MASK, 0x00002, {1}, {0}, {0}, &gl_mixer.ch[0].solo[3], "ChSendMixBus4SoloOnf"},
    {ChSendMixBus1Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, 2, SMD_TASK_MASK, 0x00002, {1}, {0}, {1}, &gl_mixer.ch[0].sendOn[0], "ChSendMixBus1Onf"},
    {ChSendMixBus2Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, 2, SMD_TASK_MASK, 0x00002, {1}, {0}, {1}, &gl_mixer.ch[0].sendOn[1], "ChSendMixBus2Onf"},
    {ChSendMixBus3Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, 2, SMD_TASK_MASK, 0x00002, {1}, {0}, {1}, &gl_mixer.ch[0].sendOn[2], "ChSendMixBus3Onf"},
    {ChSendMixBus4Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, 2, SMD_TASK_MASK, 0x00002, {1}, {0}, {1}, &gl_mixer.ch[0].sendOn[3], "ChSendMixBus4Onf"},
    {ChSendFxBusOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {1}, {0}, {1}, &gl_mixer.ch[0].fxBusOn, "ChSendFxBusOnf"},
    {ChSendMixBus1Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {127}, {0}, {103}, &gl_mixer.ch[0].sendLevel[0], "ChSendMixBus1Level"},
    {ChSendMixBus2Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {127}, {0}, {103}, &gl_mixer.ch[0].sendLevel[1], "ChSendMixBus2Level"},
    {ChSendMixBus3Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {127}, {0}, {103}, &gl_mixer.ch[0].sendLevel[2], "ChSendMixBus3Level"},
    {ChSendMixBus4Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {127}, {0}, {103}, &gl_mixer.ch[0].sendLevel[3], "ChSendMixBus4Level"},
    {ChSendFxBusLevel, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {127}, {0}, {0}, &gl_mixer.ch[0].fxBusLevel, "ChSendFxBusLevel"},
    {ChSendMixBus1Pan, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {16}, {-16}, {0}, &gl_mixer.ch[0].sendPan[0], "ChSendMixBus1Pan"},
    {ChSendMixBus2Pan, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {16}, {-16}, {0}, &gl_mixer.ch[0].sendPan[1], "ChSendMixBus2Pan"},
    {ChSendMixBus3Pan, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {16}, {-16}, {0}, &gl_mixer.ch[0].sendPan[2], "ChSendMixBus3Pan"},
    {ChSendMixBus4Pan, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_INPUT, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00002, {16}, {-16}, {0}, &gl_mixer.ch[0].sendPan[3], "ChSendMixBus4Pan"},
    {DawSendMixBus1SoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x00100, {1}, {0}, {0}, &gl_mixer.daw.solo[0], "DawSendMixBus1SoloOnf"},
    {DawSendMixBus2SoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x00100, {1}, {0}, {0}, &gl_mixer.daw.solo[1], "DawSendMixBus2SoloOnf"},
    {DawSendMixBus3SoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x00100, {1}, {0}, {0}, &gl_mixer.daw.solo[2], "DawSendMixBus3SoloOnf"},
    {DawSendMixBus4SoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x00100, {1}, {0}, {0}, &gl_mixer.daw.solo[3], "DawSendMixBus4SoloOnf"},
    {DawSendMixBus1Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x00100, {1}, {0}, {1}, &gl_mixer.daw.on[0], "DawSendMixBus1Onf"},
    {DawSendMixBus2Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x00100, {1}, {0}, {1}, &gl_mixer.daw.on[1], "DawSendMixBus2Onf"},
    {DawSendMixBus3Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x00100, {1}, {0}, {1}, &gl_mixer.daw.on[2], "DawSendMixBus3Onf"},
    {DawSendMixBus4Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x00100, {1}, {0}, {1}, &gl_mixer.daw.on[3], "DawSendMixBus4Onf"},
    {DawSendMixBus1Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {127}, {0}, {103}, &gl_mixer.daw.level[0], "DawSendMixBus1Level"},
    {DawSendMixBus2Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {127}, {0}, {103}, &gl_mixer.daw.level[1], "DawSendMixBus2Level"},
    {DawSendMixBus3Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {127}, {0}, {103}, &gl_mixer.daw.level[2], "DawSendMixBus3Level"},
    {DawSendMixBus4Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {127}, {0}, {103}, &gl_mixer.daw.level[3], "DawSendMixBus4Level"},
    {DawSendMixBus1Bal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {16}, {-16}, {0}, &gl_mixer.daw.bal[0], "DawSendMixBus1Bal"},
    {DawSendMixBus2Bal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {16}, {-16}, {0}, &gl_mixer.daw.bal[1], "DawSendMixBus2Bal"},
    {DawSendMixBus3Bal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {16}, {-16}, {0}, &gl_mixer.daw.bal[2], "DawSendMixBus3Bal"},
    {DawSendMixBus4Bal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {16}, {-16}, {0}, &gl_mixer.daw.bal[3], "DawSendMixBus4Bal"},
    {DawSendFxBusOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {1}, {0}, {1}, &gl_mixer.daw.fxBusOn, "DawSendFxBusOnf"},
    {DawSendFxBusLevel, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {127}, {0}, {0}, &gl_mixer.daw.fxBusLevel, "DawSendFxBusLevel"},
    {DawSendFxBusBal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00100, {16}, {-16}, {0}, &gl_mixer.daw.fxBusBal, "DawSendFxBusBal"},
    {MasterMixBus1Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {1}, {0}, {1}, &gl_mixer.master.on[0], "MasterMixBus1Onf"},
    {MasterMixBus2Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {1}, {0}, {1}, &gl_mixer.master.on[1], "MasterMixBus2Onf"},
    {MasterMixBus3Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {1}, {0}, {1}, &gl_mixer.master.on[2], "MasterMixBus3Onf"},
    {MasterMixBus4Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {1}, {0}, {1}, &gl_mixer.master.on[3], "MasterMixBus4Onf"},
    {MasterMixBus1Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {127}, {0}, {103}, &gl_mixer.master.level[0], "MasterMixBus1Level"},
    {MasterMixBus2Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {127}, {0}, {103}, &gl_mixer.master.level[1], "MasterMixBus2Level"},
    {MasterMixBus3Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {127}, {0}, {103}, &gl_mixer.master.level[2], "MasterMixBus3Level"},
    {MasterMixBus4Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {127}, {0}, {103}, &gl_mixer.master.level[3], "MasterMixBus4Level"},
    {MasterMixBus1Bal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {16}, {-16}, {0}, &gl_mixer.master.bal[0], "MasterMixBus1Bal"},
    {MasterMixBus2Bal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {16}, {-16}, {0}, &gl_mixer.master.bal[1], "MasterMixBus2Bal"},
    {MasterMixBus3Bal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {16}, {-16}, {0}, &gl_mixer.master.bal[2], "MasterMixBus3Bal"},
    {MasterMixBus4Bal, SMD_NO_LINK, SMD_TYPE_INT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00800, {16}, {-16}, {0}, &gl_mixer.master.bal[3], "MasterMixBus4Bal"},
    {PatchLineOut1Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {19}, {0}, {0}, &gl_mixer.patch.lineOut[0], "PatchLineOut1Output"},
    {PatchLineOut2Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {19}, {0}, {1}, &gl_mixer.patch.lineOut[1], "PatchLineOut2Output"},
    {PatchLineOut3Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {19}, {0}, {2}, &gl_mixer.patch.lineOut[2], "PatchLineOut3Output"},
    {PatchLineOut4Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {19}, {0}, {3}, &gl_mixer.patch.lineOut[3], "PatchLineOut4Output"},
    {PatchDigital1Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {15}, {0}, {4}, &gl_mixer.patch.digital[0], "PatchDigital1Output"},
    {PatchDigital2Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {15}, {0}, {5}, &gl_mixer.patch.digital[1], "PatchDigital2Output"},
    {PatchDigital3Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {15}, {0}, {6}, &gl_mixer.patch.digital[2], "PatchDigital3Output"},
    {PatchDigital4Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {15}, {0}, {7}, &gl_mixer.patch.digital[3], "PatchDigital4Output"},
    {PatchDigital5Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {15}, {0}, {8}, &gl_mixer.patch.digital[4], "PatchDigital5Output"},
    {PatchDigital6Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {15}, {0}, {9}, &gl_mixer.patch.digital[5], "PatchDigital6Output"},
    {PatchDigital7Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {15}, {0}, {10}, &gl_mixer.patch.digital[6], "PatchDigital7Output"},
    {PatchDigital8Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {15}, {0}, {11}, &gl_mixer.patch.digital[7], "PatchDigital8Output"},
    {PatchHeadPhone1Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {3}, {0}, {0}, &gl_mixer.patch.headPhone[0], "PatchHeadPhone1Output"},
    {PatchHeadPhone2Output, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {3}, {0}, {0}, &gl_mixer.patch.headPhone[1], "PatchHeadPhone2Output"},
    {PatchDawMeter, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {4}, {0}, {0}, &gl_mixer.patch.dawMeter, "PatchDawMeter"},
    {PatchMasterMeter, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {3}, {0}, {0}, &gl_mixer.patch.masterMeter, "PatchMasterMeter"},
    {PatchFxSend, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x01000, {3}, {0}, {0}, &gl_mixer.patch.fxSend, "PatchFxSend"},
    {SysLineOut1Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x10000, {127}, {0}, {0}, &gl_mixer.sys.lineOutLevel[0], "SysLineOut1Level"},
    {SysLineOut2Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x10000, {127}, {0}, {0}, &gl_mixer.sys.lineOutLevel[1], "SysLineOut2Level"},
    {SysLineOut3Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x10000, {127}, {0}, {0}, &gl_mixer.sys.lineOutLevel[2], "SysLineOut3Level"},
    {SysLineOut4Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x10000, {127}, {0}, {0}, &gl_mixer.sys.lineOutLevel[3], "SysLineOut4Level"},
    {SysDigitalMode, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 6, SMD_TASK_MASK, 0x10000, {3}, {0}, {0}, &gl_mixer.sys.digitalMode, "SysDigitalMode"},
    {SysOutputLevelKnob, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x10000, {15}, {0}, {15}, &gl_mixer.sys.outputLevelKnob, "SysOutputLevelKnob"},
    {SysFsCode, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 6, SMD_TASK_MASK, 0x10000, {3}, {0}, {0}, &gl_mixer.sys.fsCode, "SysFsCode"},
    {SysSoloOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, 2, SMD_TASK_MASK, 0x10000, {1}, {0}, {0}, &gl_mixer.sys.soloOnf, "SysSoloOnf"},
    {HaP48VOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_HEADAMP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x02000, {1}, {0}, {0}, &gl_mixer.headAmp[0], "HaP48VOnf"},
    {FxStereoLinkOnf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {1}, {0}, {0}, &gl_mixer.compEq[0].stereoLink, "FxStereoLinkOnf"},
    {FxCompBypass, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {1}, {0}, {0}, &gl_mixer.compEq[0].compBypass, "FxCompBypass"},
    {FxCompDrive, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {200}, {0}, {100}, &gl_mixer.compEq[0].drive, "FxCompDrive"},
    {FxCompAttack, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {283}, {57}, {57}, &gl_mixer.compEq[0].attack, "FxCompAttack"},
    {FxCompRelease, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {300}, {24}, {24}, &gl_mixer.compEq[0].release, "FxCompRelease"},
    {FxCompRatio, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {120}, {0}, {0}, &gl_mixer.compEq[0].ratio, "FxCompRatio"},
    {FxCompKnee, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {2}, {0}, {0}, &gl_mixer.compEq[0].knee, "FxCompKnee"},
    {FxCompThreshOfst, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {200}, {0}, {0}, &gl_mixer.compEq[0].threshOfst, "FxCompThreshOfst"},
    {FxCompMakeupOfst, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {200}, {0}, {0}, &gl_mixer.compEq[0].makeupOfst, "FxCompMakeupOfst"},
    {FxCompScFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {124}, {4}, {4}, &gl_mixer.compEq[0].scFreq, "FxCompScFreq"},
    {FxCompScGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {360}, {0}, {180}, &gl_mixer.compEq[0].scGain, "FxCompScGain"},
    {FxCompScQual, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {60}, {0}, {0}, &gl_mixer.compEq[0].scQual, "FxCompScQual"},
    {FxMorphValue, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_SPECIAL, SMD_TASK_MASK, 0x00200, {120}, {0}, {0}, &gl_mixer.compEq[0].morphValue, "FxMorphValue"},
    {FxEqBypass, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {1}, {0}, {0}, &gl_mixer.compEq[0].eqBypass, "FxEqBypass"},
    {FxEqHsvFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {124}, {60}, {60}, &gl_mixer.compEq[0].hsvFreq, "FxEqHsvFreq"},
    {FxEqHsvGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {360}, {0}, {180}, &gl_mixer.compEq[0].hsvGain, "FxEqHsvGain"},
    {FxEqMidFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {124}, {4}, {4}, &gl_mixer.compEq[0].midFreq, "FxEqMidFreq"},
    {FxEqMidGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {360}, {0}, {180}, &gl_mixer.compEq[0].midGain, "FxEqMidGain"},
    {FxEqMidQual, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {60}, {0}, {0}, &gl_mixer.compEq[0].midQual, "FxEqMidQual"},
    {FxEqLsvFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {72}, {4}, {4}, &gl_mixer.compEq[0].lsvFreq, "FxEqLsvFreq"},
    {FxEqLsvGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {360}, {0}, {180}, &gl_mixer.compEq[0].lsvGain, "FxEqLsvGain"},
    {FxEqPeqGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_STRIP, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00200, {360}, {0}, {180}, &gl_mixer.compEq[0].peqGain, "FxEqPeqGain"},
    {FxRevBypass, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {1}, {0}, {0}, &gl_mixer.rev.bypass, "FxRevBypass"},
    {FxRevType, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_SPECIAL, SMD_TASK_MASK, 0x00400, {2}, {0}, {0}, &gl_mixer.rev.type, "FxRevType"},
    {FxRevTime, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {69}, {0}, {23}, &gl_mixer.rev.time, "FxRevTime"},
    {FxRevDiff, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {10}, {0}, {10}, &gl_mixer.rev.diff, "FxRevDiff"},
    {FxRevIniDly, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {127}, {0}, {2}, &gl_mixer.rev.iniDly, "FxRevIniDly"},
    {FxRevHpf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {52}, {0}, {4}, &gl_mixer.rev.hpf, "FxRevHpf"},
    {FxRevLpf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {60}, {34}, {50}, &gl_mixer.rev.lpf, "FxRevLpf"},
    {FxRevRoomSize, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {31}, {0}, {29}, &gl_mixer.rev.roomSize, "FxRevRoomSize"},
    {FxRevHighRatio, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {10}, {1}, {8}, &gl_mixer.rev.highRatio, "FxRevHighRatio"},
    {FxRevLowRatio, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {14}, {1}, {12}, &gl_mixer.rev.lowRatio, "FxRevLowRatio"},
    {FxRevDecay, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {63}, {0}, {27}, &gl_mixer.rev.decay, "FxRevDecay"},
    {FxRevBal, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {127}, {1}, {127}, &gl_mixer.rev.bal, "FxRevBal"},
    {FxRevLowFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {59}, {1}, {32}, &gl_mixer.rev.lowFreq, "FxRevLowFreq"},
    {FxRevMixBus1Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {1}, {0}, {1}, &gl_mixer.rev.mixBusOn[0], "FxRevMixBus1Onf"},
    {FxRevMixBus2Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {1}, {0}, {1}, &gl_mixer.rev.mixBusOn[1], "FxRevMixBus2Onf"},
    {FxRevMixBus3Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {1}, {0}, {1}, &gl_mixer.rev.mixBusOn[2], "FxRevMixBus3Onf"},
    {FxRevMixBus4Onf, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {1}, {0}, {1}, &gl_mixer.rev.mixBusOn[3], "FxRevMixBus4Onf"},
    {FxRevBus1Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {127}, {0}, {103}, &gl_mixer.rev.mixBusLevel[0], "FxRevBus1Level"},
    {FxRevBus2Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {127}, {0}, {103}, &gl_mixer.rev.mixBusLevel[1], "FxRevBus2Level"},
    {FxRevBus3Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {127}, {0}, {103}, &gl_mixer.rev.mixBusLevel[2], "FxRevBus3Level"},
    {FxRevBus4Level, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_NONE, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x00400, {127}, {0}, {103}, &gl_mixer.rev.mixBusLevel[3], "FxRevBus4Level"},
    {MorphSystemId, SMD_NO_LINK, SMD_TYPE_INT8, SMD_ARRAY_FLAG | 4, SMD_STRARY_MORPHSYS, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x40000, {255}, {0}, {0}, &gl_mixer.morphSystem[0].id[0], "MorphSystemId"},
    {MorphSystemName, SMD_NO_LINK, SMD_TYPE_INT8, SMD_ARRAY_FLAG | 256, SMD_STRARY_MORPHSYS, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x40000, {255}, {0}, {0}, &gl_mixer.morphSystem[0].name[0], "MorphSystemName"},
    {MorphCompAttack, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {283}, {57}, {57}, &gl_mixer.morph[0].attack, "MorphCompAttack"},
    {MorphCompRelease, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {300}, {24}, {24}, &gl_mixer.morph[0].release, "MorphCompRelease"},
    {MorphCompRatio, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {120}, {0}, {0}, &gl_mixer.morph[0].ratio, "MorphCompRatio"},
    {MorphCompKnee, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {2}, {0}, {0}, &gl_mixer.morph[0].knee, "MorphCompKnee"},
    {MorphCompThreshOfst, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {200}, {0}, {0}, &gl_mixer.morph[0].threshOfst, "MorphCompThreshOfst"},
    {MorphCompMakeupOfst, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {200}, {0}, {0}, &gl_mixer.morph[0].makeupOfst, "MorphCompMakeupOfst"},
    {MorphCompScFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {124}, {4}, {4}, &gl_mixer.morph[0].scFreq, "MorphCompScFreq"},
    {MorphCompScGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {360}, {0}, {180}, &gl_mixer.morph[0].scGain, "MorphCompScGain"},
    {MorphCompScQual, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {60}, {0}, {0}, &gl_mixer.morph[0].scQual, "MorphCompScQual"},
    {MorphEqHsvFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {124}, {60}, {60}, &gl_mixer.morph[0].hsvFreq, "MorphEqHsvFreq"},
    {MorphEqHsvGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {360}, {0}, {180}, &gl_mixer.morph[0].hsvGain, "MorphEqHsvGain"},
    {MorphEqMidFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {124}, {4}, {4}, &gl_mixer.morph[0].midFreq, "MorphEqMidFreq"},
    {MorphEqMidGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {360}, {0}, {180}, &gl_mixer.morph[0].midGain, "MorphEqMidGain"},
    {MorphEqMidQual, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {60}, {0}, {0}, &gl_mixer.morph[0].midQual, "MorphEqMidQual"},
    {MorphEqLsvFreq, SMD_NO_LINK, SMD_TYPE_UINT8, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {72}, {4}, {4}, &gl_mixer.morph[0].lsvFreq, "MorphEqLsvFreq"},
    {MorphEqLsvGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {360}, {0}, {180}, &gl_mixer.morph[0].lsvGain, "MorphEqLsvGain"},
    {MorphEqPeqGain, SMD_NO_LINK, SMD_TYPE_UINT16, 1, SMD_STRARY_MORPH, SMD_RELGROUP_NONE, SMD_TASK_MASK, 0x20000, {360}, {0}, {180}, &gl_mixer.morph[0].peqGain, "MorphEqPeqGain"},
};

// The id is used as the row index, with no search and no comparison against the uid column, so the
// rows of smdItemTbl have to stand in the order of the ids. A row in the wrong place would hand
// out another item's address, type and limits. Ids of SMD_ITEM_NUM and above give null, which the
// caller has to test before using the row.
const T_SMD_ITEM* smd_GetItem(uint16_t id) { return id < SMD_ITEM_NUM ? &smdItemTbl[id] : nullptr; }

// Finds the row of a channel-array kind by walking smdStrAryTbl from the top. Null has two causes,
// SMD_STRARY_NONE and a kind without a row, and the two callers below treat it differently:
// smd_GetChNum counts one member, while smd_GetValueOffset has already set SMD_STRARY_NONE aside
// and takes null as an error.
const T_SMD_STRARY* smd_GetStrAry(uint32_t kind)
{
    // Items outside any channel array take this exit. The end row has the same kind, with 0
    // members and stride 0, and must not be handed out as if it described an array.
    if (kind == SMD_STRARY_NONE)
        return nullptr;
    // No row count is used: the loop ends on the row of kind SMD_STRARY_NONE, and without that row
    // it would read past the table.
    for (const T_SMD_STRARY* row = smdStrAryTbl; row->kind != SMD_STRARY_NONE; ++row) {
        // The pointer goes into the constant table, so it stays valid for the whole run and the
        // caller frees nothing. With a duplicate kind the upper row would win.
        if (row->kind == kind)
            return row;
    }
    return nullptr;
}

// Number of members an item has, taken from its channel array: SMD_STRIP_NUM for FxCompDrive,
// SMD_INPUT_CH_NUM for ChHpfOnf, and 1 for SysFsCode, which is in no array. Array elements aren't
// counted, so MorphSystemName with its 256 elements still gives SMD_MORPH_SYSTEM_NUM.
uint32_t smd_GetChNum(const T_SMD_ITEM& item)
{
    // The kind comes from the row itself, so the caller needs a valid row first, for instance a
    // non-null result of smd_GetItem.
    const T_SMD_STRARY* ary = smd_GetStrAry(item.chArrayKind);
    // Returning 1 rather than 0 lets a loop over the members visit a single value once, as channel
    // 0, the one channel smd_GetValueOffset accepts for such an item. A kind with no row also
    // comes out as 1 here, although smd_GetValueOffset refuses it.
    return ary ? ary->num : 1u;
}

// Byte offset of the item's first member. The index of a bus is already part of the row's address:
// ChSendMixBus3Level points at ch[0].sendLevel[2], so the four buses are four items, and only the
// channel is left for smd_GetValueOffset to add. No bounds are checked here; smd_GetValueOffset
// does that with the result.
size_t smd_ItemOffset(const T_SMD_ITEM& item)
{
    // Both pointers are turned into byte pointers so that the difference counts bytes and not
    // whole T_MIXER records. The subtraction has a meaning only while the row's address lies
    // inside gl_mixer; a row that pointed into some other T_MIXER would give a distance unrelated
    // to the layout. The cast to size_t turns a negative distance into a very large number.
    return static_cast<size_t>(static_cast<const uint8_t*>(item.address) -
                               reinterpret_cast<const uint8_t*>(&gl_mixer));
}

// Byte offset of one value: the item's offset, plus channel times the stride of its array, plus
// element times the value width. FxCompDrive on channel 3 gives its base offset plus 3 *
// sizeof(T_MIXER_COMP_EQ); MorphSystemName on channel 2, element 10, adds 2 *
// sizeof(T_MIXER_MORPH_SYSTEM) and 10 value widths. Returns 0 on success, 0x80000007 when the item
// or the output pointer is unusable, and 0x80000000 when the channel or element doesn't fit the
// item. *offset is written only on success.
int32_t smd_GetValueOffset(uint16_t id, uint16_t channel, uint16_t element, size_t* offset)
{
    const T_SMD_ITEM* item = smd_GetItem(id);
    // Both tests come before the first use of either pointer. A null output pointer shares the
    // code of an unknown id, so the caller can't tell the two apart, and the function can't be
    // called without an output merely to test an id.
    if (!item || !offset)
        return static_cast<int32_t>(0x80000007);
    // The sum is built in a local variable, so a failure further down leaves the caller's *offset
    // as it was.
    size_t off = smd_ItemOffset(*item);
    // Refuses a row whose address isn't inside gl_mixer. One comparison covers both sides, because
    // a negative distance has become a very large size_t in smd_ItemOffset. Only the first
    // member's offset is tested; the final result stays in range as long as the counts and strides
    // in smdStrAryTbl match the arrays in T_MIXER.
    if (off >= sizeof(T_MIXER))
        return static_cast<int32_t>(0x80000007);
    // Items split here into members of a channel array, where the channel picks the record, and
    // single values, which have just one place in the image.
    if (item->chArrayKind != SMD_STRARY_NONE) {
        // The channel counts members of whichever array the item belongs to, not always input
        // channels: for the FxComp items it is the strip, and for the MorphComp items it is the
        // morph point counted through all strips, so point 2 of strip 3 is 3 * 9 + 2 = 29.
        const T_SMD_STRARY* ary = smd_GetStrAry(item->chArrayKind);
        // The null test has to stand first, since the others read the row. A stride of 0 would
        // place all members on top of each other. The last accepted channel is num - 1, so with 28
        // input channels 27 passes and 28 is refused.
        if (!ary || ary->num == 0 || ary->size == 0 || channel >= ary->num)
            return static_cast<int32_t>(0x80000000);
        // The address in the row belongs to member 0, so channel 0 adds nothing. The channel is
        // widened before the multiplication, so the product is computed in size_t.
        off += static_cast<size_t>(channel) * ary->size;
    } else if (channel != 0) {
        // A single value has channel 0 and no other. A different channel is refused and not
        // ignored, so a caller that mixed up its items gets an error instead of the offset of the
        // one shared value.
        return static_cast<int32_t>(0x80000000);
    }
    // Only MorphSystemId and MorphSystemName carry SMD_ARRAY_FLAG, with 4 and 256 elements. For
    // the other items the element is ignored and not checked, so element 5 of ChHpfFreq gives the
    // same offset as element 0.
    if (smd_IsArray(*item)) {
        // The last accepted element is one below the count: 3 for MorphSystemId and 255 for
        // MorphSystemName.
        if (element >= smd_ElementCount(*item))
            return static_cast<int32_t>(0x80000000);
        // Elements lie directly behind one another, so the step is the width of the item's value
        // type, unlike the channel step, which is the size of a whole member.
        off += static_cast<size_t>(element) * smd_ValueWidth(*item);
    }
    *offset = off;
    return 0;
}
