/*
 * Finds bundles in a folder, puts each one's factory into the component factory and keeps the live
 * objects of two class categories, services and detectors. Loading creates and initialises them at
 * once. Shutdown goes the other way in two calls: endClasses must come before unload, because the
 * objects run code that lives in the modules.
 */
#include "ModuleLoader.h"

#include "ThreadRule.h"

#include "stavio/imixer.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>

namespace stavio {

ModuleLoader::ModuleLoader(CrossModuleFactory* f, FUnknown* c, HostLog& l) : factory(f), context(c), log(l) {}

bool ModuleLoader::loadModules(const std::string& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        log.line("cannot read module folder " + dir);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // The suffix has 7 characters, and the size test asks for more, so an entry named just
        // ".bundle" is left out.
        if (n.size() > 7 && n.compare(n.size() - 7, 7, ".bundle") == 0)
            names.push_back(n);
    }
    ::closedir(d);
    // readdir gives no fixed order; sorting makes the order of loading, and so of initialising and
    // ending the services, the same on each run.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        loadModule(dir + "/" + n);
    return true;
}

// True means the module itself loaded; a class that cannot be made or initialised is logged and
// does not change the answer.
bool ModuleLoader::loadModule(const std::string& path)
{
    ZQ_EXPECT_MAIN_THREAD();
    std::string error;
    auto module = qpx3host::Module::load(path, error);
    if (!module) {
        log.line("module " + path + " not loaded: " + error);
        return false;
    }
    factory->addFactory(module->getFactory());
    // Taken before the move empties the local pointer; the module object stays where it is, so m
    // remains valid.
    qpx3host::Module* m = module.get();
    modules.push_back(std::move(module));
    log.line("module " + path + " loaded");

    for (const qpx3host::ClassInfo& c : m->getClasses()) {
        bool service = c.category == "Service";
        bool detector = c.category == "Device Detection";
        if (!service && !detector)
            continue;
        auto* base = m->createInstance<IPluginBase>(c.cid);
        if (!base) {
            log.line("class " + c.name + " of " + path + " not created");
            continue;
        }
        if (base->initialize(context) != resultOk) {
            log.line("class " + c.name + " of " + path + " refused to initialise");
            // A refused object is released without terminate and is not listed, so endClasses does
            // not meet it.
            base->release();
            continue;
        }
        if (service) {
            services.push_back({base, c.name});
            log.line("service " + c.name + " initialised");
        } else {
            FUnknownPtr<IDetector> det(base);
            if (det) {
                det->detect();
                DeviceTypeInfo info{};
                // The class name is filled in first, so the log has a name even if the detector
                // leaves that field alone.
                std::snprintf(info.name, sizeof info.name, "%s", c.name.c_str());
                det->getDeviceTypeInfo(&info);
                log.line("detector " + std::string(info.category) + " / " + info.name + " / " + info.type);
            }
            detectors.push_back({base, c.name});
        }
    }
    return true;
}

void ModuleLoader::endClasses(int retries, const std::function<void()>& idle)
{
    for (auto it = services.rbegin(); it != services.rend(); ++it) {
        int tries = 0;
        // Only resultFalse means "wait"; another answer ends the loop. With retries 2, terminate
        // is called at most 3 times and idle twice, then the service is released anyway.
        while (it->object->terminate() == resultFalse) {
            if (++tries > retries) {
                log.line("service " + it->name + " did not terminate after " + std::to_string(retries) + " retries");
                break;
            }
            log.line("service " + it->name + " asked to wait; retrying");
            idle();
        }
        it->object->release();
    }
    services.clear();
    for (auto it = detectors.rbegin(); it != detectors.rend(); ++it) {
        it->object->terminate();
        it->object->release();
    }
    detectors.clear();
}

void ModuleLoader::unload()
{
    // Factories are taken out while their modules are still loaded; the modules then go newest
    // first.
    for (auto& m : modules)
        factory->removeFactory(m->getFactory());
    while (!modules.empty())
        modules.pop_back();  // bundleExit, then the code goes
}

} // namespace stavio
