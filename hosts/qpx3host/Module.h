// A plug-in module of the standard, loaded from a bundle (or its shared
// object): the entry functions are called, the factory is asked for its
// classes, and instances are made by class id.
#pragma once

#include "sdk/base/factory/ipluginfactory.h"

#include "CFPlugIn.h"

#include <memory>
#include <string>
#include <vector>

namespace qpx3host {

using namespace Ostrel;

struct ClassInfo {
    FUID cid;
    int32 cardinality = 0;
    std::string category;
    std::string name;  // UTF-8
    uint32 classFlags = 0;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
};

// The text of a fixed-size field of a record (terminated or filling it).
std::string fieldText(const char* field, size_t size);

class Module {
public:
    // path names a "Name.bundle" folder (loaded through the plug-in service)
    // or a module's shared object. Null with the reason in error when the
    // module cannot be loaded, lacks an entry, refuses bundleEntry or gives no
    // factory.
    static std::unique_ptr<Module> load(const std::string& path, std::string& error);
    // Releases the factory, calls bundleExit and lets the code go.
    ~Module();

    const std::string& getPath() const { return path; }
    CFBundleRef getBundle() const { return bundle; }
    IPluginFactory* getFactory() const { return factory; }
    const PFactoryInfo& getFactoryInfo() const { return factoryInfo; }
    const std::vector<ClassInfo>& getClasses() const { return classes; }
    // The class with that name or id text (32 hex digits or the registry
    // form), or null.
    const ClassInfo* findClass(const std::string& nameOrId) const;

    // An exported symbol of the module's code (null when it has none).
    void* getSymbol(const char* name) const;

    // A new instance of a class, asked for I; null when the factory makes none.
    template <class I>
    I* createInstance(const FUID& cid) const
    {
        void* obj = nullptr;
        TUID classId;
        cid.toTUID(classId);
        if (factory->createInstance(classId, I::iid, &obj) != resultOk)
            return nullptr;
        return static_cast<I*>(obj);
    }

private:
    Module() = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    void readClasses();

    std::string path;
    CFBundleRef bundle = nullptr;
    void* handle = nullptr;
    bool (*exitFunction)() = nullptr;
    IPluginFactory* factory = nullptr;
    PFactoryInfo factoryInfo;
    std::vector<ClassInfo> classes;
};

} // namespace qpx3host
