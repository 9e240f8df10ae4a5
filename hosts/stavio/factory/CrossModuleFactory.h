// The host's component factory: creates module classes by id or name across
// every loaded module, in the order the modules were added. One
// implementation for the stand-in hosts (qpx3host can adopt it as is).
#pragma once

#include "stavio/igui.h"

#include "sdk/base/factory/ipluginfactory.h"

#include <set>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class CrossModuleFactory final : public IComponentFactory {
public:
    CrossModuleFactory() = default;

    ResultCode createInstance(const TUID cid, const TUID _iid, void** obj) override;
    int32 countModules() override { return int32(factories.size()); }
    FUnknown* createObject(const char8* attributeName, const char8* attributeValue) override;
    ResultCode releaseObject(FUnknown* object) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // The factory is held (one reference) until removed.
    void addFactory(IPluginFactory* factory);
    void removeFactory(IPluginFactory* factory);
    // The class with that id in any module, with its category and name.
    bool findClass(const TUID cid, PClassInfo& info) const;
    // Class ids of a category, in module order.
    std::vector<FUID> classesOfCategory(const std::string& category) const;
    // The classes createObject was asked for and no module offers (their
    // attribute values), in the order asked.
    const std::vector<std::string>& getMissingClasses() const { return missing; }

private:
    ~CrossModuleFactory();
    void noteMissing(const std::string& value);
    int32 refCount = 1;
    std::vector<IPluginFactory*> factories;
    std::multiset<FUnknown*> handedOut;
    std::vector<std::string> missing;
};

} // namespace stavio
