/*
 * Walks from the host context to the device service in the constructor, one interface at a time,
 * and stops at the first one missing. What was gained by then stays in the members, and the
 * destructor hands it back.
 */
#include "module/KorvaneServiceAccess.h"

#include "stavio/igui.h"
#include "stavio/ihostbase.h"

#include "sdk/base/factory/ipluginfactory.h"

using namespace Ostrel;

KorvaneServiceAccess::KorvaneServiceAccess(FUnknown* hostContext)
{
    if (!hostContext)
        return;
    IHostClasses* classes = nullptr;
    if (hostContext->queryInterface(IHostClasses::iid, reinterpret_cast<void**>(&classes)) != resultOk || !classes)
        return;
    classes->createHostObject(IComponentFactory::iid, reinterpret_cast<void**>(&factory));
    classes->release();
    if (!factory)
        return;
    char uid[40] = {};
    FUID(KorvaneServiceGetterCID).toString(uid);
    object = factory->createObject("UID", uid);
    if (!object)
        return;
    if (object->queryInterface(IKorvaneServiceGetter::iid, reinterpret_cast<void**>(&getter)) != resultOk)
        getter = nullptr;
    IPluginBase* base = nullptr;
    if (getter && object->queryInterface(IPluginBase::iid, reinterpret_cast<void**>(&base)) == resultOk && base) {
        if (base->initialize(hostContext) == resultOk) {
            // Kept only after a successful initialize, so the destructor's terminate() has a
            // matching start. On failure the getter is dropped too, which leaves service() null.
            initialized = base;
        } else {
            base->release();
            getter->release();
            getter = nullptr;
        }
    }
    if (getter)
        found = getter->GetKorvaneService();
}

KorvaneServiceAccess::~KorvaneServiceAccess()
{
    if (initialized) {
        initialized->terminate();
        initialized->release();
    }
    if (getter)
        getter->release();
    if (object && factory)
        factory->releaseObject(object);
    else if (object)
        object->release();
    // The factory goes last because it takes the object back. The service itself is not released:
    // the getter added no reference for it.
    if (factory)
        factory->release();
}
