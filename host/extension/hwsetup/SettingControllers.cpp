/*
 * Registers the input high-pass and optical port values in a shared container and reads or writes
 * them by tag. The two port values are joined into one mode number through the routing tables.
 * CMyValStrRep stands beside this and turns a page value into text and back by asking the
 * parameter memory. The add methods have to run before the setters and getDigitalMode have values
 * to work on.
 */
#include "SettingControllers.h"

#include "PageValues.h"
#include "RoutingTables.h"

#include "sdk/base/strings/istring.h"

#include <cmath>
#include <cstdlib>

namespace Ostrel {

// Entries follow the table's order, so index 0 is 40Hz and index 4 is 120Hz.
void CHWSetupSettingControllerBase::addHPFList()
{
    if (!values)
        return;
    Text16List items(k_hpfListItems);
    values->addStringListValue(kTagHpf, "hpf", items.data(), nullptr);
}

void CHWSetupSettingControllerBase::setHPF(uint32 index)
{
    if (values)
        setNotify(values->getValueByTag(kTagHpf), int32(index));
}

void CHWSetupSettingControllerForZQ640::setupSettings()
{
    addHPFList();
    addDigitalMode();
}

void CHWSetupSettingControllerForZQ640::addDigitalMode()
{
    if (!values)
        return;
    values->addIntValue(kTagOpticalA, "optical_A", 0, 1, 0);
    values->addIntValue(kTagOpticalB, "optical_B", 0, 1, 0);
}

// A value that has not been added counts as 0. Port A at 1 and port B at 0 give mode 2.
int32 CHWSetupSettingControllerForZQ640::getDigitalMode()
{
    if (!values)
        return 0;
    IValue* a = values->getValueByTag(kTagOpticalA);
    IValue* b = values->getValueByTag(kTagOpticalB);
    return digitalModeOf(a ? a->getInt() : 0, b ? b->getInt() : 0);
}

// Modes outside 0 to 3 are ignored, as they would index past the table. Port A is written first,
// so going from mode 1 to mode 2 passes through {1, 1}, which getDigitalMode reads as 3.
void CHWSetupSettingControllerForZQ640::setDigitalMode(int32 mode)
{
    if (!values || mode < 0 || mode > 3)
        return;
    setNotify(values->getValueByTag(kTagOpticalA), k_digitalModeList[mode][0]);
    setNotify(values->getValueByTag(kTagOpticalB), k_digitalModeList[mode][1]);
}

ResultCode CMyValStrRep::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<FUnknown>(_iid, obj, this) || queryInterfaceAs<IValueStringRepresentation>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode CMyValStrRep::toString(IValue* value, IString& text)
{
    if (!value || !memory)
        return resultFalse;
    // Truncation goes towards zero: 2.9 is looked up as 2 and -0.5 as 0, while -1 is refused
    // below.
    const double number = std::trunc(value->getFloat());
    uint16_t* t = nullptr;
    if (number < 0 || memory->GetStringFromValue(parameter, 0, uint32(number), &t) != S_OK || !t) {
        // The text may be null here, which free accepts.
        std::free(t);
        return resultFalse;
    }
    text.setText16(reinterpret_cast<const char16*>(t));
    // The text buffer belongs to the caller of GetStringFromValue and is freed on both paths, here
    // only after setText16 has read it.
    std::free(t);
    return resultOk;
}

// The value stays as it was when the memory cannot parse the text.
ResultCode CMyValStrRep::fromString(IValue* value, const char16* text)
{
    if (!value || !text || !memory)
        return resultFalse;
    uint32 v = 0;
    if (memory->GetValueFromString(parameter, 0, reinterpret_cast<const uint16_t*>(text), &v) != S_OK)
        return resultFalse;
    value->setInt(int32(v), true);
    return resultOk;
}

} // namespace Ostrel
