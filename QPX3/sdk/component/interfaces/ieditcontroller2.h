// The edit controller's knob mode, help and about box.
#pragma once

#include "sdk/base/core/funknown.h"

namespace Ostrel {
namespace Qpx {

enum KnobModes : int32 { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

class IEditController2 : public FUnknown {
public:
    virtual ResultCode setKnobMode(int32 mode) = 0;
    virtual ResultCode openHelp(bool onlyCheck) = 0;
    virtual ResultCode openAboutBox(bool onlyCheck) = 0;

    QPX_INTERFACE_IID(IEditController2)
};

} // namespace Qpx
} // namespace Ostrel
