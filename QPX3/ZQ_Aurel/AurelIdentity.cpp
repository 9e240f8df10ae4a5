/*
 * Answers the plug-in module's identity queries for one reverb build. ZQ_AUREL_TYPE picks a row of
 * the build table at compile time; the name, id, bundle and type getters read that row, while the
 * counts and versions are the same for each type.
 */
#include "AurelIdentity.h"

#include "AurelParams.h"

#include "ZQ640Device.h"

#include <string>

#ifndef ZQ_AUREL_TYPE
#error "ZQ_AUREL_TYPE selects the build: 0 hall, 1 room, 2 plate"
#endif

namespace {
const AurelBuild& build()
{
    return AurelBuildOf(ZQ_AUREL_TYPE);
}
} // namespace

long Get_kNumParams() { return kAurel_NumParams; }
long Get_kNumPrograms() { return kAurel_NumPrograms; }
long Get_kNumVuChannels() { return kAurel_NumVuChannels; }
long Get_MonoStereo() { return 2; }
long Get_UseMidi() { return 0; }
const char* Get_QRP_PLUGIN_NAME() { return build().name; }
const char* Get_QRP_QPX_EFFECT_NAME() { return build().name; }
const char* Get_QRP_QPX_PRODUCT_STRING() { return build().name; }
const char* Get_QRP_PLUGIN_ID_STRING() { return build().idString; }
long Get_QRP_PLUGIN_ID() { return build().id; }
const char* Get_QRP_SHORT_VERSION_STRING_TMP() { return "1.0.0"; }
const char* Get_QRP_SHORT_VERSION_STRING_WITHOUT_INNER_TMP() { return "1.0.0"; }
long Get_QRP_32BIT_VERSION_WITHOUT_INNER() { return 0x00010000; }
long Get_QRP_QPX_VENDOR_VERSION() { return 0x01000014; }
const char* Get_QRP_QPX_SUBCATEGORY() { return "Fx|Reverb"; }
long Get_AurelReverbType() { return build().reverbType; }

const char* Get_QRP_MAC_BUNDLE_ID()
{
    // Static because the returned pointer must outlive the call; the string is put together on the
    // first call and reused afterwards.
    static const std::string id = std::string(ZQ640Device::kMakerPrefix) + build().bundleSuffix;
    return id.c_str();
}
