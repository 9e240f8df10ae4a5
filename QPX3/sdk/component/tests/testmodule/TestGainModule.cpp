// Module entry and factory of the test module.
#include "TestGainController.h"
#include "TestGainProcessor.h"

#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"

// Logs the module's start and exit and supplies the factory through which a host creates the
// processor and the controller. The factory is built on the first request, with both classes
// registered under the ids from TestGain.h. Later requests share that object.
bool InitModule()
{
    testgain::logEvent("module init");
    return true;
}

bool DeinitModule()
{
    testgain::logEvent("module exit");
    return true;
}

Ostrel::IPluginFactory* GetPluginFactory()
{
    using namespace Ostrel;
    // Registration happens just once; a repeated call only adds a reference, which its caller has
    // to release.
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    PFactoryInfo info("Korvane Test", "https://korvane.example/test", "test@korvane.example", 0);
    gPluginFactory = new CPluginFactory(info);
    PClassInfo2 processor(testgain::kProcessorClass, PClassInfo::kManyInstances, "Audio Module Class",
                          testgain::kProcessorName, 1, "Fx|Test", "Korvane Test", "1.0.0", "QPX 3.1.0");
    gPluginFactory->registerClass(&processor, testgain::TestGainProcessor::createInstance);
    PClassInfo2 controller(testgain::kControllerClass, PClassInfo::kManyInstances, "Component Controller Class",
                           testgain::kControllerName, 0, "Fx|Test", "Korvane Test", "1.0.0", "QPX 3.1.0");
    gPluginFactory->registerClass(&controller, testgain::TestGainController::createInstance);
    return gPluginFactory;
}
