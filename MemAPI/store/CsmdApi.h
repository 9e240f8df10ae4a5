// The parameter store: one memory image with its item-table checks, change
// marks, relation rules and channel-strip assignment. The interface owns two
// (current and cache) and builds short-lived ones over scratch images.
//
// The data-image writer and reader (CsmdFile) work over GetCore(): they take
// its lock, write with SetItemDataForFile / SetItemDataWithNoLock and add the
// collected bits with AddCollected.
#pragma once

#include "CsmdCore.h"
#include "CsmdExModel.h"
#include "DoDevaz.h"
#include "ItemTable.h"
#include "MemAPITypes.h"
#include "Mixer.h"
#include "SmdDefs.h"

#include <cstdint>

class CsmdApi {
public:
    // Builds the store over `image` (smd_GetMixerSize() bytes, owned by the
    // caller) and writes the initial state into it. mixerTemplate is
    // smd_GetMixerAdr(); key is passed to the lock and ignored. Throws
    // std::bad_alloc when memory runs out; the interface catches it.
    CsmdApi(const void* mixerTemplate, void* image, uint32_t size, uint32_t key);
    ~CsmdApi();
    CsmdApi(const CsmdApi&) = delete;
    CsmdApi& operator=(const CsmdApi&) = delete;

    // False when the image was null or too small; every operation then fails.
    bool IsValid() const;

    // The data-image version, 10100.
    uint32_t GetVersion() const { return SMD_DATA_VERSION; }

    // [any thread] Selectors SMD_GET_*; 7 reads under the lock.
    int32_t GetItemData(uint16_t what, uint16_t index, uint32_t* out, uint16_t item, uint16_t channel);
    // [any thread, takes the lock] Writes one value, runs the rules and the
    // channel link; channel 65535 writes every member.
    int32_t SetItemData(uint16_t flags, uint16_t mode, uint16_t index, uint32_t* value, uint16_t item,
                        uint16_t channel);
    // [takes both locks] Copies this image into other's image.
    void CopySmdApi(CsmdApi* other);
    // [takes the lock] Returns and clears the consumer's changed blocks.
    int32_t GetDetailFlg(uint32_t consumer, uint32_t* blocks);
    // [takes the lock] 1 and clears when the consumer's mark of (item,
    // channel) is set; else 0.
    int32_t GetDirtyFlg(uint32_t consumer, uint16_t channel, uint16_t item);
    int32_t GetChNum(uint16_t item, uint16_t* count);

    // [takes the lock] Channel-strip assignment. The interface passes mode 6
    // and except 0.
    int32_t SetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel, SMD_FX_INSERT_POINT_CATEGORY point,
                       uint16_t mode = SMD_MODE_ALL, uint32_t except = 0);
    int32_t ResetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel, uint16_t mode = SMD_MODE_ALL,
                         uint32_t except = 0);
    int32_t ChkFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel);

    CsmdCore* GetCore() { return core_; }
    T_MIXER* GetMixer() const;

private:
    CsmdCore* core_;
    CsmdExModel* exModel_;
};
