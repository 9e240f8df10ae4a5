// What the host offers an edit controller for the user's edits.
#pragma once

#include "sdk/base/core/funknown.h"
#include "sdk/component/interfaces/ids.h"
#include "sdk/component/interfaces/iparameterchanges.h"

namespace Ostrel {
namespace Qpx {

enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
};

class IComponentHandler : public FUnknown {
public:
    // The user grabs a control, moves it, lets it go.
    virtual ResultCode beginEdit(ParamID id) = 0;
    virtual ResultCode performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual ResultCode endEdit(ParamID id) = 0;
    virtual ResultCode restartComponent(int32 flags) = 0;

    QPX_INTERFACE_IID(IComponentHandler)
};

class IComponentHandler2 : public FUnknown {
public:
    virtual ResultCode setDirty(bool state) = 0;
    virtual ResultCode requestOpenEditor(const char8* name) = 0;
    virtual ResultCode startGroupEdit() = 0;
    virtual ResultCode finishGroupEdit() = 0;

    QPX_INTERFACE_IID(IComponentHandler2)
};

} // namespace Qpx
} // namespace Ostrel
