// The store's model: its private copies of the channel-array and relation
// tables, the change marks, and the channel link.
#pragma once

#include "CsmdPlatform.h"
#include "ItemTable.h"
#include "Relation.h"

#include <cstdint>
#include <vector>

class CsmdModel {
public:
    explicit CsmdModel(T_MIXER* image);
    CsmdModel(const CsmdModel&) = delete;
    CsmdModel& operator=(const CsmdModel&) = delete;

    CsmdPlatform& Platform() { return platform_; }
    T_MIXER* Image() const { return image_; }

    // The channel array of a kind from the private table; null when the
    // kind is not there or has no members or stride.
    const T_SMD_STRARY* GetStrAry(uint32_t kind) const;
    const T_SMD_RELATION* RelationTbl() const { return relationTbl_; }
    const T_SMD_SPECIAL_RELATION* SpecialRelationTbl() const { return specialRelationTbl_; }

    // [lock held] Change-mark word of (item, member); null when out of range.
    uint32_t* MarkWord(uint16_t item, uint32_t member);

    // [lock held] The channel link: the one member, if any, that receives the
    // same value as a write of (item, channel). Returns true and sets
    // *partner when there is one.
    bool GetGroupInfo(uint16_t item, uint16_t channel, uint16_t* partner) const;

private:
    static constexpr int kStrAryRows = 6;
    static constexpr int kRelationRows = 3;
    static constexpr int kSpecialRows = 5;

    CsmdPlatform platform_;
    T_SMD_STRARY strAryTbl_[kStrAryRows];
    T_SMD_RELATION relationTbl_[kRelationRows];
    T_SMD_SPECIAL_RELATION specialRelationTbl_[kSpecialRows];
    std::vector<uint32_t> marks_;
    uint32_t markBase_[SMD_ITEM_NUM];
    uint32_t markCount_[SMD_ITEM_NUM];
    T_MIXER* image_;
};
