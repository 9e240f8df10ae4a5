/*
 * Brings an image to its initial state in layers: zeros, item defaults, then the values that
 * differ by channel, strip or morph point. Later layers overwrite earlier ones, so their order
 * matters. Fields are stored directly, with Locate used only for addresses, so no range test, mark
 * or rule is involved and no lock is taken.
 */
#include "CsmdExModel.h"

#include "CsmdCore.h"
#include "CsmdLib.h"
#include "ItemTable.h"

#include <cstring>

const T_MIXER_MORPH_SYSTEM smd_MdtInitName = {{'0', '0', '0', '1'}, {'0', '1', ' ', 'B', 'a', 's', 'i', 'c'}};

void CsmdExModel::InitMixer()
{
    if (!image_ || !core_)
        return;
    CsmdLib::MemSet(image_, 0, sizeof(T_MIXER));

    // Item defaults for every member and element.
    for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
        const T_SMD_ITEM& item = smdItemTbl[id];
        const uint32_t members = smd_GetChNum(item);
        const uint32_t elements = smd_ElementCount(item);
        const uint32_t width = smd_ValueWidth(item);
        for (uint32_t m = 0; m < members; ++m) {
            for (uint32_t e = 0; e < elements; ++e) {
                uint8_t* field = nullptr;
                // A table row that has no valid place in the image is skipped and the rest still
                // get their defaults.
                if (core_->Locate(id, static_cast<uint16_t>(m), static_cast<uint16_t>(e), &field) != SMD_OK)
                    continue;
                const uint32_t def = item.def.ULNG;
                if (width == 1) {
                    const uint8_t v = static_cast<uint8_t>(def);
                    std::memcpy(field, &v, 1);
                } else if (width == 2) {
                    const uint16_t v = static_cast<uint16_t>(def);
                    std::memcpy(field, &v, 2);
                } else {
                    std::memcpy(field, &def, 4);
                }
            }
        }
    }

    // The S/PDIF ports start as stereo pairs, panned hard left and right.
    for (int even : {16, 26}) {
        // Both channels need the flag, because GetGroupInfo looks only at the flag of the channel
        // being written.
        image_->ch[even].pair = 1;
        image_->ch[even + 1].pair = 1;
        for (int bus = 0; bus < SMD_MIXBUS_NUM; ++bus) {
            image_->ch[even].sendPan[bus] = -16;
            image_->ch[even + 1].sendPan[bus] = 16;
        }
    }

    // Must follow the default loop, which would otherwise overwrite these points. Each strip gets
    // the same table, at s times the points per strip plus p.
    for (int s = 0; s < SMD_STRIP_NUM; ++s) {
        image_->morphSystem[s] = smd_MdtInitName;
        for (int p = 0; p < SMD_MORPH_POINT_NUM; ++p)
            image_->morph[s * SMD_MORPH_POINT_NUM + p] = smd_MdtInitTbl[p];
    }

    // Strip records: item defaults (already written) plus the morph-controlled
    // values of strip 0's morph point 0.
    for (T_MIXER_COMP_EQ& strip : image_->compEq)
        smd_MorphToStrip(image_->morph[0], strip);
}

// Touches only the morph-controlled fields; the rest of the strip keeps what it held.
void smd_MorphToStrip(const T_MIXER_MORPH& point, T_MIXER_COMP_EQ& strip)
{
    strip.attack = point.attack;
    strip.release = point.release;
    strip.ratio = point.ratio;
    strip.knee = point.knee;
    strip.threshOfst = point.threshOfst;
    strip.makeupOfst = point.makeupOfst;
    strip.scFreq = point.scFreq;
    strip.scGain = point.scGain;
    strip.scQual = point.scQual;
    strip.hsvFreq = point.hsvFreq;
    strip.hsvGain = point.hsvGain;
    strip.midFreq = point.midFreq;
    strip.midGain = point.midGain;
    strip.midQual = point.midQual;
    strip.lsvFreq = point.lsvFreq;
    strip.lsvGain = point.lsvGain;
    strip.peqGain = point.peqGain;
}
