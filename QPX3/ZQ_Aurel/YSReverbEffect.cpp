/*
 * Holds a typed pointer to the reverb storage beside the base's own, and feeds a changed program's
 * values back through SetParamNormalizedValue.
 */
#include "YSReverbEffect.h"

#include "AurelParams.h"
#include "YSReverbStorage.h"

YSReverbEffect::YSReverbEffect(YEffectWrapper* wrapper, long type)
    : YOldEffect(wrapper), reverbStorage(nullptr), reverbType(type)
{
}

YSReverbEffect::~YSReverbEffect() {}

void YSReverbEffect::SetParameterStorage(YParameterStorageBase* storage)
{
    YOldEffect::SetParameterStorage(storage);
    // Null when the storage is null or of another class, so GetReverbStorage needs a null check.
    reverbStorage = dynamic_cast<YSReverbStorage*>(storage);
}

void YSReverbEffect::SetParameter(long index, float normalized)
{
    YOldEffect::SetParameter(index, normalized);
}

void YSReverbEffect::ProgramChange()
{
    YOldEffect::ProgramChange();
    if (!parameterStorage)
        return;
    const long count = parameterStorage->GetNumParameters();
    // The smaller of the two counts ends the loop.
    for (long i = 0; i < count && i < kAurel_NumParams; ++i)
        SetParamNormalizedValue(i, parameterStorage->GetNormalizedValue(i));
}

void YSReverbEffect::ChangeReverbType(long) {}
