// Initial state of a memory image of this device model.
#pragma once

#include "Mixer.h"

class CsmdCore;

// Factory morph points of every strip and the factory morph system ("0001",
// "01 Basic").
extern const T_MIXER_MORPH smd_MdtInitTbl[SMD_MORPH_POINT_NUM];
extern const T_MIXER_MORPH_SYSTEM smd_MdtInitName;

// The 17 morph-controlled values of a morph point into a strip record.
void smd_MorphToStrip(const T_MIXER_MORPH& point, T_MIXER_COMP_EQ& strip);

class CsmdExModel {
public:
    CsmdExModel(T_MIXER* image, CsmdCore* core) : image_(image), core_(core) {}

    // Writes the initial state into the image; sets no change marks.
    void InitMixer();

private:
    T_MIXER* image_;
    CsmdCore* core_;
};
