// Texts and number maps of the hardware-setup page: which sources an output
// list offers at a sample rate and optical port modes, and the conversion
// between a device source number and an entry index. Pure functions.
#pragma once

#include "sdk/base/core/ftypes.h"

#include <vector>

namespace Ostrel {

// Port modes of an optical port.
enum DigitalPortMode : int32 { kPortADAT = 0, kPortSPDIF = 1 };

// Value tags of the page.
enum HWSetupTag : int32 {
    kTagPhones0 = 3000,
    kTagPhones1 = 3001,
    kTagReverbMatrix = 3100,
    kTagReverbLevel0 = 3101,
    kTagEButton = 3105,
    kTagReverbType = 3106,
    kTagReverbTime = 3107,
    kTagMasterMatrix = 3200,
    kTagMasterLevel0 = 3201,
    kTagKnobVisibility0 = 3205,
    kTagResetMasterLevel = 3209,
    kTagKnobControl1 = 3300,
    kTagHpf = 4000,
    kTagOpticalA = 4100,
    kTagOpticalB = 4101,
    kTagReverbDestination = 4500,
    kTagLineOut0 = 5000,
    kTagAdatAOut0 = 5100,
    kTagSpdifAOut = 5104,
    kTagDigitalA = 5105,
    kTagDigitalAFs = 5106,
    kTagAdatBOut0 = 5200,
    kTagSpdifBOut = 5204,
    kTagDigitalB = 5205,
    kTagDigitalBFs = 5206,
};

// Null-terminated tables; the leading blank belongs to each text.
extern const char8* const k_mixOutNames[5];
extern const char8* const k_dawOutNames1[5];
extern const char8* const k_dawOutNames2[5];
extern const char8* const k_adatANames1[3];
extern const char8* const k_adatANames2[3];
extern const char8* const k_adatBNames1[3];
extern const char8* const k_adatBNames2[3];
extern const char8* const k_spdifAName[2];
extern const char8* const k_spdifBName[2];
extern const char8* const k_analogName[5];
extern const char8* const k_inValidSrc;
extern const char8* const k_hpfListItems[6];
extern const char8* const k_reverbTypes[4];
extern const char8* const k_masterLevelItemNames[5];
// {port A mode, port B mode} by SysDigitalMode value.
extern const int32 k_digitalModeList[4][2];
// Row i: bits 0..3 of i (line-out pair k follows the level knob).
extern const int32 k_knobControlParam[16][4];

// Exactly 44100 or 48000.
bool isLowRate(int32 rate);

// The entries of a line-output list (without the " ---" entry).
std::vector<const char8*> lineOutEntries(int32 rate, int32 modeA, int32 modeB);
// The entries of a digital-output list (without the " ---" entry).
std::vector<const char8*> digitalOutEntries(int32 rate);

// Source number -> entry index; -1 when the list has no entry for it.
int32 lineOutSourceToMenu(int32 rate, int32 modeA, int32 modeB, uint32 source);
int32 digitalOutSourceToMenu(int32 rate, int32 source);
// Entry index of the list with tag -> source number.
int32 menuToSource(int32 tag, int32 index, int32 rate, int32 modeA);

// The patch parameter a routing list writes; -1 for other tags.
int32 routingParameterOfTag(int32 tag);
bool isRoutingTag(int32 tag);
// A patch parameter some routing list writes.
bool isRoutingParameter(int32 parameter);

// SysDigitalMode <-> optical port modes; 0 when the pair matches no row.
int32 digitalModeOf(int32 modeA, int32 modeB);
// Knob mask from four flags; 0 when they match no row.
int32 knobMaskOf(const int32 flags[4]);

} // namespace Ostrel
