// The time axis's labels in the reverb graph's axis pictures: in the unit
// the zoom box shows for the range ("500ms", "3s", ...).
#pragma once

#include <cstdio>
#include <string>

// The label of `ms` on an axis whose range ends at `rangeMs`.
inline std::string GridLabel(double rangeMs, double ms)
{
    char label[32];
    if (rangeMs < 1000)
        std::snprintf(label, sizeof label, "%gms", ms);
    else
        std::snprintf(label, sizeof label, "%gs", ms / 1000);
    return label;
}
