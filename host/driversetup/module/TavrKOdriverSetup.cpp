/*
 * Offers the user a choice of audio driver when the host initializes the extension, and has the
 * installer select it. initialize carries the whole flow: the host's version, the stored don't-ask
 * flag against the install dates, which drivers can be offered, then the dialog. The dialog is
 * given this object, and selectedKind, usbListIndex and dontAskAgain are read once it has closed.
 * The IHostClasses reference gained in initialize lasts until terminate, and the installer borrows
 * it in between.
 */
#include "TavrKOdriverSetup.h"

#include "AudioDriverInstallDialog.h"
#include "ThreadRule.h"
#include "Useful.h"

#include "sdk/base/strings/conststringtable.h"

#include <cctype>
#include <new>

namespace Ostrel {

const char8* const k_dialogName = "TAVR Driver Setup";
const char8* const k_guiFileName = "skin.xml";
const char8* const k_languageFileName = "language.xml";
const char8* const k_languageSection = "AudioDriverInstaller_Language";
const char8* const k_errorMessage = "Driver could not be selected.";
const char8* const k_okButton = "OK";

CFBundleRef gDriverSetupModule = nullptr;

namespace {

const char16* constString(const char8* text)
{
    return ConstStringTable::instance()->getString(text);
}

// The caller owns the returned reference and must release it; there is no IPtr here to do so.
template <class I>
I* hostObject(IHostClasses* hostClasses)
{
    void* obj = nullptr;
    if (!hostClasses || hostClasses->createHostObject(I::iid, &obj) != resultOk)
        return nullptr;
    return static_cast<I*>(obj);
}

bool digit(char c)
{
    // Unlike std::isdigit, this is defined for negative char values too.
    return c >= '0' && c <= '9';
}

} // namespace

// 1 means keep out, 0 means the host is recent enough; text without a readable number gives 1. For
// a known host and "Version 5,1", the text from the last blank is " 5,1", the comma becomes a
// point, and 5.1 gives 0; "Version 4.5" gives 1.
int32 XQF_TavrKOdriverSetup::CheckDAWVersionText(const char16* hostName, const char16* version)
{
    if (!hostName || !version)
        return 1;
    const std::string name = Useful::getLowerCaseString(Useful::getCString(hostName).c_str());
    // Tested before the shorter name, which it contains and which would let it pass.
    if (name.find("stavio lumo") != std::string::npos)
        return 1;
    if (name.find("stavio") == std::string::npos && name.find("calvero") == std::string::npos)
        return 1;
    const std::u16string text = toU16(version);
    const size_t blank = text.rfind(u' ');
    if (blank == std::u16string::npos || blank == 0)
        return 1;
    std::string tail = Useful::getCString(asC16(text.substr(blank)));
    // The first comma from the blank on is the decimal point.
    const size_t comma = tail.find(',');
    if (comma != std::string::npos)
        tail[comma] = '.';
    for (size_t i = 0; i < tail.size(); ++i) {
        // A number starts at a digit or at a point with a digit after it, so " v5" starts at the 5
        // and " .5" reads as 0.5.
        if (!digit(tail[i]) && !(tail[i] == '.' && i + 1 < tail.size() && digit(tail[i + 1])))
            continue;
        // Plain decimal digits with at most one point; nothing else is read.
        double value = 0, scale = 1;
        bool point = false;
        for (size_t k = i; k < tail.size(); ++k) {
            if (digit(tail[k])) {
                if (point) {
                    // For "5.12" value goes 5, 5.1, 5.12 while scale goes 1, 0.1, 0.01. A second
                    // point ends the number, so "5.1.3" reads as 5.1.
                    scale /= 10;
                    value += (tail[k] - '0') * scale;
                } else {
                    value = value * 10 + (tail[k] - '0');
                }
            } else if (tail[k] == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        return value >= 5.0 ? 0 : 1;
    }
    return 1;
}

XQF_TavrKOdriverSetup::XQF_TavrKOdriverSetup() = default;

FUnknown* XQF_TavrKOdriverSetup::newInstance(void*)
{
    // Cast through IPluginBase, as queryInterface does for FUnknown, so both give the same
    // address.
    return static_cast<IPluginBase*>(new (std::nothrow) XQF_TavrKOdriverSetup);
}

ResultCode XQF_TavrKOdriverSetup::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return invalidArgument;
    if (queryInterfaceAs<IPluginBase>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPluginBase*>(this)))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// True means keep out, also for a null context: initialize relies on that before it uses context.
bool XQF_TavrKOdriverSetup::CheckDAWVersion(FUnknown* context)
{
    if (!context)
        return true;
    FUnknownPtr<IHostApplicationW> app(context);
    if (!app)
        return true;
    return CheckDAWVersionText(app->getApplicationName(), app->getApplicationVersion()) != 0;
}

ResultCode XQF_TavrKOdriverSetup::initialize(FUnknown* context)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (CheckDAWVersion(context))
        return resultOk;
    if (!hostClasses) {
        void* obj = nullptr;
        if (context->queryInterface(IHostClasses::iid, &obj) != resultOk || !obj)
            return resultOk;
        hostClasses = static_cast<IHostClasses*>(obj);
    }
    installer.initialize(hostClasses);
    dontAskAgain = installer.getUnaskableFlagFromDefaultPool();
    if (dontAskAgain) {
        // isSameInstallDate stores new dates as it compares, so a change is noticed once; the
        // dialog's outcome then sets the flag again.
        if (installer.isSameInstallDate()) {
            installer.onDriverAssistShowedFlagToDefaultPool();
            return resultOk;
        }
        // A driver changed since the flag was stored: ask again.
        dontAskAgain = false;
    }
    const int32 kind = getSelectableDriverIndex();
    if (kind == 0) {
        installer.onDriverAssistShowedFlagToDefaultPool();
        return resultOk;
    }
    if (!prepareDialog())
        return resultFalse;
    showDialogToInstallDriver(false, kind);
    return resultOk;
}

// Answers 0 for nothing to offer, 1 for FireWire, 2 for USB and 3 for both; 3 doesn't mean
// kDriverSetupSelf here.
int32 XQF_TavrKOdriverSetup::getSelectableDriverIndex()
{
    const bool fw = installer.initializeFWDriver() && installer.isFWDriverActive();
    // Worked out before fw is tested, so the USB library is created even when no FireWire device
    // was found.
    const bool usb = installer.initializeUSBDriver() && installer.isUSBDriverActive();
    if (fw && usb)
        return 3;
    switch (installer.getCurrentDriverIndex()) {
    case 0:
        return fw ? 1 : usb ? 2 : 0;
    case 2: {
        CUsbDeviceLib* lib = installer.getUSBLib();
        // With a USB driver current and one name in the table there is nothing to change to; with
        // two or more, another can be picked.
        return lib && lib->getUsbdevNameCount() == 1 ? 0 : 2;
    }
    default:
        return 0;
    }
}

bool XQF_TavrKOdriverSetup::prepareDialog()
{
    if (!hostClasses) {
        if (guiDescription)
            guiDescription->release();
        guiDescription = nullptr;
        return false;
    }
    if (!guiDescription)
        guiDescription = hostObject<IGuiDescription>(hostClasses);
    if (!guiDescription)
        return false;
    ITranslator2* translator = hostObject<ITranslator2>(hostClasses);
    if (!translator)
        return false;
    translator->loadTable(gDriverSetupModule, constString(k_languageFileName), k_languageSection);
    const ResultCode loaded = guiDescription->loadDescription(gDriverSetupModule, constString(k_guiFileName));
    translator->release();
    return loaded == resultOk;
}

void XQF_TavrKOdriverSetup::showDialogToInstallDriver(bool listFlag, int32 kind)
{
    const int32 current = installer.getCurrentDriverIndex();
    const std::u16string currentName = installer.getCurrentDriverName();
    usbListIndex = installer.getActiveDeviceIdex();
    CUsbDeviceLib* usb = installer.getUSBLib();
    // The dialog gets a pointer into currentName, not a copy made here, so that string has to live
    // until the dialog is done; it lasts to the end of this function.
    auto* dialog = new (std::nothrow) CAudioDriverInstallDialog(
        hostClasses, this, listFlag, kind, current, asC16(currentName), dontAskAgain,
        usb ? usb->getUsbdevNameTable() : nullptr);
    if (!dialog)
        return;
    // Without a description the result is the same as for a dialog not confirmed, and no driver is
    // selected.
    const ResultCode r = guiDescription ? guiDescription->runDialog(k_dialogName, dialog) : resultFalse;
    installer.onDriverAssistShowedFlagToDefaultPool();
    if (r == resultOk && selectedKind != 0 && !installer.installAudioDriver(selectedKind, usbListIndex)) {
        ITranslator2* translator = hostObject<ITranslator2>(hostClasses);
        IAlert* alert = hostObject<IAlert>(hostClasses);
        if (translator && alert) {
            const char16* message = translator->translate(constString(k_errorMessage));
            const char16* button = translator->translate(constString(k_okButton));
            alert->showMessage(message ? message : constString(k_errorMessage),
                               button ? button : constString(k_okButton), 0, 0);
        }
        if (alert)
            alert->release();
        if (translator)
            translator->release();
    }
    // Stored after an unconfirmed dialog too; a set flag takes the current install dates with it.
    installer.setUnaskableFlagToDefaultPool(dontAskAgain);
    dialog->release();
}

ResultCode XQF_TavrKOdriverSetup::terminate()
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!hostClasses)
        return resultOk;
    IPlatform2* platform = hostObject<IPlatform2>(hostClasses);
    // A refusal leaves everything in place, so terminate can be called again later.
    if (platform && !platform->isTerminationAllowed()) {
        platform->release();
        return resultFalse;
    }
    installer.terminateDriver();
    if (guiDescription)
        guiDescription->release();
    guiDescription = nullptr;
    hostClasses->release();
    // Nulled so that a second terminate returns at the top and a later initialize asks for the
    // interface anew.
    hostClasses = nullptr;
    if (platform)
        platform->release();
    return resultOk;
}

} // namespace Ostrel
