// mixDeck ZQ640. Registers the plug-in bundles of the application folder and
// binds the parameter memory through the plug-in service.
#include "MemAPI.h"
#include "ModelService.h"
#include "PluginManager.h"
#include "Resources.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    ZQInitResources();
    QApplication app(argc, argv);
    PluginManager plugins;

    IUnknown* instance = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
    if (!instance) {
        std::fprintf(stderr, "mixDeck ZQ640: the parameter memory library is not installed\n");
        return 1;
    }
    IZQMemAPI* mem = nullptr;
    const HRESULT r = instance->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), reinterpret_cast<LPVOID*>(&mem));
    instance->Release();
    if (r < 0 || !mem) {
        std::fprintf(stderr, "mixDeck ZQ640: the parameter memory answers no IZQMemAPI\n");
        return 1;
    }
    mem->Create();
    mem->Release();
    return 0;
}
