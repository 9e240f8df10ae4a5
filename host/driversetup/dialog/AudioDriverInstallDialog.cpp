/*
 * Fills a container of tagged host values once, in the constructor, and later passes the user's
 * edits on to the monitor. The constructor first tells the monitor the starting state, then
 * translates the texts through a host object it releases again, then adds the list and the
 * switches. parameterChanged reads the driver selection and the list index back from the container
 * by tag, but takes the checkbox from the value it is given. The strings of the USB list are heap
 * copies that live until the destructor.
 */
#include "AudioDriverInstallDialog.h"

#include "Useful.h"

#include "sdk/base/strings/conststringtable.h"

#include <cstdlib>
#include <cstring>

namespace Ostrel {

const char8* const k_noDriverSelectText = "No driver is selected now.";
const char8* const k_currentDriverTextFormat = "%s is selected now.";
const char8* const k_askingToSelectText = "Select the desired TAVR driver.";

namespace {

const char16* constString(const char8* text)
{
    return ConstStringTable::instance()->getString(text);
}

// The caller frees the copy with std::free; null means there was no memory. calloc zeroes the
// extra element, which becomes the terminator.
char16* copy16(const std::u16string& s)
{
    auto* out = static_cast<char16*>(std::calloc(s.size() + 1, sizeof(char16)));
    if (out)
        std::memcpy(out, s.data(), s.size() * sizeof(char16));
    return out;
}

} // namespace

const char16* CAudioDriverInstallDialog::translate(ITranslator2* translator, const char8* text)
{
    const char16* key = constString(text);
    const char16* t = translator->translate(key);
    // A text the table lacks stays as it is.
    return t ? t : key;
}

CAudioDriverInstallDialog::CAudioDriverInstallDialog(IHostClasses* hc, IDialogMonitor* m, bool listFlag,
                                                     int32 selectableKind, int32 currentIndex,
                                                     const char16* currentName, bool dontAskAgain,
                                                     const char8* const* usbNames)
    : refCount(1), hostClasses(hc), container(hc, this), monitor(m)
{
    bool fwSelectable = false, usbSelectable = false;
    int32 selection = 0, kind = 0;
    // Two codings are set together: selection is the position in DriverSelection, kind is the
    // monitor's number. With both drivers selectable, currentIndex 2 gives position 1 and kind 2,
    // and any other index gives position 0 and kind 1. An unknown selectableKind leaves both
    // drivers inactive and kind 0.
    switch (selectableKind) {
    case 2:
        usbSelectable = true;
        selection = 1;
        kind = 2;
        break;
    case 3:
        fwSelectable = usbSelectable = true;
        selection = currentIndex == 2 ? 1 : 0;
        kind = currentIndex == 2 ? 2 : 1;
        break;
    case 1:
        fwSelectable = true;
        kind = 1;
        break;
    default:
        break;
    }
    // The monitor gets the starting state directly, so it has one even if no parameterChanged call
    // follows.
    if (monitor) {
        monitor->checkboxChanged(dontAskAgain);
        monitor->radioButtonChanged(kind);
    }

    ITranslator2* translator = nullptr;
    if (hostClasses) {
        void* obj = nullptr;
        if (hostClasses->createHostObject(ITranslator2::iid, &obj) == resultOk)
            translator = static_cast<ITranslator2*>(obj);
    }
    if (translator) {
        const std::u16string name = toU16(currentName);
        std::u16string text1;
        if (name.empty()) {
            text1 = toU16(translate(translator, k_noDriverSelectText));
        } else {
            text1 = toU16(translate(translator, k_currentDriverTextFormat));
            // The name goes in after the translation, because the table is searched by the fixed
            // format text.
            Useful::replaceString(&text1, asC16(Useful::getTString("%s")), asC16(name));
        }
        container.addStringValue(kTagText1, "Text1", asC16(text1));
        container.addStringValue(kTagText2, "Text2", translate(translator, k_askingToSelectText));
        translator->release();
    } else {
        container.addStringValue(kTagText2, "Text2", nullptr);
    }
    // The flag is stored inverted: listFlag true gives 0, false gives 1.
    container.addIntValue(kTagDriverList, "DriverList", 0, 1, listFlag ? 0 : 1);

    int32 count = 0;
    while (usbNames && usbNames[count])
        ++count;
    // The extra zeroed slot ends the array for the destructor's walk. A name that cannot be copied
    // is left out and the later ones move up, so no null cuts the list short.
    usbListItems = static_cast<char16**>(std::calloc(size_t(count) + 1, sizeof(char16*)));
    int32 kept = 0;
    for (int32 i = 0; usbListItems && i < count; ++i)
        if (char16* item = copy16(Useful::getTString(usbNames[i])))
            usbListItems[kept++] = item;
    if (IValue* list = container.addStringListValue(kTagUsbDevList, "usbDevList", usbListItems, nullptr)) {
        if (monitor)
            list->setInt(monitor->getUsbDevListIndex(), false);
        list->setActive(usbSelectable);
    }

    container.addOnOffValue(kTagDontAskAgain, "DontAskAgain", dontAskAgain);
    container.addIntValue(kTagDriverSelection, "DriverSelection", 0, 1, selection);
    // Both switches start false whatever the selection is; setActive carries which drivers can be
    // chosen.
    if (IValue* fw = container.addOnOffValue(kTagFWDriver, "FWDriver", false))
        fw->setActive(fwSelectable);
    if (IValue* usb = container.addOnOffValue(kTagUSBDriver, "USBDriver", false))
        usb->setActive(usbSelectable);
}

CAudioDriverInstallDialog::~CAudioDriverInstallDialog()
{
    if (usbListItems) {
        for (int32 i = 0; usbListItems[i]; ++i)
            std::free(usbListItems[i]);
        std::free(usbListItems);
    }
}

ResultCode CAudioDriverInstallDialog::getParameter(const char8* name, IParameter** value)
{
    if (!value)
        return invalidArgument;
    *value = name ? container.getValue(name) : nullptr;
    return *value ? resultOk : resultFalse;
}

ResultCode CAudioDriverInstallDialog::parameterChanged(IParameter* value, int32 tag)
{
    if (!value || !monitor)
        return resultFalse;
    switch (tag) {
    case kTagDontAskAgain:
        monitor->checkboxChanged(value->getInt() != 0);
        break;
    case kTagDriverSelection: {
        IValue* v = container.getValueByTag(kTagDriverSelection);
        const int32 s = v ? v->getInt() : -1;
        // Undoes the constructor's coding: position 0 becomes kind 1, position 1 becomes kind 2,
        // and anything else, such as the -1 for a missing value, becomes 0.
        monitor->radioButtonChanged(s == 0 ? 1 : s == 1 ? 2 : 0);
        break;
    }
    case kTagUsbDevList: {
        IValue* v = container.getValueByTag(kTagUsbDevList);
        monitor->usbDevListChanged(v ? v->getInt() : 0);
        break;
    }
    default:
        break;
    }
    return resultOk;
}

ResultCode CAudioDriverInstallDialog::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return invalidArgument;
    if (queryInterfaceAs<IPlugController>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace Ostrel
