// Reverb time computation behind the FxRevTime texts.
#pragma once

#include <cstdint>
#include <string>

namespace XJ {

// Seconds of a time value for a reverb type and room size; 0 for a time
// value above 70. Exact to the millisecond.
double getActualReverbTime(uint32_t type, uint32_t roomSize, uint32_t time);

// "%1.3f" below 1 s, "%4.2f" below 10 s, else "%4.1f" (C locale).
std::string float2RevTimeStr(double seconds);

}  // namespace XJ
