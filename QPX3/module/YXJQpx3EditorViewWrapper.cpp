/*
 * Answers the host's question which parameter lies under a point, by hit-testing the view and
 * refusing a hit that the storage maps to no device id.
 */
#include "module/YXJQpx3EditorViewWrapper.h"

#include "module/YM7QParameterStorage.h"

#include "framework/model/YEffect.h"

using namespace Ostrel;

ResultCode YXJQpx3EditorViewWrapper::findParameter(int32 x, int32 y, Qpx::ParamID& id)
{
    YParameterStorageBase* base = nullptr;
    if (!QRP_GetEffectProperty(kQRP_EffectProperty_ParameterStorage, &base) || !base)
        return resultFalse;
    auto* storage = dynamic_cast<YM7QParameterStorage*>(base);
    long index = 0;
    if (!storage || !hitParameter(x, y, index))
        return resultFalse;
    if (storage->QRPIndexToM7QIndex(index) == kM7Q_NoDeviceId)
        return resultFalse;
    // The host's parameter id is the effect index itself.
    id = Qpx::ParamID(index);
    return resultOk;
}
