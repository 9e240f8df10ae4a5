// The identity of one reverb build (hall, room or plate), read by the
// plug-in module wrappers. Each build links exactly one of the libraries
// zq_aurel_hall, zq_aurel_room, zq_aurel_plate (ZQ_AUREL_TYPE 0, 1, 2).
// The maker's texts are shared with the channel strip (module/QpxVendor.h).
#pragma once

long Get_kNumParams();
long Get_kNumPrograms();
long Get_kNumVuChannels();
long Get_MonoStereo();
// The reverb takes no MIDI.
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
// The build's reverb type (0 hall, 1 room, 2 plate).
long Get_AurelReverbType();
