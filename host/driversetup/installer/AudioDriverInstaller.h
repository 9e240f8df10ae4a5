// CAudioDriverInstaller: the driver libraries, the host's TAVR drivers, the
// drivers' installation dates and the extension's entries in the host's
// default pool.
#pragma once

#include "UsbDeviceLib.h"
#include "XJDriverLib.h"

#include "stavio/StavioInterfaces.h"

#include <string>

namespace Ostrel {

// Driver kinds: 1 the FireWire driver, 2 the USB driver family, 3 the
// driver-setup extension itself (install dates only).
enum DriverKind : int32 {
    kDriverNone = 0,
    kDriverFW = 1,
    kDriverUSB = 2,
    kDriverSetupSelf = 3,
};

extern const char8* const k_fwDriverName;      // "Korvane Ostrel FW"
extern const char8* const k_usbDriverName[];   // known USB driver names, null-ended
extern const char8* const k_poolGroup;         // "KorvaneService"
extern const char8* const k_poolGroup_old;
extern const char8* const k_poolEntry_unaskable_fw_old;  // "XJ-TAVR"
extern const char8* const k_poolEntry_unaskable_usb_old; // "USB-TAVR"
extern const char8* const k_poolEntry_shown_fw_old;      // "SETUP-XJ-TAVR"
extern const char8* const k_poolEntry_shown_usb_old;     // "SETUP-USB-TAVR"
extern const char8* const k_poolEntry_date_fw_old;       // "XJ-DATE"
extern const char8* const k_poolEntry_date_usb_old;      // "USB-DATE"
extern const char8* const k_poolEntry_unaskable;         // "Unaskable"
extern const char8* const k_poolEntry_date;              // "InstallDate"

// Preference domain of a driver kind's install date; empty for other kinds.
std::string installDateDomain(int32 kind);
// Key of the install date in the domain: "NSServices"[0]["NSUserData"].
extern const char* const k_installDateKey;

// [main thread] all methods.
class CAudioDriverInstaller {
public:
    CAudioDriverInstaller() = default;
    virtual ~CAudioDriverInstaller() = default;  // the libraries go with terminateDriver
    CAudioDriverInstaller(const CAudioDriverInstaller&) = delete;
    CAudioDriverInstaller& operator=(const CAudioDriverInstaller&) = delete;

    void initialize(IHostClasses* hostClasses);
    void terminateDriver();

    bool initializeFWDriver();
    bool initializeUSBDriver();
    bool isFWDriverActive() const;
    bool isUSBDriverActive() const;
    bool refreshFWDeviceList();
    void makeUsbdevNameTable();

    std::u16string getCurrentDriverName();
    std::u16string getUSBDriverName();
    std::u16string getUSBDriverNameEx(int32 index);
    int32 getCurrentDriverIndex();
    int getActiveDeviceIdex();
    bool installAudioDriver(int32 kind, int32 usbIndex);

    std::string getInstallDateFromRegistry(int32 kind);
    std::string getInstallDateFromDefaultPool(int32 kind);
    bool setInstallDateToDefaultPool(int32 kind, const std::string& date);
    bool isSameInstallDate2(int32 kind);
    bool isSameInstallDate();

    bool getUnaskableFlagFromDefaultPool();
    void setUnaskableFlagToDefaultPool(bool flag);
    void onDriverAssistShowedFlagToDefaultPool();

    CXJDriverLib* getFWLib() const { return fwLib; }
    CUsbDeviceLib* getUSBLib() const { return usbLib; }

protected:
    // The libraries as made on first use; tests may supply their own.
    virtual CXJDriverLib* createFWLib();
    virtual CUsbDeviceLib* createUSBLib();

private:
    template <class I>
    IPtr<I> hostObject();

    IHostClasses* hostClasses = nullptr;
    CXJDriverLib* fwLib = nullptr;
    CUsbDeviceLib* usbLib = nullptr;
};

} // namespace Ostrel
