// XQF_TavrKOdriverSetup: the driver-setup extension's one class, a host
// "Service". During initialize it compares the maker's drivers with what the
// host last saw and, when a choice is due, asks the user in a modal dialog
// which driver the host is to use.
#pragma once

#include "AudioDriverInstaller.h"
#include "IDialogMonitor.h"

#include "sdk/base/factory/ipluginfactory.h"
#include "stavio/StavioInterfaces.h"

namespace Ostrel {

DECLARE_UID(XQF_TavrKOdriverSetup_CID, 0x5A8122AD, 0x65784B5A, 0xBCD85601, 0x9054CADF)

extern const char8* const k_dialogName;        // "TAVR Driver Setup"
extern const char8* const k_guiFileName;       // "skin.xml"
extern const char8* const k_languageFileName;  // "language.xml"
extern const char8* const k_languageSection;   // "AudioDriverInstaller_Language"
extern const char8* const k_errorMessage;      // "Driver could not be selected."
extern const char8* const k_okButton;          // "OK"

// The module's bundle (kept by the module entry); resources come from it.
extern CFBundleRef gDriverSetupModule;

// [main thread] all methods; no locks.
class XQF_TavrKOdriverSetup : public IPluginBase, public IDialogMonitor {
public:
    XQF_TavrKOdriverSetup();

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    virtual ~XQF_TavrKOdriverSetup() = default;

    void checkboxChanged(bool flag) override { dontAskAgain = flag; }
    void radioButtonChanged(int32 kind) override { selectedKind = kind; }
    void usbDevListChanged(int32 index) override { usbListIndex = index; }
    int32 getUsbDevListIndex() override { return usbListIndex; }

    static FUnknown* newInstance(void* context);

    // 0 none, 1 the FireWire driver, 2 a USB driver, 3 both.
    int32 getSelectableDriverIndex();
    bool prepareDialog();
    void showDialogToInstallDriver(bool listFlag, int32 kind);
    static bool CheckDAWVersion(FUnknown* context);  // true: do nothing
    // 0 when the host is one the extension works in (name and version), else 1.
    static int32 CheckDAWVersionText(const char16* hostName, const char16* version);

    CAudioDriverInstaller& getInstaller() { return installer; }

protected:
    int32 refCount = 1;
    IHostClasses* hostClasses = nullptr;
    CAudioDriverInstaller installer;
    IGuiDescription* guiDescription = nullptr;
    int32 selectedKind = 0;
    bool dontAskAgain = false;
    int32 usbListIndex = 0;
};

} // namespace Ostrel
