// Values every framework file shares besides the geometry constants. All are
// compile-time constants, so no order of static initialisation matters.
#pragma once

#include "framework/gui/YGeometry.h"
#include "sdk/base/core/ftypes.h"

// The platform the framework's views report: the plug-in SDK's, so that a
// host sees one answer from the SDK and the framework.
constexpr const char* kQRP_PlatformString = Ostrel::kPlatformString;
