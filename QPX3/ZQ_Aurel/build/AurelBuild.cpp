// The reverb's build for the plug-in module (hall, room or plate: the
// identity library the module links picks it). The framework factory is the
// reverb's own (zq_aurel_factory).
#include "module/EffectBuild.h"

#include "ItemIds.h"

#include "ZQ_Aurel/AurelIdentity.h"
#include "ZQ_Aurel/AurelParams.h"
#include "ZQ_Aurel/editor/YQrpPluginFactory.h"

const EffectBuild& TheEffectBuild()
{
    const AurelBuild& reverb = AurelBuildOf(int(Get_AurelReverbType()));
    static const EffectBuild build{
        {Get_QRP_PLUGIN_NAME(), Get_QRP_QPX_SUBCATEGORY(), Get_QRP_SHORT_VERSION_STRING_TMP(), Get_MonoStereo(),
         Get_UseMidi(), Get_kNumVuChannels()},
        reverb.componentId,
        reverb.controllerId,
        // The editor shows the reverb type the device has.
        std::vector<uint16_t>{FxRevType},
        &aurel::CreateQrpFactoryInstance};
    return build;
}
