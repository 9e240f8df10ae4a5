// The reverb modules' class ids (hall, room or plate: the identity library
// the module links picks the build). The framework factory is the reverb's
// own (zq_aurel_factory).
#include "module/builds/BuildIds.h"
#include "module/YXJQpx3ControllerWrapper.h"
#include "module/YXJQpx3EffectWrapper.h"

#include "ItemIds.h"

#include "ZQ_Aurel/AurelIdentity.h"
#include "ZQ_Aurel/AurelParams.h"

const Ostrel::FUID YXJQpx3EffectWrapper::iid =
    QpxClassIdFromText(AurelBuildOf(int(Get_AurelReverbType())).componentId);
const Ostrel::FUID gQpx3ControllerClassId =
    QpxClassIdFromText(AurelBuildOf(int(Get_AurelReverbType())).controllerId);

// The editor shows the reverb type the device has.
std::vector<uint16_t> Get_WatchedDeviceItems()
{
    return {FxRevType};
}
