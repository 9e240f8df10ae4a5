// What each effect says of itself: every effect library defines these. The
// effect's build hands the module what it needs of them in its EffectBuild
// (module/EffectBuild.h).
#pragma once

long Get_kNumParams();
long Get_kNumPrograms();
long Get_kNumVuChannels();
long Get_MonoStereo();
long Get_UseMidi();
const char* Get_QRP_PLUGIN_NAME();
const char* Get_QRP_QPX_EFFECT_NAME();
const char* Get_QRP_QPX_PRODUCT_STRING();
const char* Get_QRP_PLUGIN_ID_STRING();
long Get_QRP_PLUGIN_ID();
const char* Get_QRP_SHORT_VERSION_STRING_TMP();
const char* Get_QRP_SHORT_VERSION_STRING_WITHOUT_INNER_TMP();
long Get_QRP_32BIT_VERSION_WITHOUT_INNER();
long Get_QRP_QPX_VENDOR_VERSION();
const char* Get_QRP_QPX_SUBCATEGORY();
const char* Get_QRP_MAC_BUNDLE_ID();
