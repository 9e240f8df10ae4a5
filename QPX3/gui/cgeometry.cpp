/*
 * Defines the shared colours and UTF-8 symbol strings, and turns a pair of points into an angle in
 * whole 1/64 degrees, where a full turn is 23040.
 */
#include "gui/cgeometry.h"

#include <cmath>

namespace QPXGUI {

const CColor kTransparentCColor = MakeCColor(255, 255, 255, 0);
const CColor kBlackCColor = MakeCColor(0, 0, 0, 255);
const CColor kWhiteCColor = MakeCColor(255, 255, 255, 255);
const CColor kGreyCColor = MakeCColor(127, 127, 127, 255);
const CColor kRedCColor = MakeCColor(255, 0, 0, 255);
const CColor kGreenCColor = MakeCColor(0, 255, 0, 255);
const CColor kBlueCColor = MakeCColor(0, 0, 255, 255);
const CColor kYellowCColor = MakeCColor(255, 255, 0, 255);
const CColor kMagentaCColor = MakeCColor(255, 0, 255, 255);
const CColor kCyanCColor = MakeCColor(0, 255, 255, 255);

const char* kDegreeSymbol = "\xC2\xB0";
const char* kInfiniteSymbol = "\xE2\x88\x9E";
const char* kCopyrightSymbol = "\xC2\xA9";
const char* kTrademarkSymbol = "\xE2\x84\xA2";
const char* kRegisteredSymbol = "\xC2\xAE";
const char* kMicroSymbol = "\xC2\xB5";
const char* kPerthousandSymbol = "\xE2\x80\xB0";

int64_t convertPoint2Angle(const CPoint& centre, const CPoint& p)
{
    // Equal coordinates are settled first, so the division below cannot be by zero. Coinciding
    // points give 17280, the same as straight down.
    if (p.h == centre.h)
        return p.v >= centre.v ? 17280 : 5760;
    if (p.v == centre.v)
        return p.h < centre.h ? 11520 : 0;
    // The factor is 64 * 180 / pi. atan covers half a turn, so the quadrant is added afterwards: a
    // point 10 left and 10 below gives 2879 + 11520 = 14399, about 225 degrees.
    const int64_t r =
        int64_t(std::atan(double(centre.v - p.v) / double(p.h - centre.h)) * 3666.9298);
    if (p.v < centre.v)
        return p.h < centre.h ? r + 11520 : r;
    return p.h < centre.h ? r + 11520 : r + 23040;
}

} // namespace QPXGUI
