// Which preset files an effect loads: one rule for the mixer's effect
// windows and the panes' plug-ins. The channel strip's mono and stereo
// builds share every parameter, so a strip of either width loads the
// presets of both; a reverb loads only its own.
#pragma once

#include "PaneClassIds.h"

#include <vector>

namespace Ostrel {

// The preset classes an effect of preset class `own` loads, its own first;
// for the channel strip the mono class, then the stereo one.
inline std::vector<FUID> loadablePresetClasses(const FUID& own)
{
    const FUID mono(kChannelStripMonoComponentId), stereo(kChannelStripStereoComponentId);
    if (own == mono)
        return {mono, stereo};
    if (own == stereo)
        return {stereo, mono};
    return {own};
}

inline bool loadsPresetClass(const FUID& own, const FUID& file)
{
    for (const FUID& id : loadablePresetClasses(own))
        if (id == file)
            return true;
    return false;
}

} // namespace Ostrel
