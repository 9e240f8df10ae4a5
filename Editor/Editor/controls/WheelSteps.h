// Wheel deltas in whole steps of 120, the rest kept for the next event, so
// that a touch pad's small deltas add up instead of being lost.
#pragma once

namespace NS_WheelSteps {

// Adds `delta` to `remainder`; returns the whole steps (signed, truncated
// toward zero) and keeps what is left over in `remainder`.
inline int take(int& remainder, int delta)
{
    const int total = remainder + delta;
    remainder = total % 120;
    return total / 120;
}

}  // namespace NS_WheelSteps
