// Change notification between objects: the dependent that is told about a
// change, and the host-provided handler that keeps the dependents of objects.
#pragma once

#include "sdk/base/core/funknown.h"

namespace Ostrel {

class IDependent : public FUnknown {
public:
    // An object this one depends on changed.
    virtual void update(FUnknown* changedUnknown, int32 message) = 0;

    QPX_INTERFACE_IID(IDependent)
};

// Installed by a host of the module, if at all.
class IUpdateHandler : public FUnknown {
public:
    virtual ResultCode addDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual ResultCode removeDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual ResultCode triggerUpdates(FUnknown* object, int32 message) = 0;  // notify now
    virtual ResultCode deferUpdates(FUnknown* object, int32 message) = 0;    // notify later

    QPX_INTERFACE_IID(IUpdateHandler)
};

} // namespace Ostrel
