// The five module builds as the shared suite sees them: what each build adds
// is its data (bundle, names, the extension's class id, its storage type, a
// device-linked parameter, whether it has meters and switchable buses).
#pragma once

#include "ZQ_Aurel/AurelClassIds.h"
#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "sdk/base/core/uidtext.h"

#include "ItemIds.h"


#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace moduletest {

// The processor classes the effects register.
DECLARE_UID_TEXT(kStripStereoId, DoDevazClassIds::kCustomPaneChannelStripStereoComponentId)
DECLARE_UID_TEXT(kStripMonoId, DoDevazClassIds::kCustomPaneChannelStripMonoComponentId)
DECLARE_UID_TEXT(kHallId, AurelClassIds::kCustomPaneRevHallComponentId)
DECLARE_UID_TEXT(kRoomId, AurelClassIds::kCustomPaneRevRoomComponentId)
DECLARE_UID_TEXT(kPlateId, AurelClassIds::kCustomPaneRevPlateComponentId)

struct Build {
    const char* module;       // bundle name on the stage
    const char* name;         // plug-in name
    const Ostrel::TUID* processorId;  // the class the extension creates
    long type;                // IKorvanePlugin::GetType
    long monoStereo;          // 0 mono, 1 stereo, 2 switchable
    uint32_t editIndex;       // a parameter that lives in the interface
    uint16_t editDevice;      // its device id
    bool meters;              // the build reports device meters
};

// Effect indices: the strip's attack (1) and the reverb's time (0).
inline const Build kBuilds[] = {
    {"ZQ640-DoDevaz_s", DoDevazClassIds::kStereoName, &kStripStereoId, 1, 1, 1,
     FxCompAttack, true},
    {"ZQ640-DoDevaz_m", DoDevazClassIds::kMonoName, &kStripMonoId, 0, 0, 1,
     FxCompAttack, true},
    {"ZQ640-Aurel_HALL", AurelClassIds::kRevHallName, &kHallId, 2, 2, 0, FxRevTime, false},
    {"ZQ640-Aurel_ROOM", AurelClassIds::kRevRoomName, &kRoomId, 3, 2, 0, FxRevTime, false},
    {"ZQ640-Aurel_PLATE", AurelClassIds::kRevPlateName, &kPlateId, 4, 2, 0, FxRevTime, false},
};

inline std::string stagedModule(const char* name)
{
    const char* stage = std::getenv("ZQ640_STAGE_DIR");
    return std::string(stage ? stage : "stage") + "/QPX3/" + name + ".bundle";
}

inline void PrintTo(const Build& b, std::ostream* os)
{
    *os << b.module;
}

// "ZQ640-DoDevaz_s" -> "DoDevaz_s" for test names.
inline std::string buildLabel(const Build& b)
{
    return std::string(b.module).substr(6);
}

} // namespace moduletest
