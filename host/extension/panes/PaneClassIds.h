// Class ids of the effects the panes host. The component ids are the
// processor classes the effect modules register; the preset ids are the
// extension's own and go into every preset file the panes save (and are
// required of every file they load), so their bytes never change.
#pragma once

#include "ZQ_Aurel/AurelClassIds.h"
#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "sdk/base/core/uidtext.h"

namespace Ostrel {

// Processor classes: the effect modules' registrations, from the effects.
DECLARE_UID_TEXT(kCustomPaneChannelStripMonoComponentId, DoDevazClassIds::kCustomPaneChannelStripMonoComponentId)
DECLARE_UID_TEXT(kCustomPaneChannelStripStereoComponentId, DoDevazClassIds::kCustomPaneChannelStripStereoComponentId)
DECLARE_UID_TEXT(kCustomPaneRevHallComponentId, AurelClassIds::kCustomPaneRevHallComponentId)
DECLARE_UID_TEXT(kCustomPaneRevRoomComponentId, AurelClassIds::kCustomPaneRevRoomComponentId)
DECLARE_UID_TEXT(kCustomPaneRevPlateComponentId, AurelClassIds::kCustomPaneRevPlateComponentId)

// Preset classes: fixed for good (saved presets must load again).
DECLARE_UID(kChannelStripMonoComponentId, 0x5A513634, 0x30435331, 0x8D2E4D4F, 0x4E4F0001)
DECLARE_UID(kChannelStripStereoComponentId, 0x5A513634, 0x30435331, 0x8D2E5354, 0x45520002)
DECLARE_UID(kRevHallComponentId, 0x5A513634, 0x30524556, 0x8D2E4841, 0x4C4C0003)
DECLARE_UID(kRevRoomComponentId, 0x5A513634, 0x30524556, 0x8D2E524F, 0x4F4D0004)
DECLARE_UID(kRevPlateComponentId, 0x5A513634, 0x30524556, 0x8D2E504C, 0x41540005)

// Plug-in names the panes show and put into preset locations.
constexpr const char* kChannelStripMonoName = DoDevazClassIds::kMonoName;
constexpr const char* kChannelStripStereoName = DoDevazClassIds::kStereoName;
constexpr const char* kRevHallName = AurelClassIds::kRevHallName;
constexpr const char* kRevRoomName = AurelClassIds::kRevRoomName;
constexpr const char* kRevPlateName = AurelClassIds::kRevPlateName;

// Host GUI templates of a hosted editor.
constexpr const char* kEditorTemplate = "KorvaneQpxEditor";
constexpr const char* kEditorTemplate55 = "KorvaneQpxEditor55";

} // namespace Ostrel
