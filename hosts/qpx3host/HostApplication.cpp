/*
 * Answers a plug-in's questions to its host: the host's name, new messages and attribute lists,
 * and the way to the shared component factory. That factory is reached in two steps:
 * queryInterface() gives out a HostClasses object, whose createHostObject() returns the one
 * factory of the process. What is handed out carries a reference the caller must release.
 */
#include "HostApplication.h"

#include "HostAttributeList.h"
#include "HostMessage.h"

#include "CrossModuleFactory.h"

#include "sdk/base/strings/ustring.h"

namespace qpx3host {

const char8* HostApplication::kName = "qpx3host";

ResultCode HostApplication::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<Qpx::IHostApplication>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    // The new object's initial reference passes to the caller, so no addRef is needed here.
    if (_iid && obj && FUID(_iid) == IHostClasses::iid) {
        *obj = static_cast<IHostClasses*>(new HostClasses);
        return resultOk;
    }
    *obj = nullptr;
    return noInterface;
}

stavio::CrossModuleFactory* hostComponentFactory()
{
    // Kept for the life of the process; modules come and go in it.
    static stavio::CrossModuleFactory* factory = new stavio::CrossModuleFactory;
    return factory;
}

ResultCode HostClasses::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IHostClasses>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode HostClasses::createHostObject(const TUID _iid, void** obj)
{
    if (!obj)
        return invalidArgument;
    *obj = nullptr;
    if (!_iid || FUID(_iid) != IComponentFactory::iid)
        return resultFalse;
    IComponentFactory* factory = hostComponentFactory();
    // This reference is the caller's; the static pointer keeps its own.
    factory->addRef();
    *obj = factory;
    return resultOk;
}

ResultCode HostApplication::getName(Qpx::String128 name)
{
    if (!name)
        return invalidArgument;
    UString(name, 128).fromAscii(kName);
    return resultOk;
}

ResultCode HostApplication::createInstance(TUID cid, TUID _iid, void** obj)
{
    if (!obj)
        return invalidArgument;
    *obj = nullptr;
    if (!cid || !_iid)
        return invalidArgument;
    FUnknown* made = nullptr;
    if (FUID(cid) == Qpx::IMessage::iid)
        made = new HostMessage;
    else if (FUID(cid) == Qpx::IAttributeList::iid)
        made = new HostAttributeList;
    if (!made)
        return resultFalse;
    // The object starts with one reference and a successful query adds the caller's. Releasing the
    // first leaves the caller as sole owner, or destroys the object when it lacks the interface
    // asked for.
    ResultCode result = made->queryInterface(_iid, obj);
    made->release();
    return result == resultOk ? resultOk : resultFalse;
}

} // namespace qpx3host
