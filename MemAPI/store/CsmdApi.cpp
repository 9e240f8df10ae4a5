/*
 * Wraps one CsmdCore, which does the locking, checking and access, and one CsmdExModel, which is
 * needed only while the image gets its initial state. Later calls go straight to the core or, for
 * channel strips, to the smd_ patch functions that work on it, and their result codes come back
 * unchanged.
 */
#include "CsmdApi.h"

// core_ is declared before exModel_, so it is built first and can be used in the second
// initializer; swapping the members would read an unset pointer.
CsmdApi::CsmdApi(const void* mixerTemplate, void* image, uint32_t size, uint32_t key)
    : core_(new CsmdCore(mixerTemplate, image, size, key)),
      exModel_(new CsmdExModel(core_->Mixer(), core_))
{
    // Overwrites whatever the image held. With an unusable image Mixer() is null and this does
    // nothing.
    exModel_->InitMixer();
}

CsmdApi::~CsmdApi()
{
    delete exModel_;
    delete core_;
}

bool CsmdApi::IsValid() const { return core_->IsValid(); }

T_MIXER* CsmdApi::GetMixer() const { return core_->Mixer(); }

int32_t CsmdApi::GetItemData(uint16_t what, uint16_t index, uint32_t* out, uint16_t item, uint16_t channel)
{
    return core_->GetItemData(what, index, out, item, channel);
}

int32_t CsmdApi::SetItemData(uint16_t flags, uint16_t mode, uint16_t index, uint32_t* value, uint16_t item,
                             uint16_t channel)
{
    return core_->SetItemData(flags, mode, index, value, item, channel);
}

void CsmdApi::CopySmdApi(CsmdApi* other)
{
    if (other)
        core_->CopyTo(*other->core_);
}

int32_t CsmdApi::GetDetailFlg(uint32_t consumer, uint32_t* blocks) { return core_->GetDetailFlg(consumer, blocks); }

int32_t CsmdApi::GetDirtyFlg(uint32_t consumer, uint16_t channel, uint16_t item)
{
    return core_->GetDirtyFlg(consumer, channel, item);
}

int32_t CsmdApi::GetChNum(uint16_t item, uint16_t* count) { return core_->GetChNum(item, count); }

int32_t CsmdApi::SetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel, SMD_FX_INSERT_POINT_CATEGORY point,
                            uint16_t mode, uint32_t except)
{
    return smd_SetFxPatch(*core_, type, channel, point, mode, except);
}

int32_t CsmdApi::ResetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel, uint16_t mode, uint32_t except)
{
    return smd_ResetFxPatch(*core_, type, channel, mode, except);
}

int32_t CsmdApi::ChkFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel)
{
    return smd_ChkFxPatch(*core_, type, channel);
}
