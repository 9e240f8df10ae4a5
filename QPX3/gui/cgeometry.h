// Points and rectangles of the toolkit: 64-bit integer coordinates in a
// top-down space (x to the right, y downwards, origin at the frame's top-left).
#pragma once

#include <cstdint>

namespace QPXGUI {

typedef int64_t CCoord;

struct CPoint {
    CPoint() : h(0), v(0) {}
    CPoint(CCoord x, CCoord y) : h(x), v(y) {}
    bool operator==(const CPoint& other) const { return h == other.h && v == other.v; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }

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

struct CRect {
    CRect() = default;
    CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    CCoord width() const { return right - left; }
    CCoord height() const { return bottom - top; }
    bool operator==(const CRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const CRect& other) const { return !(*this == other); }

    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;
};

} // namespace QPXGUI
