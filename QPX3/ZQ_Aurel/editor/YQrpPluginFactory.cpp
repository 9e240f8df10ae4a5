/*
 * Builds the parts of the reverb plug-in on request. The type stored at construction goes into
 * each call, so effect, core, storage and editor agree on it; no created object is kept here.
 */
#include "YQrpPluginFactory.h"

#include "YSReverbEditor.h"

#include "ZQ_Aurel/AurelIdentity.h"
#include "ZQ_Aurel/CSReverb.h"
#include "ZQ_Aurel/YSReverbEffect.h"
#include "ZQ_Aurel/YSReverbStorage.h"

YEffect* aurel::YQrpPluginFactory::CreateEffect(YEffectWrapper* wrapper)
{
    return new YSReverbEffect(wrapper, mType);
}

YPluginCore* aurel::YQrpPluginFactory::CreatePluginCore(YEffect* effect)
{
    return new CSReverb(effect, static_cast<int16_t>(mType));
}

YM7QParameterStorage* aurel::YQrpPluginFactory::CreateParameterStorage(YEffect* effect, long)
{
    return CreateReverbParameterStorage(effect, mType);
}

YGuiEditor* aurel::YQrpPluginFactory::CreateGuiEditor(YEditorWrapper* wrapper)
{
    return new YSReverbEditor(wrapper, mType);
}
