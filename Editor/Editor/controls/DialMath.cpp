/*
 * Pure conversions between parameter values, dial angles, mouse positions and film strip frames. A
 * drag can go from degreeFromPosition to valueFromDegree, with angles counted clockwise from the
 * start position.
 */
#include "DialMath.h"

#include <algorithm>
#include <cmath>

namespace NS_DialMath {

double degreeModulate(double degree)
{
    if (degree >= 0.0)
        return std::fmod(degree, 360.0);
    // -30 gives 330; -360 gives 360 here, which the next line turns into 0.
    const double m = 360.0 - std::fmod(-degree, 360.0);
    return m >= 360.0 ? 0.0 : m;
}

double span(double start, double end) { return degreeModulate(end - start); }

double degreeFromValue(int value, int min, int max, double span)
{
    if (max <= min)
        return 0.0;
    return degreeModulate(static_cast<double>(value - min) * span / (max - min));
}

int valueFromDegree(double degree, int min, int max, double span)
{
    const int range = max - min;
    if (range <= 0 || span <= 0.0)
        return min;
    const double d = std::clamp(degree, 0.0, span);
    // Equals d * range / span, rounded: range 100, span 270 and d = 135 give 50.
    return min + static_cast<int>((range + 1) * d / (span / range + span) + 0.5);
}

double degreeFromPosition(const QPoint& p, const QSize& size, double start, double span)
{
    const double angle =
        std::atan2(static_cast<double>(p.x() - size.width() / 2), static_cast<double>(size.height() / 2 - p.y())) *
        180.0 / M_PI;
    // Half the unused arc. With a span of 270 results run from -45 to below 315, so a point 10
    // degrees before the start gives -10 and clamps to the minimum instead of jumping to the
    // maximum.
    const double a = (360.0 - span) / 2.0;
    return degreeModulate(angle - start + a) - a;
}

int frameIndex(int value, int min, int max, int frames, int disabledFrame)
{
    const int d = disabledFrame >= 0 ? 1 : 0;
    const int n = frames - d;
    if (n < 1 || max <= min)
        return disabledFrame == 0 ? 1 : 0;
    const float perFrame = static_cast<float>(max - min) / static_cast<float>(n);
    // For 0 to 127 over 32 frames, 64 gives frame 16, and 127 is held at 31.
    int i = static_cast<int>(std::clamp(static_cast<float>(value - min) / perFrame, 0.0f, static_cast<float>(n - 1)));
    if (disabledFrame == 0)
        ++i;
    return i;
}

double linearSensitivity(int range)
{
    if (range <= 8)
        return 0.125;
    if (range <= 16)
        return 0.25;
    if (range <= 32)
        return 0.5;
    return 1.0;
}

}  // namespace NS_DialMath
