// Factory of KorvaneOstrelUSBBulk.bundle, the driver's bulk plug-in over
// the simulated ZQ640. The manifest binds the factory id to this function
// and lists it for the plug-in type.
#include "CFPlugIn.h"
#include "UsbBulk.h"
#include "UsbBulkObjects.h"

#include <new>

extern "C" __attribute__((visibility("default"))) void* KorvaneUsbBulkFactory(CFAllocatorRef, CFUUIDRef typeId)
{
    if (!typeId || Y_GUID(CFUUIDGetUUIDBytes(typeId)) != kUsbBulkPlugInTypeID)
        return nullptr;
    try {
        return static_cast<IUnknown*>(devsim::UsbBulk::create());
    } catch (...) {
        // No exception leaves the plug-in: no instance.
        return nullptr;
    }
}
