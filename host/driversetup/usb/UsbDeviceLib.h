// CUsbDeviceLib: the driver-setup extension's link to the USB audio
// driver: its bulk plug-in, and the table of the maker's USB driver names
// that the host lists.
#pragma once

#include "UsbBulk.h"

#include "sdk/base/core/ftypes.h"

namespace Ostrel {

// [main thread] all methods.
class CUsbDeviceLib {
public:
    // Loads the driver's bulk plug-in from the kernel-extensions folder.
    CUsbDeviceLib();
    // Over a given bulk interface (its reference is taken over; null: none).
    explicit CUsbDeviceLib(IUsbBulk* bulk);
    virtual ~CUsbDeviceLib();
    CUsbDeviceLib(const CUsbDeviceLib&) = delete;
    CUsbDeviceLib& operator=(const CUsbDeviceLib&) = delete;

    // Copies count names (UTF-8) into a new null-terminated table.
    void setUsbdevNameTable(int32 count, const char8* const* names);
    // The first position whose name equals name16 exactly; 0 for null or none.
    int getActiveDeviceIdex(const char16* name16) const;
    // Whether the driver lists a device named as the table's entry index.
    bool isExistUsbDevice(int32 index) const;

    const char8* const* getUsbdevNameTable() const { return nameTable; }
    int32 getUsbdevNameCount() const { return nameCount; }
    bool hasBulk() const { return bulk != nullptr; }

    // The bulk plug-in below the system's kernel-extensions folder: 0, the
    // folder lookup's error, or -18 when the plug-in cannot be made.
    static int32 GetPlugInRef_USB(CFPlugInRef* plugIn);

private:
    void freeTable();

    IUsbBulk* bulk = nullptr;
    char8** nameTable = nullptr;
    int32 nameCount = 0;
    CFPlugInRef plugIn = nullptr;
};

} // namespace Ostrel
