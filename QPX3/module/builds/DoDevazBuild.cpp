// The channel strip's framework factory and class ids, for the stereo and
// the mono module (QRP_DODEVAZ_MONO picks the build).
#include "module/YQrpFactory.h"
#include "module/YXJQpx3EffectWrapper.h"

#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "framework/model/YParameterStorage.h"

namespace {

Ostrel::FUID idFromText(const char* text)
{
    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" -> 32 digits.
    char digits[33] = {};
    int n = 0;
    for (const char* p = text; *p && n < 32; ++p) {
        if (*p != '-')
            digits[n++] = *p;
    }
    Ostrel::FUID id;
    id.fromString(digits);
    return id;
}

class YQrpPluginFactory final : public YQrpFactory {
public:
    YEffect* CreateEffect(YEffectWrapper* wrapper) override { return new YChannel_StripEffect(wrapper); }
    YPluginCore* CreatePluginCore(YEffect* effect) override { return new Channel_Strip(effect); }
    YM7QParameterStorage* CreateParameterStorage(YEffect* effect, long) override
    {
        QRP_ParameterDefine defines[kDD_NumParams];
        ChannelStripParameterDefines(defines);
        auto* storage = new YChannel_StripStorage;
        effect->DoSetParameterStorage(storage, defines, ProgramDefault, 1, kDD_NumParams);
        return storage;
    }
    YGuiEditor* CreateGuiEditor(YEditorWrapper*) override { return nullptr; }
};

} // namespace

YQrpFactory* CreateQrpFactoryInstance()
{
    return new YQrpPluginFactory;
}

#ifdef QRP_DODEVAZ_MONO
const Ostrel::FUID YXJQpx3EffectWrapper::iid = idFromText(kCustomPaneChannelStripMonoComponentId);
const Ostrel::FUID gQpx3ControllerClassId = idFromText(kChannelStripMonoControllerId);
#else
const Ostrel::FUID YXJQpx3EffectWrapper::iid = idFromText(kCustomPaneChannelStripStereoComponentId);
const Ostrel::FUID gQpx3ControllerClassId = idFromText(kChannelStripStereoControllerId);
#endif
