/*
 * Holds what belongs to one image but lies outside it: copies of the array and relation tables,
 * and one mark word for each item and member. It also decides from the image's pair, fader-link
 * and stereo-link flags which partner a write goes on to. CsmdCore calls it for both.
 */
#include "CsmdModel.h"

#include <algorithm>

namespace {

// Items that never pass a write on to a partner.
const uint16_t notGrpItemTbl[] = {
    ChPairOnf, ChFaderLinkOnf, FxStereoLinkOnf, ChPhaseOnf,
    ChSendMixBus1Pan, ChSendMixBus2Pan, ChSendMixBus3Pan, ChSendMixBus4Pan,
};

// Send levels reach the partner only while the fader link is on.
const uint16_t faderLinkItemTbl[] = {
    ChSendMixBus1Level, ChSendMixBus2Level, ChSendMixBus3Level, ChSendMixBus4Level,
};

template <size_t N>
bool contains(const uint16_t (&tbl)[N], uint16_t item)
{
    return std::find(std::begin(tbl), std::end(tbl), item) != std::end(tbl);
}

}  // namespace

CsmdModel::CsmdModel(T_MIXER* image) : image_(image)
{
    int i = 0;
    // The last slot is kept for the end row, since lookups run until they meet it.
    for (; smdStrAryTbl[i].kind != SMD_STRARY_NONE && i < kStrAryRows - 1; ++i)
        strAryTbl_[i] = smdStrAryTbl[i];
    strAryTbl_[i] = {SMD_STRARY_NONE, 0, 0};

    i = 0;
    for (; smdRelationTbl[i].mask != 0 && i < kRelationRows - 1; ++i)
        relationTbl_[i] = smdRelationTbl[i];
    relationTbl_[i] = {0, nullptr};

    i = 0;
    for (; smdSpecialRelationTbl[i].func != nullptr && i < kSpecialRows - 1; ++i)
        specialRelationTbl_[i] = smdSpecialRelationTbl[i];
    specialRelationTbl_[i] = {0, nullptr};

    // All mark words share one vector. Items with 3, 1 and 2 members get bases 0, 3 and 4 and a
    // total of 6. GetStrAry reads strAryTbl_, so that table must be filled first.
    uint32_t total = 0;
    for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
        const T_SMD_STRARY* ary = GetStrAry(smdItemTbl[id].chArrayKind);
        markBase_[id] = total;
        markCount_[id] = ary ? ary->num : 1u;
        total += markCount_[id];
    }
    marks_.assign(total, 0u);
}

const T_SMD_STRARY* CsmdModel::GetStrAry(uint32_t kind) const
{
    if (kind == SMD_STRARY_NONE)
        return nullptr;
    for (const T_SMD_STRARY* row = strAryTbl_; row->kind != SMD_STRARY_NONE; ++row) {
        // A row with no members or no size counts as no array.
        if (row->kind == kind)
            return (row->num != 0 && row->size != 0) ? row : nullptr;
    }
    return nullptr;
}

uint32_t* CsmdModel::MarkWord(uint16_t item, uint32_t member)
{
    // Without the member test, a member too large would land on the next item's words.
    if (item >= SMD_ITEM_NUM || member >= markCount_[item])
        return nullptr;
    return &marks_[markBase_[item] + member];
}

bool CsmdModel::GetGroupInfo(uint16_t item, uint16_t channel, uint16_t* partner) const
{
    if (item >= SMD_ITEM_NUM || !image_ || contains(notGrpItemTbl, item))
        return false;
    switch (smdItemTbl[item].chArrayKind) {
    case SMD_STRARY_INPUT: {
        if (channel >= SMD_INPUT_CH_NUM)
            return false;
        const T_MIXER_CH& ch = image_->ch[channel];
        // Partners differ in the lowest bit, so 16 and 17 name each other.
        if (ch.pair == 0)
            return false;
        if (contains(faderLinkItemTbl, item) && ch.faderLink == 0)
            return false;
        *partner = channel ^ 1u;
        return true;
    }
    case SMD_STRARY_STRIP:
    case SMD_STRARY_MORPHSYS:
        if (channel >= SMD_STRIP_NUM || image_->compEq[channel].stereoLink == 0)
            return false;
        *partner = channel ^ 1u;
        return true;
    case SMD_STRARY_MORPH: {
        if (channel >= SMD_MORPH_NUM)
            return false;
        // Partner strips are neighbours and the point number is kept. With nine points a strip, 13
        // is point 4 of strip 1, an odd strip, so its partner is 13 - 9 = 4.
        const int strip = channel / SMD_MORPH_POINT_NUM;
        if (image_->compEq[strip].stereoLink == 0)
            return false;
        *partner = (strip % 2 == 0) ? channel + SMD_MORPH_POINT_NUM : channel - SMD_MORPH_POINT_NUM;
        return true;
    }
    default:
        return false;  // head amps and single items have no partner
    }
}
