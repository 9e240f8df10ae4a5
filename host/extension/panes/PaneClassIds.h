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
DECLARE_UID_TEXT(kChannelStripMonoComponentId, DoDevazClassIds::kMonoPresetId)
DECLARE_UID_TEXT(kChannelStripStereoComponentId, DoDevazClassIds::kStereoPresetId)
DECLARE_UID_TEXT(kRevHallComponentId, AurelClassIds::kRevHallPresetId)
DECLARE_UID_TEXT(kRevRoomComponentId, AurelClassIds::kRevRoomPresetId)
DECLARE_UID_TEXT(kRevPlateComponentId, AurelClassIds::kRevPlatePresetId)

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
