// Module entry and the module's class factory.
#include "module/EffectBuild.h"
#include "module/QpxVendor.h"
#include "module/YXJQpx3ControllerWrapper.h"
#include "module/YXJQpx3EffectWrapper.h"

#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"

#include <cstdio>

// Null until InitModule copies the module handle into it.
CFBundleRef hInstance = nullptr;

bool InitModule()
{
    hInstance = moduleHandle;
    return true;
}

bool DeinitModule()
{
    return true;
}

Ostrel::IPluginFactory* GetPluginFactory()
{
    using namespace Ostrel;
    // The first call builds the factory and registers both classes; later calls only add a
    // reference.
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    const EffectIdentity& identity = TheEffectBuild().identity;
    // Starts with empty texts, which the bounded snprintf calls below fill in; a text too long for
    // its field is cut and still ends in zero.
    static PFactoryInfo factoryInfo("", "", "", PFactoryInfo::kUnicode);
    std::snprintf(factoryInfo.vendor, sizeof factoryInfo.vendor, "%s", Get_QRP_QPX_VENDOR_STRING());
    std::snprintf(factoryInfo.url, sizeof factoryInfo.url, "%s", Get_QRP_QPX_VENDOR_URL());
    std::snprintf(factoryInfo.email, sizeof factoryInfo.email, "%s", Get_QRP_QPX_VENDOR_MAILTO());
    gPluginFactory = new CPluginFactory(factoryInfo);

    TUID processorId;
    // The id is a static object made from the build's text, so this function must not run before
    // static initialization is done.
    YXJQpx3EffectWrapper::iid.toTUID(processorId);
    static PClassInfo2 processor(processorId, PClassInfo::kManyInstances, "Private",
                                 identity.pluginName.get(), 1, identity.subCategory.get(), "",
                                 identity.shortVersion.get(), "QPX 3.1.0");
    gPluginFactory->registerClass(&processor, YXJQpx3EffectWrapper::createInstance);

    TUID controllerId;
    gQpx3ControllerClassId.toTUID(controllerId);
    // Holds the composed name in static storage: a plug-in named "Comp" gives "Comp Controller",
    // cut to kNameSize - 1 characters if longer.
    static char controllerName[PClassInfo::kNameSize];
    std::snprintf(controllerName, sizeof controllerName, "%s Controller", identity.pluginName.get());
    static PClassInfo2 controller(controllerId, PClassInfo::kManyInstances, "Component Controller Class",
                                  controllerName, 0, identity.subCategory.get(), "",
                                  identity.shortVersion.get(), "QPX 3.1.0");
    // The host gets its instances through the createInstance functions registered here, the
    // controller under the id made from controllerClassId.
    gPluginFactory->registerClass(&controller, YXJQpx3ControllerWrapper::createInstance);
    return gPluginFactory;
}
