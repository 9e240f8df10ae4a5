// The extension and plug-in modules the host loads: their factories join
// the component factory, and their "Service" and "Device Detection" classes
// are made and initialised at once and ended at shutdown.
#pragma once

#include "HostLog.h"

#include "CrossModuleFactory.h"
#include "Module.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class ModuleLoader {
public:
    // context: what the classes are initialised with.
    ModuleLoader(CrossModuleFactory* factory, FUnknown* context, HostLog& log);

    // Loads every "*.bundle" of dir (name order); errors of single modules
    // are logged and skipped. false when dir cannot be read.
    bool loadModules(const std::string& dir);
    bool loadModule(const std::string& path);
    size_t countServices() const { return services.size(); }
    IPluginBase* getService(size_t i) const { return i < services.size() ? services[i].object : nullptr; }
    const std::vector<std::unique_ptr<qpx3host::Module>>& getModules() const { return modules; }

    // Terminates the services, the last first, retrying up to `retries`
    // times while one answers 1 (idle between the tries), then the detectors.
    void endClasses(int retries, const std::function<void()>& idle);
    // The factories leave the component factory; the modules are unloaded.
    void unload();

private:
    struct LoadedClass {
        IPluginBase* object;
        std::string name;
    };
    CrossModuleFactory* factory;
    FUnknown* context;
    HostLog& log;
    std::vector<std::unique_ptr<qpx3host::Module>> modules;
    std::vector<LoadedClass> services;
    std::vector<LoadedClass> detectors;
};

} // namespace stavio
