// The module's entry: its factory with the one "Service" class.
#include "TavrKOdriverSetup.h"

#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"

using namespace Ostrel;

bool InitModule()
{
    // prepareDialog loads the language table and the skin through this handle, so it must be set
    // before the extension is initialized.
    gDriverSetupModule = moduleHandle;
    return true;
}

bool DeinitModule()
{
    gDriverSetupModule = nullptr;
    return true;
}

QPX_EXPORT IPluginFactory* GetPluginFactory()
{
    // A later call shares the existing factory and adds a reference for its caller; the first
    // caller gets the one from creation.
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    static const PFactoryInfo factoryInfo("Korvane", "", "", PFactoryInfo::kUnicode);
    gPluginFactory = new CPluginFactory(factoryInfo);
    static const PClassInfo2 service(XQF_TavrKOdriverSetup_CID, 1, "Service", "Ostrel TavrSetup KOdriver Extension",
                                     0, "", nullptr, "1.1.0", "");
    gPluginFactory->registerClass(&service, XQF_TavrKOdriverSetup::newInstance);
    return gPluginFactory;
}
