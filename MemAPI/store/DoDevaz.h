// Channel-strip assignment: which input channel uses which of the eight DSP
// channel strips, kept in the channels' insert-patch fields (5 pre-fader,
// 6 post-fader: 0 none, k + 1 strip k). Strips are packed: pairs first on two
// adjacent strips (even channel first), then single channels; a strip's data
// (strip record, morph system, nine morph points) moves with it.
#pragma once

#include "MemAPITypes.h"
#include "Mixer.h"
#include "Relation.h"

#include <cstdint>

class CsmdCore;

// The three records that belong to one strip.
struct T_SMD_DODEVAZ_BLOCK {
    T_MIXER_COMP_EQ compEq;
    T_MIXER_MORPH_SYSTEM system;
    T_MIXER_MORPH points[SMD_MORPH_POINT_NUM];
};

constexpr uint16_t SMD_STRIP_FREE = 0xFFFF;

// Occupant of every strip, built from the 28 channel records.
struct T_SMD_STRIP_MAP {
    uint16_t channel[SMD_STRIP_NUM];  // SMD_STRIP_FREE when free
    bool post[SMD_STRIP_NUM];
};

// Every operation runs under the core's lock and marks with (mode, except).
// Operations judge by the strip map, and afterwards every channel's patch
// fields name exactly its strip in the new map: a claim written directly that
// contradicts the map is dropped, and no strip's data changes owner.
class CsmdDoDevaz {
public:
    explicit CsmdDoDevaz(CsmdCore& core) : core_(core) {}

    // 0; 0x80008000 unavailable or already holding a strip; 0x80008002 too
    // few free strips.
    int32_t chkDoDevazPatch(uint16_t channel);
    // Assigns a strip at `post`, with `saved` data or factory data.
    int32_t setDoDevazPatch(uint16_t channel, bool post, const T_SMD_DODEVAZ_BLOCK* saved, uint16_t mode,
                            uint32_t except, T_SMD_COLLECT& collect);
    // Removes the channel's strip (both of a pair unless asSingle).
    int32_t resetDoDevazPatch(uint16_t channel, bool asSingle, uint16_t mode, uint32_t except,
                              T_SMD_COLLECT& collect);

    void saveDoDevazBlock(int strip, T_SMD_DODEVAZ_BLOCK* out) const;
    void loadDoDevazBlock(int strip, const T_SMD_DODEVAZ_BLOCK& in);
    void copyDoDevazBlock(int from, int to);
    void initDoDevazBlock(int strip);

    // The strip map as the operations see it: a channel claims the strip of
    // its post-fader patch, else of its pre-fader patch; the first claimant
    // of a strip occupies it.
    void buildStripMap(T_SMD_STRIP_MAP* map) const;
    // The strip the map gives the channel and its insert point; -1 for none.
    int stripOf(uint16_t channel, bool* post) const;
    bool holdsStrip(uint16_t channel) const { return stripOf(channel, nullptr) >= 0; }

private:
    CsmdCore& core_;
};

// Effect-type front of the three operations, as the interface calls them:
// types other than SMD_FX_TYPE_CHANNEL_STRIP give 0x80000005.
int32_t smd_SetFxPatch(CsmdCore& core, SMD_FX_TYPE_CATEGORY type, uint16_t channel,
                       SMD_FX_INSERT_POINT_CATEGORY point, uint16_t mode, uint32_t except);
int32_t smd_ResetFxPatch(CsmdCore& core, SMD_FX_TYPE_CATEGORY type, uint16_t channel, uint16_t mode,
                         uint32_t except);
int32_t smd_ChkFxPatch(CsmdCore& core, SMD_FX_TYPE_CATEGORY type, uint16_t channel);
