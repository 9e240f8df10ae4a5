// The state's parameter values are big-endian IEEE floats.
#pragma once

#include "sdk/base/core/ftypes.h"

namespace QpxState {
void putFloat(float value, Ostrel::uint8 out[4]);
float getFloat(const Ostrel::uint8 in[4]);
} // namespace QpxState
