// A button that shows whether the edited mix feeds a destination whose
// parameter holds the mix that feeds it (the reverb send, the headphone
// outputs). Clicking it routes the edited mix there; it cannot be switched
// off by clicking, only by routing another mix.
#pragma once

#include "MemAPI.h"

class ToggleButtonController;

namespace NS_MixPatchButton {

// Writes `mix` to `prmId` on channel 0; nothing without a memory.
void route(IZQMemAPI* mem, uint16_t prmId, int mix);
// Lights the button exactly when `prmId` holds `mix`, with its signals
// blocked; nothing without a memory.
void show(ToggleButtonController* button, IZQMemAPI* mem, uint16_t prmId, int mix);

}  // namespace NS_MixPatchButton
