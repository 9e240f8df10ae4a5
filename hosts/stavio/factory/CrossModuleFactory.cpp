/*
 * Merges the classes of several plug-in factories into one, so a caller can look up or create a
 * class without knowing which module has it. Lookups walk the factories in the order they were
 * added and stop at the first match, so an earlier module hides a later one that offers the same
 * id or name. createObject turns a text attribute into a class id, hands it to createInstance and
 * records the result, and releaseObject accepts only pointers recorded that way.
 */
#include "CrossModuleFactory.h"

#include <algorithm>
#include <cstring>

namespace stavio {

CrossModuleFactory::~CrossModuleFactory()
{
    for (IPluginFactory* f : factories)
        f->release();
}

void CrossModuleFactory::addFactory(IPluginFactory* factory)
{
    // A factory already in the list is ignored and gains no second reference, so one removeFactory
    // undoes any number of adds.
    if (!factory || std::find(factories.begin(), factories.end(), factory) != factories.end())
        return;
    factory->addRef();
    factories.push_back(factory);
}

void CrossModuleFactory::removeFactory(IPluginFactory* factory)
{
    auto it = std::find(factories.begin(), factories.end(), factory);
    if (it == factories.end())
        return;
    // Taken off the list before its reference is dropped, so the list holds no pointer without a
    // reference behind it.
    factories.erase(it);
    factory->release();
}

bool CrossModuleFactory::findClass(const TUID cid, PClassInfo& info) const
{
    for (IPluginFactory* f : factories) {
        for (int32 i = 0, n = f->countClasses(); i < n; ++i) {
            PClassInfo ci;
            if (f->getClassInfo(i, &ci) == resultOk && std::memcmp(ci.cid, cid, 16) == 0) {
                info = ci;
                return true;
            }
        }
    }
    return false;
}

std::vector<FUID> CrossModuleFactory::classesOfCategory(const std::string& category) const
{
    std::vector<FUID> out;
    for (IPluginFactory* f : factories) {
        for (int32 i = 0, n = f->countClasses(); i < n; ++i) {
            PClassInfo ci;
            // The category is measured with a bound because a name that fills the whole field has
            // no terminating zero.
            if (f->getClassInfo(i, &ci) == resultOk &&
                std::string(ci.category, strnlen(ci.category, sizeof ci.category)) == category)
                out.push_back(FUID(ci.cid));
        }
    }
    return out;
}

ResultCode CrossModuleFactory::createInstance(const TUID cid, const TUID _iid, void** obj)
{
    if (!cid || !_iid || !obj)
        return invalidArgument;
    *obj = nullptr;
    for (IPluginFactory* f : factories) {
        PClassInfo ci;
        bool has = false;
        for (int32 i = 0, n = f->countClasses(); i < n && !has; ++i)
            has = f->getClassInfo(i, &ci) == resultOk && std::memcmp(ci.cid, cid, 16) == 0;
        // The first factory listing the class decides: if it fails, or reports success with a null
        // object, later factories are not tried.
        if (has)
            return f->createInstance(cid, _iid, obj) == resultOk && *obj ? resultOk : resultFalse;
    }
    return resultFalse;
}

void CrossModuleFactory::noteMissing(const std::string& value)
{
    // A few names at most: the classes the extensions know.
    if (std::find(missing.begin(), missing.end(), value) == missing.end() && missing.size() < 64)
        missing.push_back(value);
}

FUnknown* CrossModuleFactory::createObject(const char8* name, const char8* value)
{
    if (!name || !value)
        return nullptr;
    FUID cid;
    if (std::strcmp(name, "UID") == 0) {
        // Text that does not parse as an id is refused here without being noted as missing.
        if (!cid.fromString(value))
            return nullptr;
    } else if (std::strcmp(name, "Name") == 0) {
        bool found = false;
        for (IPluginFactory* f : factories) {
            for (int32 i = 0, n = f->countClasses(); i < n && !found; ++i) {
                PClassInfo ci;
                // A value as long as the field or longer is refused, otherwise it could match on
                // its first bytes alone.
                if (f->getClassInfo(i, &ci) == resultOk && std::strncmp(ci.name, value, sizeof ci.name) == 0 &&
                    std::strlen(value) < sizeof ci.name) {
                    cid = FUID(ci.cid);
                    found = true;
                }
            }
        }
        if (!found)
            return noteMissing(value), nullptr;
    } else {
        return nullptr;
    }
    void* obj = nullptr;
    if (createInstance(cid, FUnknown::iid, &obj) != resultOk || !obj)
        return noteMissing(value), nullptr;
    auto* u = static_cast<FUnknown*>(obj);
    // A multiset, so a pointer handed out twice needs two releaseObject calls.
    handedOut.insert(u);
    return u;
}

ResultCode CrossModuleFactory::releaseObject(FUnknown* object)
{
    auto it = handedOut.find(object);
    if (it == handedOut.end())
        return invalidArgument;  // not one of ours: never release what we did not make
    handedOut.erase(it);
    object->release();
    return resultOk;
}

ResultCode CrossModuleFactory::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IComponentFactory>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace stavio
