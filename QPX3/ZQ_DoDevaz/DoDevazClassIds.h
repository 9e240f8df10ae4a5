// The channel strip's identity: the class ids its two builds register and
// the names they show. Hosts, the extension and the mixer take them from
// here; registered ids never change (projects and presets name them).
#pragma once

namespace DoDevazClassIds {

inline constexpr char kCustomPaneChannelStripStereoComponentId[] = "3814BC2B-A340-41D8-9A93-F91DD2121E57";
inline constexpr char kChannelStripStereoControllerId[] = "FE40759F-F50D-457C-AC7A-09519C654943";
inline constexpr char kCustomPaneChannelStripMonoComponentId[] = "1CC08FB6-0915-456C-A8F3-5F9C01DAD70F";
inline constexpr char kChannelStripMonoControllerId[] = "2244165B-8F19-489D-9270-9A7536119AFD";

// The preset classes of the strip's presets, in the mixer's effect window
// and the DAW host's panes alike; a strip of either width loads both.
inline constexpr char kMonoPresetId[] = "5A513634-3043-5331-8D2E-4D4F4E4F0001";
inline constexpr char kStereoPresetId[] = "5A513634-3043-5331-8D2E-535445520002";

inline constexpr char kStereoName[] = "ZQ Ch Strip [s]";
inline constexpr char kMonoName[] = "ZQ Ch Strip [m]";

} // namespace DoDevazClassIds
