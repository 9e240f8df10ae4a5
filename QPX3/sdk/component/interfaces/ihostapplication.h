// The host context a plug-in is initialised with.
#pragma once

#include "sdk/base/qpx/icomponent.h"

namespace Ostrel {
namespace Qpx {

class IHostApplication : public FUnknown {
public:
    // The host's name, at most 127 units and a terminator.
    virtual ResultCode getName(String128 name) = 0;
    // A new host object of class cid (the IMessage id gives a message),
    // asked for interface iid; the caller owns its one reference.
    virtual ResultCode createInstance(TUID cid, TUID _iid, void** obj) = 0;

    QPX_INTERFACE_IID(IHostApplication)
};

} // namespace Qpx
} // namespace Ostrel
