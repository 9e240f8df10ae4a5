// CAudioDriverInstallDialog: the controller of the modal "TAVR Driver Setup"
// dialog. It owns the dialog's host values and reports the user's changes
// to the extension; it selects nothing itself.
#pragma once

#include "IDialogMonitor.h"
#include "PValueContainer.h"

#include "stavio/StavioInterfaces.h"

namespace Ostrel {

// Value tags of the dialog.
enum DriverDialogTag : int32 {
    kTagText1 = 0,
    kTagText2 = 1,
    kTagDriverList = 2,
    kTagUsbDevList = 3,
    kTagDontAskAgain = 4,
    kTagDriverSelection = 5,
    kTagFWDriver = 6,
    kTagUSBDriver = 7,
};

extern const char8* const k_noDriverSelectText;       // "No driver is selected now."
extern const char8* const k_currentDriverTextFormat;  // "%s is selected now."
extern const char8* const k_askingToSelectText;       // "Select the desired TAVR driver."

// [main thread] all methods.
class CAudioDriverInstallDialog final : public IPlugController {
public:
    // selectableKind: 1 FireWire only, 2 USB only, 3 both; currentIndex:
    // the host's current TAVR driver kind; usbNames: null-terminated, or null.
    CAudioDriverInstallDialog(IHostClasses* hostClasses, IDialogMonitor* monitor, bool listFlag,
                              int32 selectableKind, int32 currentIndex, const char16* currentName,
                              bool dontAskAgain, const char8* const* usbNames);

    ResultCode getParameter(const char8* name, IParameter** value) override;
    ResultCode parameterChanged(IParameter* value, int32 tag) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    PValueContainer& values() { return container; }

private:
    ~CAudioDriverInstallDialog();
    const char16* translate(ITranslator2* translator, const char8* text);

    int32 refCount;
    IHostClasses* hostClasses;
    PValueContainer container;
    IDialogMonitor* monitor;
    char16** usbListItems = nullptr;
};

} // namespace Ostrel
