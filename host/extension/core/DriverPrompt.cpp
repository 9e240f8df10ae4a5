// The offer to select the interface's driver in the host, asked once per
// host start and silenced by the check box while the driver's installation
// date stays the same. [host UI thread, inside initialize]
#include "DriverPreferences.h"
#include "DriverSetupDialog.h"
#include "ExtensionService.h"
#include "Text16.h"

#include <cstring>


namespace Ostrel {

namespace {
const char8* const kPoolGroup = "KorvaneService";
const char8* const kAlertFile = "extension_xj-alert-u.xml";
constexpr int32 kDateUnits = 260;
} // namespace

void XQF_ZVM::InstallXJDriver()
{
    if (isTAVRDriver())
        return;
    int32 asked = 0;
    if (defaultPool && defaultPool->getInt(kPoolGroup, "SETUP-USB-TAVR", &asked) && asked != 0)
        return;
    // Any listed interface qualifies, as for the gate of initialize: the
    // host's driver is not the interface's yet, so none can be "active".
    if (!getZQDevice(false))
        return;
    if (!DoShowSetupDialog())
        return;
    int32 dontAskStored = 0;
    if (defaultPool && defaultPool->getInt(kPoolGroup, "USB-TAVR", &dontAskStored) && dontAskStored != 0)
        return;
    IAudioDeviceManager* audio = hostObject<IAudioDeviceManager>();
    if (!audio)
        return;
    if (!guiDescription) {
        audio->release();
        return;
    }
    const std::u16string driver = u16(kZQDriverName);
    CDriverSetupDialog* dialog = new CDriverSetupDialog(gExtensionModule, hostClasses, c16(u16(kAlertFile)));
    if (defaultPool)
        defaultPool->setInt(kPoolGroup, "SETUP-USB-TAVR", 1);
    bool select = false, dontAsk = false;
    if (!dialog->Show(c16(driver), &select, &dontAsk)) {
        dialog->ShowError(c16(driver));
    } else {
        if (dontAsk)
            SetDATEtoPool();
        if (select) {
            bool found = false;
            const int32 count = audio->countDrivers();
            for (int32 i = 0; i < count && !found; ++i) {
                const char16* name = audio->getDriverName(i);
                if (name && fromC16(name) == driver) {
                    found = true;
                    if (audio->selectDriver(name, 0) != resultOk)
                        dialog->ShowError(c16(driver));
                }
            }
            if (!found)
                dialog->ShowError(c16(driver));
        }
        if (defaultPool)
            defaultPool->setInt(kPoolGroup, "USB-TAVR", dontAsk ? 1 : 0);
    }
    delete dialog;
    audio->release();
}

bool XQF_ZVM::DoShowSetupDialog()
{
    getDateFromPropertyList(driverDate);
    if (!defaultPool)
        return true;
    const std::u16string current = fromC16(driverDate);
    const char8* stored = defaultPool->getString(kPoolGroup, "USB-DATE");
    if (stored && !current.empty()) {
        int32 dontAsk = 0;
        defaultPool->getInt(kPoolGroup, "USB-TAVR", &dontAsk);
        // The stored 8-bit text taken unit by unit, as it was written.
        std::u16string storedText;
        for (const char8* p = stored; *p; ++p)
            storedText.push_back(char16_t(static_cast<unsigned char>(*p)));
        if (dontAsk != 0 && storedText == current)
            return false;
    }
    defaultPool->setInt(kPoolGroup, "USB-TAVR", 0);
    return true;
}

void XQF_ZVM::getDateFromPropertyList(char16* date)
{
    if (!date)
        return;
    date[0] = 0;
    std::string text;
    if (!readPreference(usbDriverPreferenceDomain(), "NSServices.0.NSUserData", text))
        return;
    // 8-bit units as they are; at most the field less its terminator.
    int32 n = 0;
    for (size_t i = 0; i < text.size() && n < kDateUnits - 1; ++i)
        date[n++] = char16(static_cast<unsigned char>(text[i]));
    date[n] = 0;
}

void XQF_ZVM::SetDATEtoPool()
{
    if (!defaultPool || driverDate[0] == 0)
        return;
    char8 text[kDateUnits];
    int32 n = 0;
    for (; n < kDateUnits - 1 && driverDate[n]; ++n)
        text[n] = char8(driverDate[n] & 0xFF);
    text[n] = 0;
    defaultPool->setString(kPoolGroup, "USB-DATE", text);
}

} // namespace Ostrel
