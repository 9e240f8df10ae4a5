// Which device parameter each effect parameter of the editors stands for:
// {framework index, device address}, each list ended by {-2, none}. The
// bypass of each effect (channel strip 21, reverb 11) has no entry: it stays
// local to the editor.
#pragma once

#include "module/YM7QParameterStorage.h"

#include "ItemIds.h"

inline const QRP_M7QIndexInfo kChannelStripLibIndexList[] = {
    {19, FxCompBypass}, {0, FxCompDrive},      {1, FxCompAttack},     {2, FxCompRelease}, {3, FxCompRatio},
    {4, FxCompKnee},    {5, FxCompThreshOfst}, {6, FxCompMakeupOfst}, {7, FxCompScFreq},  {8, FxCompScGain},
    {9, FxCompScQual},  {20, FxMorphValue},    {18, FxEqBypass},      {10, FxEqHsvFreq},  {11, FxEqHsvGain},
    {12, FxEqMidFreq},  {13, FxEqMidGain},     {14, FxEqMidQual},     {15, FxEqLsvFreq},  {16, FxEqLsvGain},
    {17, FxEqPeqGain},  {-2, kM7Q_NoDeviceId},
};

inline const QRP_M7QIndexInfo kReverbLibIndexList[] = {
    {0, FxRevTime},  {4, FxRevDiff},     {1, FxRevIniDly},    {5, FxRevHpf},       {6, FxRevLpf},
    {3, FxRevRoomSize}, {7, FxRevHighRatio}, {8, FxRevLowRatio}, {2, FxRevDecay},  {10, FxRevBal},
    {9, FxRevLowFreq}, {-2, kM7Q_NoDeviceId},
};
