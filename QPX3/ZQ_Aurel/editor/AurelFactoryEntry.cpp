// The build's factory; the type comes from the build identity the module
// links (zq_aurel_hall, zq_aurel_room or zq_aurel_plate).
#include "YQrpPluginFactory.h"

#include "ZQ_Aurel/AurelIdentity.h"

YQrpFactory* aurel::CreateQrpFactoryInstance()
{
    return new YQrpPluginFactory(Get_AurelReverbType());
}
