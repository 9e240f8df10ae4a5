/*
 * Writes a mix number to a device parameter and lights a button by comparing the stored number
 * with the edited mix.
 */
#include "MixPatchButton.h"

#include "ToggleButtonController.h"

#include <QSignalBlocker>

void NS_MixPatchButton::route(IZQMemAPI* mem, uint16_t prmId, int mix)
{
    if (mem)
        mem->SetPrm(prmId, 0, static_cast<uint32_t>(mix), 0, 0, true);
}

void NS_MixPatchButton::show(ToggleButtonController* button, IZQMemAPI* mem, uint16_t prmId, int mix)
{
    if (!mem)
        return;
    // A failed read leaves 0, as the device's default routing does.
    uint32_t value = 0;
    mem->GetPrm(prmId, 0, &value, 0);
    const QSignalBlocker block(button);
    // With 2 stored, the button is lit for mix 2 only.
    button->setOn(value == static_cast<uint32_t>(mix));
}
