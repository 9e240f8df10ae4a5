// The host context plug-ins are initialised with: the host's name and the
// objects it makes for them (messages and attribute lists).
#pragma once

#include "sdk/component/interfaces/ihostapplication.h"

#include "stavio/ihostbase.h"

namespace stavio {
class CrossModuleFactory;
}

namespace qpx3host {

using namespace Ostrel;

// The host's component factory: creates classes by id across every module
// loaded in this process (modules add and remove their factories).
stavio::CrossModuleFactory* hostComponentFactory();

// The host's class service: hands out the host's component factory.
class HostClasses : public IHostClasses {
public:
    HostClasses() = default;
    // IComponentFactory: the host's component factory; nothing else.
    ResultCode createHostObject(const TUID _iid, void** obj) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

protected:
    virtual ~HostClasses() = default;

private:
    int32 refCount = 1;
};

class HostApplication : public Qpx::IHostApplication {
public:
    HostApplication() = default;

    ResultCode getName(Qpx::String128 name) override;
    // IMessage and IAttributeList; resultFalse (null) for other classes.
    ResultCode createInstance(TUID cid, TUID _iid, void** obj) override;

    // Also answers IHostClasses (a new host-classes object each time).
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    static const char8* kName;  // "qpx3host"

protected:
    virtual ~HostApplication() = default;

private:
    int32 refCount = 1;
};

} // namespace qpx3host
