/*
 * Holds the FireWire and USB driver libraries and works on the host through objects obtained from
 * IHostClasses: the device manager, which lists and selects drivers, and the default pool, which
 * keeps settings. initialize must come first, since hostObject gives an empty pointer until then.
 * initializeFWDriver and initializeUSBDriver create the libraries, and terminateDriver deletes
 * them. The USB name table is built from the host's driver list, and installAudioDriver takes an
 * index into it. Install dates from the preferences are compared with those last stored in the
 * pool to notice a changed driver.
 */
#include "AudioDriverInstaller.h"

#include "DriverPreferences.h"
#include "Useful.h"
#include "ZQ640Device.h"

#include <cstring>
#include <new>
#include <vector>

namespace Ostrel {

const char8* const k_fwDriverName = "Korvane Ostrel FW";
const char8* const k_usbDriverName[] = {"Ostrel LT2",   "Ostrel LK1",   "Ostrel LT2+", "Korvane DAX6/DAX8",
                                        "Ostrel ZQ30M", "Ostrel ZQ640", nullptr};
const char8* const k_poolGroup = "KorvaneService";
// The same group as k_poolGroup, so the older and newer entries lie side by side and are told
// apart by entry name alone.
const char8* const k_poolGroup_old = "KorvaneService";
const char8* const k_poolEntry_unaskable_fw_old = "XJ-TAVR";
const char8* const k_poolEntry_unaskable_usb_old = "USB-TAVR";
const char8* const k_poolEntry_shown_fw_old = "SETUP-XJ-TAVR";
const char8* const k_poolEntry_shown_usb_old = "SETUP-USB-TAVR";
const char8* const k_poolEntry_date_fw_old = "XJ-DATE";
const char8* const k_poolEntry_date_usb_old = "USB-DATE";
const char8* const k_poolEntry_unaskable = "Unaskable";
const char8* const k_poolEntry_date = "InstallDate";
const char* const k_installDateKey = "NSServices.0.NSUserData";

std::string installDateDomain(int32 kind)
{
    const std::string prefix = ZQ640Device::kMakerPrefix;
    switch (kind) {
    case kDriverFW: return prefix + ".Extensions.XJ";
    case kDriverUSB: return usbDriverPreferenceDomain();
    case kDriverSetupSelf: return prefix + ".Extensions.TavrKOdriverSetup";
    default: return std::string();
    }
}

namespace {

// The two drivers keep their dates under the older entry names. For another kind the nullptr makes
// reading give an empty date and storing fail.
const char8* dateEntry(int32 kind)
{
    switch (kind) {
    case kDriverFW: return k_poolEntry_date_fw_old;
    case kDriverUSB: return k_poolEntry_date_usb_old;
    case kDriverSetupSelf: return k_poolEntry_date;
    default: return nullptr;
    }
}

} // namespace

template <class I>
IPtr<I> CAudioDriverInstaller::hostObject()
{
    void* obj = nullptr;
    if (!hostClasses || hostClasses->createHostObject(I::iid, &obj) != resultOk || !obj)
        return IPtr<I>();
    // With false the reference made by createHostObject is taken over, not added to, and the IPtr
    // releases it.
    return IPtr<I>(static_cast<I*>(obj), false);
}

void CAudioDriverInstaller::initialize(IHostClasses* hc)
{
    // Kept as a plain pointer without a reference of its own, so the caller must hold the object
    // as long as this installer uses it.
    hostClasses = hc;
    IPtr<IDefaultPool> pool = hostObject<IDefaultPool>();
    if (!pool)
        return;
    // The older don't-ask entries: 0 becomes 1, absent stays absent. The
    // hardware extension's prompt writes "USB-TAVR" 0 to mean "ask again"
    // once it has stored the date the answer holds for ("USB-DATE"); such a
    // 0 is kept, or the prompt would stay silent for good.
    for (const char8* entry : {k_poolEntry_unaskable_fw_old, k_poolEntry_unaskable_usb_old}) {
        int32 value = -1;
        if (!pool->getInt(k_poolGroup_old, entry, &value) || value != 0)
            continue;
        if (entry == k_poolEntry_unaskable_usb_old && pool->getString(k_poolGroup_old, k_poolEntry_date_usb_old))
            continue;
        pool->setInt(k_poolGroup_old, entry, 1);
    }
}

void CAudioDriverInstaller::terminateDriver()
{
    delete fwLib;
    // Reset so that a second call does nothing and the initialize methods can create the libraries
    // again.
    fwLib = nullptr;
    delete usbLib;
    usbLib = nullptr;
}

CXJDriverLib* CAudioDriverInstaller::createFWLib()
{
    return new (std::nothrow) CXJDriverLib;
}

CUsbDeviceLib* CAudioDriverInstaller::createUSBLib()
{
    return new (std::nothrow) CUsbDeviceLib;
}

bool CAudioDriverInstaller::initializeFWDriver()
{
    // A library that exists is left alone and the answer is false; refreshFWDeviceList is the way
    // to read the devices again. When GetDeviceInfo fails below, the library is kept until
    // terminateDriver.
    if (fwLib)
        return false;
    fwLib = createFWLib();
    return fwLib && fwLib->GetDeviceInfo();
}

bool CAudioDriverInstaller::initializeUSBDriver()
{
    if (usbLib)
        return false;
    usbLib = createUSBLib();
    if (!usbLib)
        return false;
    makeUsbdevNameTable();
    return true;
}

bool CAudioDriverInstaller::isFWDriverActive() const
{
    return fwLib && fwLib->GetDeviceCount() > 0;
}

bool CAudioDriverInstaller::isUSBDriverActive() const
{
    return usbLib && usbLib->getUsbdevNameCount() > 0;
}

bool CAudioDriverInstaller::refreshFWDeviceList()
{
    return fwLib && fwLib->GetDeviceInfo();
}

void CAudioDriverInstaller::makeUsbdevNameTable()
{
    if (!usbLib)
        return;
    IPtr<IAudioDeviceManager> manager = hostObject<IAudioDeviceManager>();
    if (!manager)
        return;
    const int32 n = manager->countDrivers();
    if (n <= 0)
        return;
    std::vector<std::string> names;
    for (int32 i = 0; i < n; ++i) {
        const char16* name = manager->getDriverName(i);
        if (!name)
            continue;
        // The break lets a host driver enter the list once, and the list keeps the host's order,
        // which fixes the indices used by getUSBDriverNameEx.
        for (int k = 0; k_usbDriverName[k]; ++k) {
            if (Useful::isSameString(name, asC16(Useful::getTString(k_usbDriverName[k])), false)) {
                names.push_back(Useful::getCString(name));
                break;
            }
        }
    }
    // The pointers are taken in a second pass, once names has its final size: a push_back may move
    // the strings and leave earlier c_str pointers dangling.
    std::vector<const char8*> list;
    for (auto& s : names)
        list.push_back(s.c_str());
    usbLib->setUsbdevNameTable(int32(list.size()), list.data());
}

std::u16string CAudioDriverInstaller::getCurrentDriverName()
{
    IPtr<IAudioDeviceManager> manager = hostObject<IAudioDeviceManager>();
    return manager ? toU16(manager->getCurrentDriverName()) : std::u16string();
}

std::u16string CAudioDriverInstaller::getUSBDriverName()
{
    const std::u16string current = getCurrentDriverName();
    if (current.empty() || !usbLib || !usbLib->getUsbdevNameTable())
        return std::u16string();
    const char8* const* table = usbLib->getUsbdevNameTable();
    for (int32 i = 0; i < usbLib->getUsbdevNameCount(); ++i)
        if (Useful::getTString(table[i]) == current)
            return current;
    return std::u16string();
}

std::u16string CAudioDriverInstaller::getUSBDriverNameEx(int32 index)
{
    if (!usbLib || !usbLib->getUsbdevNameTable() || index < 0 || index >= usbLib->getUsbdevNameCount())
        return std::u16string();
    return Useful::getTString(usbLib->getUsbdevNameTable()[index]);
}

int32 CAudioDriverInstaller::getCurrentDriverIndex()
{
    const std::u16string current = getCurrentDriverName();
    if (current == Useful::getTString(k_fwDriverName))
        return kDriverFW;
    // The test for empty matters: getUSBDriverName answers an empty string when nothing matches,
    // which would equal an empty current name and pass for USB.
    if (!current.empty() && current == getUSBDriverName())
        return kDriverUSB;
    return kDriverNone;
}

int CAudioDriverInstaller::getActiveDeviceIdex()
{
    if (!usbLib)
        return 0;
    const std::u16string current = getCurrentDriverName();
    if (current.empty())
        return 0;
    return usbLib->getActiveDeviceIdex(asC16(current));
}

bool CAudioDriverInstaller::installAudioDriver(int32 kind, int32 usbIndex)
{
    std::u16string name;
    if (kind == kDriverFW)
        name = Useful::getTString(k_fwDriverName);
    else if (kind == kDriverUSB)
        name = getUSBDriverNameEx(usbIndex);
    // Empty for other kinds and for a USB index outside the name table; the host isn't asked then.
    // usbIndex plays no part for FireWire.
    if (name.empty())
        return false;
    IPtr<IAudioDeviceManager> manager = hostObject<IAudioDeviceManager>();
    return manager && manager->selectDriver(asC16(name), 0) == resultOk;
}

std::string CAudioDriverInstaller::getInstallDateFromRegistry(int32 kind)
{
    const std::string domain = installDateDomain(kind);
    std::string date;
    if (domain.empty() || !readPreference(domain, k_installDateKey, date))
        return std::string();
    return date;
}

std::string CAudioDriverInstaller::getInstallDateFromDefaultPool(int32 kind)
{
    const char8* entry = dateEntry(kind);
    IPtr<IDefaultPool> pool = hostObject<IDefaultPool>();
    if (!entry || !pool)
        return std::string();
    const char8* text = pool->getString(k_poolGroup, entry);
    return text ? std::string(text) : std::string();
}

bool CAudioDriverInstaller::setInstallDateToDefaultPool(int32 kind, const std::string& date)
{
    const char8* entry = dateEntry(kind);
    IPtr<IDefaultPool> pool = hostObject<IDefaultPool>();
    return entry && pool && pool->setString(k_poolGroup, entry, date.c_str()) == resultOk;
}

bool CAudioDriverInstaller::isSameInstallDate2(int32 kind)
{
    const std::string stored = getInstallDateFromDefaultPool(kind);
    const std::string installed = getInstallDateFromRegistry(kind);
    // Without an installed date there is nothing to compare, so the driver counts as unchanged.
    if (installed.empty())
        return true;
    if (installed != stored) {
        // Reporting a change also records it: with "A" stored and "B" installed this call returns
        // false, and once "B" is stored the next returns true. An installed date with nothing
        // stored yet counts as a change too.
        setInstallDateToDefaultPool(kind, installed);
        return false;
    }
    return true;
}

bool CAudioDriverInstaller::isSameInstallDate()
{
    // All three are compared: each stores its new date.
    const bool fw = isSameInstallDate2(kDriverFW);
    const bool usb = isSameInstallDate2(kDriverUSB);
    const bool self = isSameInstallDate2(kDriverSetupSelf);
    return fw && usb && self;
}

bool CAudioDriverInstaller::getUnaskableFlagFromDefaultPool()
{
    IPtr<IDefaultPool> pool = hostObject<IDefaultPool>();
    int32 value = 0;
    return pool && pool->getInt(k_poolGroup, k_poolEntry_unaskable, &value) && value != 0;
}

void CAudioDriverInstaller::setUnaskableFlagToDefaultPool(bool flag)
{
    IPtr<IDefaultPool> pool = hostObject<IDefaultPool>();
    if (!pool)
        return;
    pool->setInt(k_poolGroup, k_poolEntry_unaskable, flag ? 1 : 0);
    if (!flag)
        return;
    // The answer holds for the drivers installed now, so their dates are stored with it; otherwise
    // isSameInstallDate could report a change next time and the question would come back. Clearing
    // the flag leaves the dates alone.
    for (int32 kind : {kDriverFW, kDriverUSB, kDriverSetupSelf}) {
        const std::string date = getInstallDateFromRegistry(kind);
        if (!date.empty())
            setInstallDateToDefaultPool(kind, date);
    }
}

// Called on paths that show no dialog as well, so a stored 1 doesn't prove that the user saw one.
void CAudioDriverInstaller::onDriverAssistShowedFlagToDefaultPool()
{
    IPtr<IDefaultPool> pool = hostObject<IDefaultPool>();
    if (!pool)
        return;
    pool->setInt(k_poolGroup, k_poolEntry_shown_fw_old, 1);
    pool->setInt(k_poolGroup, k_poolEntry_shown_usb_old, 1);
}

} // namespace Ostrel
