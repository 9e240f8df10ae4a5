// The channel strip's build for the plug-in module: its identity, class ids
// and framework factory, for the stereo and the mono module
// (QRP_DODEVAZ_MONO picks the build).
#include "module/EffectBuild.h"
#include "module/YQrpFactory.h"

#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "ZQ_DoDevaz/DoDevazTables.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"
#include "ZQ_DoDevaz/editor/YChannel_StripEditor.h"

#include "framework/model/YParameterStorage.h"

namespace dodevaz {

// Makes the channel strip's framework objects and describes the build. TheEffectBuild returns one
// fixed record whose last entry points at CreateQrpFactoryInstance; the factory made there creates
// the effect, core, storage and editor on request, a new object per call. The effect and wrapper
// passed in are handed on to the new objects, and the factory itself keeps no state.
class YQrpPluginFactory final : public YQrpFactory {
public:
    YEffect* CreateEffect(YEffectWrapper* wrapper) override { return new YChannel_StripEffect(wrapper); }
    YPluginCore* CreatePluginCore(YEffect* effect) override { return new Channel_Strip(effect); }
    YM7QParameterStorage* CreateParameterStorage(YEffect* effect, long) override
    {
        QRP_ParameterDefine defines[kDD_NumParams];
        ChannelStripParameterDefines(defines);
        auto* storage = new YChannel_StripStorage;
        // With an effect, the storage goes to it together with the table; without one, Create
        // takes the same arguments directly, so the storage does not come back empty.
        if (effect)
            effect->DoSetParameterStorage(storage, defines, ProgramDefault, 1, kDD_NumParams);
        else
            storage->Create(defines, ProgramDefault, 1, kDD_NumParams);
        return storage;
    }
    YGuiEditor* CreateGuiEditor(YEditorWrapper* wrapper) override { return new YChannel_StripEditor(wrapper); }
};

YQrpFactory* CreateQrpFactoryInstance()
{
    return new YQrpPluginFactory;
}

} // namespace dodevaz

const EffectBuild& TheEffectBuild()
{
    // Built on the first call and kept, so each caller gets a reference to the same record. The
    // pair of class ids is settled at compile time.
    static const EffectBuild build{
        {Get_QRP_PLUGIN_NAME(), Get_QRP_QPX_SUBCATEGORY(), Get_QRP_SHORT_VERSION_STRING_TMP(), Get_MonoStereo(),
         Get_UseMidi(), Get_kNumVuChannels()},
#ifdef QRP_DODEVAZ_MONO
        DoDevazClassIds::kCustomPaneChannelStripMonoComponentId,
        DoDevazClassIds::kChannelStripMonoControllerId,
#else
        DoDevazClassIds::kCustomPaneChannelStripStereoComponentId,
        DoDevazClassIds::kChannelStripStereoControllerId,
#endif
        std::vector<uint16_t>{},
        &dodevaz::CreateQrpFactoryInstance};
    return build;
}
