// The host context plug-ins are initialised with: the host's name and the
// objects it makes for them (messages and attribute lists).
#pragma once

#include "sdk/component/interfaces/ihostapplication.h"

namespace qpx3host {

using namespace Ostrel;

class HostApplication : public Qpx::IHostApplication {
public:
    HostApplication() = default;

    ResultCode getName(Qpx::String128 name) override;
    // IMessage and IAttributeList; resultFalse (null) for other classes.
    ResultCode createInstance(TUID cid, TUID _iid, void** obj) override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    static const char8* kName;  // "qpx3host"

protected:
    virtual ~HostApplication() = default;

private:
    int32 refCount = 1;
};

} // namespace qpx3host
