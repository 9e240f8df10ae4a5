// What the module reads of the build it links: the class ids, the watched
// items and the framework factory.
#include "module/EffectBuild.h"

#include "module/ClassIdText.h"
#include "module/YXJQpx3ControllerWrapper.h"
#include "module/YXJQpx3EffectWrapper.h"
#include "module/YQrpFactory.h"

const Ostrel::FUID YXJQpx3EffectWrapper::iid = QpxClassIdFromText(TheEffectBuild().processorClassId);
const Ostrel::FUID gQpx3ControllerClassId = QpxClassIdFromText(TheEffectBuild().controllerClassId);

std::vector<uint16_t> Get_WatchedDeviceItems()
{
    return TheEffectBuild().watchedDeviceItems;
}

YQrpFactory* YQrpFactory::CreateFactory()
{
    if (sQrpFactory) {
        sQrpFactory->AddRef();
        return sQrpFactory;
    }
    sQrpFactory = TheEffectBuild().createFactory.get()();
    return sQrpFactory;
}
