// The sample rate the interface runs at, as its USB driver reports it: the
// driver's bulk plug-in in the system kernel-extensions folder, asked for
// its device list, the first ZQ640's record. The rate is set on the device
// (its front panel or clock); the driver only reports it.
#pragma once

#include "CFPlugIn.h"

#include <cstdint>

class IUsbBulk;

namespace stavio {

// [main thread] all methods.
class DriverRate {
public:
    // Loads the plug-in; without one, every read answers 0.
    DriverRate();
    ~DriverRate();
    DriverRate(const DriverRate&) = delete;
    DriverRate& operator=(const DriverRate&) = delete;

    // The first ZQ640's rate in Hz; 0 when the driver lists none.
    uint32_t read();

private:
    CFPlugInRef plugIn = nullptr;
    IUsbBulk* bulk = nullptr;
};

} // namespace stavio
