// Entry of a plug-in module: the exported functions the host calls right
// after loading and right before unloading, and the module's globals.
//
// A module links the object library qpx3_sdk_module_entry (which holds
// bundleEntry and bundleExit) and defines InitModule, DeinitModule and its
// exported GetPluginFactory.
#pragma once

#include "sdk/base/factory/ipluginfactory.h"

#include "CFPlugIn.h"

#define QPX_EXPORT extern "C" __attribute__((visibility("default")))

// The bundle reference given to bundleEntry (retained until bundleExit).
extern CFBundleRef ghInst;
extern CFBundleRef moduleHandle;
// The bundle's file-system path, terminated.
extern char gPath[2048];

// Stores and retains the bundle reference and its path, then answers InitModule.
// A null reference (a host that loaded the shared object itself) is taken as
// the bundle that holds this module.
QPX_EXPORT bool bundleEntry(CFBundleRef bundle);
// Releases the bundle reference, then answers DeinitModule.
QPX_EXPORT bool bundleExit();

// Supplied by the module.
bool InitModule();
bool DeinitModule();
QPX_EXPORT Ostrel::IPluginFactory* GetPluginFactory();
