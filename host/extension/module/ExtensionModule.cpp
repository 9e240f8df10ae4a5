// The module's entry: its factory with the four classes the host creates.
#include "ExtensionService.h"
#include "HWSetupParts.h"
#include "PanesParts.h"
#include "ServiceClasses.h"

#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"

using namespace Ostrel;

// The service with its hardware-setup part and, behind it, the panes.
static FUnknown* newService(void* context)
{
    FUnknown* object = XQF_ZVM::newInstance(context);
    // A static_cast adjusts the address along the bases it names, so this is right only while
    // newInstance returns the FUnknown of the IPluginBase side.
    auto* service = static_cast<XQF_ZVM*>(static_cast<IPluginBase*>(object));
    service->setParts(new HWSetupParts(service, new PanesParts(service)));
    return object;
}

bool InitModule()
{
    // The handle is valid from here until DeinitModule clears it.
    gExtensionModule = moduleHandle;
    return true;
}

bool DeinitModule()
{
    gExtensionModule = nullptr;
    return true;
}

// The first call builds the factory and hands its first reference to the caller. Later calls
// return the same object with one more reference, so each caller has one to release.
QPX_EXPORT IPluginFactory* GetPluginFactory()
{
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    static const PFactoryInfo factoryInfo("Korvane", "", "", 0);
    gPluginFactory = new CPluginFactory(factoryInfo);

    static const PClassInfo2 service(XQF_ZVM_CID, 1, "Service", "Ostrel ZQ640 Extension", 0, "", nullptr,
                                     "1.0.4", "");
    static const PClassInfo detector(HWRemoteZVMdetectCID, 1, "Device Detection", "");
    static const PClassInfo getter(KorvaneServiceGetterCID, 1, "--------", "Korvane Stagelink");
    static const PClassInfo device(KorvaneDeviceCID, 1, "Private", "Audio Hardware Setup ");
    // The service is registered with newService and not with its own newInstance, because only
    // newService attaches the parts. The other three classes need no such step.
    gPluginFactory->registerClass(&service, newService);
    gPluginFactory->registerClass(&detector, HWRemoteZVMdetect::createInstance);
    gPluginFactory->registerClass(&getter, KorvaneServiceGetter::newInstance);
    gPluginFactory->registerClass(&device, KorvaneDevice::newInstance);
    return gPluginFactory;
}
