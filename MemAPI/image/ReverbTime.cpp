// Reverb time: the text depends on the reverb type and the room size, so it
// is computed rather than looked up.
#include "PrmNumber.h"
#include "PrmTable.h"
#include "ReverbTime.h"

#include <cmath>
#include <cstring>

namespace XJ {

// Turns a reverb type, a room size and a time value into seconds, and the seconds into text.
// getActualReverbTime scales a table time by the room's distance from the type's reference size,
// and float2RevTimeStr picks the number of decimals. prmStringRevTime chains the two.
const double ReverbTimeTable[kReverbTimeCount] = {
    0.3,  0.4,  0.5,  0.6,  0.7,  0.8,  0.9,  1.0,  1.1,  1.2,  1.3,  1.4,  1.5,  1.6,  1.7,
    1.8,  1.9,  2.0,  2.1,  2.2,  2.3,  2.4,  2.5,  2.6,  2.7,  2.8,  2.9,  3.0,  3.1,  3.2,
    3.3,  3.4,  3.5,  3.6,  3.7,  3.8,  3.9,  4.0,  4.1,  4.2,  4.3,  4.4,  4.5,  4.6,  4.7,
    4.8,  4.9,  5.0,  5.5,  6.0,  6.5,  7.0,  7.5,  8.0,  8.5,  9.0,  9.5,  10.0, 11.0, 12.0,
    13.0, 14.0, 15.0, 16.0, 17.0, 18.0, 19.0, 20.0, 25.0, 30.0, 0.0,
};

double getActualReverbTime(uint32_t type, uint32_t roomSize, uint32_t time) {
    if (time >= static_cast<uint32_t>(kReverbTimeCount)) {
        return 0.0;
    }
    // The room size at which the type's table times hold.
    const int64_t reference = type == 1 ? 19 : type == 2 ? 15 : 30;
    // Signed 64-bit, because an unsigned difference would wrap for a room larger than the
    // reference.
    const int64_t d = reference - static_cast<int64_t>(roomSize);
    // Type 0, room size 29, time 7 (1.0 s): d is 1, the factor 0.965, ms 965 and the result 0.965
    // s.
    const float factor = static_cast<float>(d > 0 ? std::pow(0.965, static_cast<double>(d))
                                                  : std::pow(1.035, static_cast<double>(-d)));
    const int64_t ms = static_cast<int64_t>(factor * ReverbTimeTable[time] * 1000 + 0.5);
    return ms * 0.001;
}

std::string float2RevTimeStr(double seconds) {
    if (seconds < 1) {
        return formatFixed(seconds, 3);
    }
    if (seconds < 10) {
        return formatFixed(seconds, 2);
    }
    return formatFixed(seconds, 1);
}

const char* prmTable::prmStringRevTime(uint32_t type, uint32_t roomSize, uint32_t time) {
    // One buffer per thread: the returned text holds until the same thread calls again.
    thread_local char buffer[32];
    const std::string text = float2RevTimeStr(getActualReverbTime(type, roomSize, time));
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

}  // namespace XJ
