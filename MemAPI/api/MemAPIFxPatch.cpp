// MemAPI: channel-strip assignment and the device's effect commands.
#include "MemAPIImpl.h"

#include "ComGuard.h"

namespace {

// Effect commands carry the channel, the type as value and the insert
// point as flags; no parameter id.
IModelService::PRM_INFO fxRecord(SMD_FX_TYPE_CATEGORY type, uint16_t channel, uint16_t point)
{
    return makePrmInfo(0, channel, static_cast<uint32_t>(type), point);
}

}  // namespace

HRESULT MemAPI::SetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel, SMD_FX_INSERT_POINT_CATEGORY point)
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (!current_)
            return E_FAIL;
        if (smd_Failed(current_->store().SetFxPatch(type, channel, point, SMD_MODE_ALL, 0)))
            return E_FAIL;
        if (ModelLink* l = link()) {
            // Any point but 0 is post-fader; the device reads one byte of it.
            IModelService::PRM_INFO record = fxRecord(type, channel, point != SMD_FX_INSERT_PRE ? 1 : 0);
            l->SendCommand(IModelService::XJ_FX_ASSIGN, &record, sizeof record);
            noteSentFxPatch(SentWrite::kFxAssign, type, channel, point != SMD_FX_INSERT_PRE);
        }
        markDirtyIf(collectChanges());
        return S_OK;
    });
}

HRESULT MemAPI::ResetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel)
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (!current_)
            return E_FAIL;
        if (smd_Failed(current_->store().ResetFxPatch(type, channel, SMD_MODE_ALL, 0)))
            return E_FAIL;
        if (ModelLink* l = link()) {
            IModelService::PRM_INFO record = fxRecord(type, channel, 0);
            l->SendCommand(IModelService::XJ_FX_RESET, &record, sizeof record);
            noteSentFxPatch(SentWrite::kFxReset, type, channel, false);
        }
        markDirtyIf(collectChanges());
        return S_OK;
    });
}

HRESULT MemAPI::ChkFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel)
{
    MyLocker g(&lock_);
    if (!current_)
        return E_FAIL;
    switch (current_->store().ChkFxPatch(type, channel)) {
    case SMD_OK:
        return 0;
    case SMD_ERR_FX_PATCH:
        return 16;   // unavailable, or holds a strip already
    case SMD_ERR_FX_NO_FREE:
        return 256;  // not enough free strips
    default:
        return 1;
    }
}
