#include "YQrpPluginFactory.h"

#include "YSReverbEditor.h"

#include "ZQ_Aurel/AurelIdentity.h"
#include "ZQ_Aurel/CSReverb.h"
#include "ZQ_Aurel/YSReverbEffect.h"
#include "ZQ_Aurel/YSReverbStorage.h"

YEffect* YQrpPluginFactory::CreateEffect(YEffectWrapper* wrapper)
{
    return new YSReverbEffect(wrapper, mType);
}

YPluginCore* YQrpPluginFactory::CreatePluginCore(YEffect* effect)
{
    return new CSReverb(effect, static_cast<int16_t>(mType));
}

YM7QParameterStorage* YQrpPluginFactory::CreateParameterStorage(YEffect* effect, long)
{
    return CreateReverbParameterStorage(effect, mType);
}

YGuiEditor* YQrpPluginFactory::CreateGuiEditor(YEditorWrapper* wrapper)
{
    return new YSReverbEditor(wrapper, mType);
}
