// The dial's value maps as pure functions. Angles are in degrees, 0 up and
// clockwise positive; `span` is the sweep from the start angle to the end
// angle (300 for -150..150).
#pragma once

#include <QPoint>
#include <QSize>

namespace NS_DialMath {

// Reduces an angle into [0, 360).
double degreeModulate(double degree);
// The sweep of a dial from its start and end angles.
double span(double start, double end);
// Angle of a value from the start angle.
double degreeFromValue(int value, int min, int max, double span);
// Value of an angle from the start angle, clamped to [0, span] first;
// min for an empty range.
int valueFromDegree(double degree, int min, int max, double span);
// Angle of a point of a dial of `size` from its start angle: the dead zone
// below the dial maps to -a..0 and span..span + a, a = (360 - span) / 2.
double degreeFromPosition(const QPoint& p, const QSize& size, double start, double span);
// Frame of a strip of `frames` frames that shows `value`; a disabled frame
// (-1 = none) is kept out of the value frames.
int frameIndex(int value, int min, int max, int frames, int disabledFrame);
// Value per pixel of linear dragging for a range max - min.
double linearSensitivity(int range);

}  // namespace NS_DialMath
