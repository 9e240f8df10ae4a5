// Where the mixer keeps the working folders of its effect windows: its
// settings file below the user's configuration folder, and the keys. The
// mixer writes them; the DAW host reads them to list the mixer's presets.
#pragma once

namespace MixerSettingsPlace {

// "<configuration folder>/<kOrganization>/<kApplication>.conf"
inline constexpr char kOrganization[] = "Korvane";
inline constexpr char kApplication[] = "mixDeck ZQ640";

// The effect windows' group, and in it one subgroup per window: the strip's
// "FX<fx type>" (the strip is type 0), the reverb's "AURELX"; in each the
// key "WorkingFolder<reverb type>" (0 for the strip).
inline constexpr char kEffectGroup[] = "FX";
inline constexpr char kStripSubgroup[] = "FX";
inline constexpr char kReverbSubgroup[] = "AURELX";
inline constexpr char kWorkingFolderKey[] = "WorkingFolder";

}  // namespace MixerSettingsPlace
