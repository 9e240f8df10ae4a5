// What the driver selection dialog tells the extension. No reference
// counting and no destructor: the table is exactly these four operations.
#pragma once

#include "sdk/base/core/ftypes.h"

namespace Ostrel {

class IDialogMonitor {
public:
    virtual void checkboxChanged(bool dontAskAgain) = 0;   // 0
    virtual void radioButtonChanged(int32 kind) = 0;       // 1: 0 none, 1 FireWire, 2 USB
    virtual void usbDevListChanged(int32 index) = 0;       // 2
    virtual int32 getUsbDevListIndex() = 0;                // 3
};

} // namespace Ostrel
