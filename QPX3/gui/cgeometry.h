// Points, rectangles and colours of the toolkit: 64-bit integer coordinates in
// a top-down space (x to the right, y downwards, origin at the frame's
// top-left).
#pragma once

#include <algorithm>
#include <cstdint>

namespace QPXGUI {

// Signed, so positions left of or above the origin and negative offsets are valid.
typedef int64_t CCoord;

// Each coordinate has two names for the same storage, so the constructors, which set h and v, set
// x and y as well.
struct CPoint {
    CPoint() : h(0), v(0) {}
    CPoint(CCoord x, CCoord y) : h(x), v(y) {}
    bool operator==(const CPoint& other) const { return h == other.h && v == other.v; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
    // Moves the point itself and returns it, so calls can be chained; work on a copy where the
    // original is still needed.
    CPoint& offset(CCoord x, CCoord y)
    {
        h += x;
        v += y;
        return *this;
    }

    // h is x, v is y.
    union {
        CCoord h;
        CCoord x;
    };
    union {
        CCoord v;
        CCoord y;
    };
};

// Edges are stored as given and not sorted, so width and height can be negative. The default
// rectangle is all zeros and therefore empty.
struct CRect {
    CRect() = default;
    CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    CCoord width() const { return right - left; }
    CCoord height() const { return bottom - top; }
    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    bool operator==(const CRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const CRect& other) const { return !(*this == other); }

    // Half-open: right and bottom are outside.
    bool pointInside(const CPoint& p) const { return left <= p.h && p.h < right && top <= p.v && p.v < bottom; }
    // Reversed edges count as empty too, not just zero width or height.
    bool isEmpty() const { return !(left < right && top < bottom); }
    // Intersection in place; an empty result keeps zero width or height.
    CRect& bound(const CRect& r)
    {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::min(right, r.right);
        bottom = std::min(bottom, r.bottom);
        // Disjoint rectangles leave the edges crossed, so they are pulled together here. (0, 0,
        // 10, 10) bound to (20, 0, 30, 10) first gets left 20 and right 10, then ends as (20, 0,
        // 20, 10).
        if (bottom < top)
            bottom = top;
        if (right < left)
            right = left;
        return *this;
    }
    // Empty rectangles are not skipped: a default one united with (10, 10, 20, 20) gives (0, 0,
    // 20, 20), so start a running union from the first real rectangle.
    CRect& unite(const CRect& r)
    {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    CRect& offset(CCoord x, CCoord y)
    {
        left += x;
        right += x;
        top += y;
        bottom += y;
        return *this;
    }
    // Keeps width and height, because both edges of each axis shift by the same amount.
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    CPoint getSize() const { return CPoint(width(), height()); }
    // The top-left corner stays in place and the opposite corner follows.
    void setSize(const CPoint& p)
    {
        right = left + p.h;
        bottom = top + p.v;
    }
    CPoint getTopLeft() const { return CPoint(left, top); }
    CPoint getTopRight() const { return CPoint(right, top); }
    CPoint getBottomLeft() const { return CPoint(left, bottom); }
    CPoint getBottomRight() const { return CPoint(right, bottom); }
    // The corner setters move two edges and leave the other two, so they resize the rectangle; use
    // moveTo to shift it whole.
    void setTopLeft(const CPoint& p)
    {
        left = p.h;
        top = p.v;
    }
    void setTopRight(const CPoint& p)
    {
        right = p.h;
        top = p.v;
    }
    void setBottomLeft(const CPoint& p)
    {
        left = p.h;
        bottom = p.v;
    }
    void setBottomRight(const CPoint& p)
    {
        right = p.h;
        bottom = p.v;
    }
    // Closed comparison: true unless r lies entirely beside this one.
    bool touches(const CRect& r) const
    {
        // Shared edges count: (0, 0, 10, 10) touches (10, 0, 20, 10), although pointInside puts
        // the point (10, 0) in the second one only.
        return !(r.right < left || r.left > right || r.bottom < top || r.top > bottom);
    }

    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;
};

// Alpha runs from 0, transparent, to 255, opaque; a default colour is opaque black.
struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const CColor& o) const { return !(*this == o); }
};

inline CColor MakeCColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    CColor c;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
    return c;
}

extern const CColor kTransparentCColor;
extern const CColor kBlackCColor;
extern const CColor kWhiteCColor;
extern const CColor kGreyCColor;
extern const CColor kRedCColor;
extern const CColor kGreenCColor;
extern const CColor kBlueCColor;
extern const CColor kYellowCColor;
extern const CColor kMagentaCColor;
extern const CColor kCyanCColor;

// The strings are UTF-8, so one symbol takes several bytes: strlen gives 2 for the degree sign and
// 3 for the infinity sign.
extern const char* kDegreeSymbol;
extern const char* kInfiniteSymbol;
extern const char* kCopyrightSymbol;
extern const char* kTrademarkSymbol;
extern const char* kRegisteredSymbol;
extern const char* kMicroSymbol;
extern const char* kPerthousandSymbol;

// The direction from centre to p in 1/64 degree, counter-clockwise on screen,
// 0 to the right.
int64_t convertPoint2Angle(const CPoint& centre, const CPoint& p);

} // namespace QPXGUI
