// Class ids of the effects the panes host. The component ids are the
// processor classes the effect modules register; the preset ids are the
// extension's own and go into every preset file the panes save (and are
// required of every file they load), so their bytes never change.
#pragma once

#include "sdk/base/core/interfaceids.h"

namespace Ostrel {

// Processor classes (the effect modules' registrations).
DECLARE_UID(kCustomPaneChannelStripMonoComponentId, 0x1CC08FB6, 0x0915456C, 0xA8F35F9C, 0x01DAD70F)
DECLARE_UID(kCustomPaneChannelStripStereoComponentId, 0x3814BC2B, 0xA34041D8, 0x9A93F91D, 0xD2121E57)
DECLARE_UID(kCustomPaneRevHallComponentId, 0xAE24C4E0, 0x95484B67, 0xA3A8DEFA, 0x6A6133B3)
DECLARE_UID(kCustomPaneRevRoomComponentId, 0x677688FB, 0x57D4469B, 0x92CF153C, 0x63CDD6A8)
DECLARE_UID(kCustomPaneRevPlateComponentId, 0x60550E27, 0x962B4611, 0x9A34357C, 0x30451884)

// Preset classes: fixed for good (saved presets must load again).
DECLARE_UID(kChannelStripMonoComponentId, 0x5A513634, 0x30435331, 0x8D2E4D4F, 0x4E4F0001)
DECLARE_UID(kChannelStripStereoComponentId, 0x5A513634, 0x30435331, 0x8D2E5354, 0x45520002)
DECLARE_UID(kRevHallComponentId, 0x5A513634, 0x30524556, 0x8D2E4841, 0x4C4C0003)
DECLARE_UID(kRevRoomComponentId, 0x5A513634, 0x30524556, 0x8D2E524F, 0x4F4D0004)
DECLARE_UID(kRevPlateComponentId, 0x5A513634, 0x30524556, 0x8D2E504C, 0x41540005)

// Plug-in names the panes show and put into preset locations.
constexpr const char* kChannelStripMonoName = "ZQ Ch Strip [m]";
constexpr const char* kChannelStripStereoName = "ZQ Ch Strip [s]";
constexpr const char* kRevHallName = "Aurel Hall";
constexpr const char* kRevRoomName = "Aurel Room";
constexpr const char* kRevPlateName = "Aurel Plate";

// Host GUI templates of a hosted editor.
constexpr const char* kEditorTemplate = "KorvaneQpxEditor";
constexpr const char* kEditorTemplate55 = "KorvaneQpxEditor55";

} // namespace Ostrel
