// Where the channel-strip editor's small dials, their value texts and the
// labels printed beside them lie, in editor pixels. The layout places its
// dials and texts by these tables; the art generator prints each control's
// name and its value's unit (the parameter table's label) at the boxes
// below, so that a label cannot drift from its control.
#pragma once

#include "ZQ_DoDevaz/DoDevazTables.h"

#include <cstring>

namespace StripPlaces {

struct Box {
    int x, y, w, h;
};

// A 13 x 13 dial at (x, y) with its value text (11 high, right-aligned) at
// (textX, textY), textW wide; its name is printed in the nameW pixels left
// of it.
struct Dial {
    long tag;
    int x, y;
    int textX, textY, textW;
    const char* name;
    int nameW;
};

constexpr int kDialSize = 13;
constexpr int kTextHeight = 11;

inline const Dial kCompDials[] = {
    {kDD_Attack, 83, 65, 109, 66, 25, "ATTACK", 50},      {kDD_Release, 83, 83, 109, 84, 25, "RELEASE", 50},
    {kDD_Ratio, 83, 101, 109, 102, 25, "RATIO", 50},      {kDD_SideChainFreq, 83, 197, 104, 198, 30, "FREQ", 50},
    {kDD_SideChainGain, 83, 215, 109, 216, 25, "GAIN", 50}, {kDD_SideChainQ, 83, 179, 109, 180, 25, "Q", 50},
};
inline const Dial kEqDials[] = {
    {kDD_TotalGain, 474, 223, 495, 224, 25, "TOTAL GAIN", 60}, {kDD_HighFreq, 474, 171, 490, 172, 30, "F", 14},
    {kDD_HighGain, 474, 189, 495, 190, 25, "G", 14},           {kDD_MidFreq, 387, 171, 403, 172, 30, "F", 14},
    {kDD_MidGain, 387, 189, 408, 190, 25, "G", 14},            {kDD_MidQ, 387, 153, 408, 154, 25, "Q", 14},
    {kDD_LowFreq, 300, 171, 316, 172, 30, "F", 14},            {kDD_LowGain, 300, 189, 321, 190, 25, "G", 14},
};

// The name ends 3 pixels left of its dial, on the dial's row.
constexpr int kNameGap = 3;
inline Box NameBox(const Dial& d) { return {d.x - kNameGap - d.nameW, d.y, d.nameW, kDialSize}; }
// The unit follows the value text.
constexpr int kUnitWidth = 12;
inline Box UnitBox(const Dial& d) { return {d.textX + d.textW + 1, d.textY, kUnitWidth, kTextHeight}; }
// The unit of a parameter as the parameter table names it; empty for none.
inline const char* UnitOf(long tag) { return tag >= 0 && tag < kDD_NumParams ? QPX_Param[tag].label : ""; }

// Names printed elsewhere than left of a dial: the knee switch's, the
// drive's, the side chain's and the bands' headings, FOCUS BLEND's. Each
// box holds its text; the text is centred in it.
struct Heading {
    const char* text;
    Box box;
};
inline const Heading kHeadings[] = {
    {"KNEE", {29, 124, 117, 11}},         {"DRIVE", {174, 151, 56, 11}},
    {"SIDE CHAIN", {27, 165, 120, 11}},   {"LOW", {311, 139, 30, 11}},
    {"MID", {396, 139, 30, 11}},          {"HIGH", {487, 139, 30, 11}},
    {"FOCUS BLEND", {230, 295, 100, 11}},
};

// The knee switch's positions, one name per position.
inline const Box kKneePositions[] = {{29, 136, 38, 13}, {67, 136, 43, 13}, {110, 136, 36, 13}};

// The Focus Blend dial's knob: a circle the section frames keep clear of.
constexpr int kMorphCentreX = 280, kMorphCentreY = 254, kMorphRadius = 38;

}  // namespace StripPlaces
