// The channel strip's framework factory and class ids, for the stereo and
// the mono module (QRP_DODEVAZ_MONO picks the build).
#include "module/builds/BuildIds.h"
#include "module/YQrpFactory.h"
#include "module/YXJQpx3ControllerWrapper.h"
#include "module/YXJQpx3EffectWrapper.h"

#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"
#include "ZQ_DoDevaz/editor/YChannel_StripEditor.h"

#include "framework/model/YParameterStorage.h"

namespace {

// Supplies the framework with the strip's own effect, core, storage and editor; each call makes a
// new object.
class YQrpPluginFactory final : public YQrpFactory {
public:
    YEffect* CreateEffect(YEffectWrapper* wrapper) override { return new YChannel_StripEffect(wrapper); }
    YPluginCore* CreatePluginCore(YEffect* effect) override { return new Channel_Strip(effect); }
    YM7QParameterStorage* CreateParameterStorage(YEffect* effect, long) override
    {
        QRP_ParameterDefine defines[kDD_NumParams];
        ChannelStripParameterDefines(defines);
        auto* storage = new YChannel_StripStorage;
        // With an effect, the effect takes the new storage and sets it up; without one, the
        // storage is created on its own. Both ways use the same table, default program and
        // parameter count, so the parameter indices agree.
        if (effect)
            effect->DoSetParameterStorage(storage, defines, ProgramDefault, 1, kDD_NumParams);
        else
            storage->Create(defines, ProgramDefault, 1, kDD_NumParams);
        return storage;
    }
    YGuiEditor* CreateGuiEditor(YEditorWrapper* wrapper) override { return new YChannel_StripEditor(wrapper); }
};

} // namespace

YQrpFactory* CreateQrpFactoryInstance()
{
    return new YQrpPluginFactory;
}

#ifdef QRP_DODEVAZ_MONO
// The mono and stereo builds need different ids, because a host tells plug-in classes apart by id
// and would take equal ones for the same plug-in.
const Ostrel::FUID YXJQpx3EffectWrapper::iid = QpxClassIdFromText(kCustomPaneChannelStripMonoComponentId);
const Ostrel::FUID gQpx3ControllerClassId = QpxClassIdFromText(kChannelStripMonoControllerId);
#else
const Ostrel::FUID YXJQpx3EffectWrapper::iid = QpxClassIdFromText(kCustomPaneChannelStripStereoComponentId);
const Ostrel::FUID gQpx3ControllerClassId = QpxClassIdFromText(kChannelStripStereoControllerId);
#endif

std::vector<uint16_t> Get_WatchedDeviceItems()
{
    // The strip's editor follows no device item besides its parameters, so the list is empty.
    return {};
}
