// Points, rectangles and colours of the editor model. Right and bottom are
// exclusive; y grows downwards.
#pragma once

#include <cstdint>

struct YPoint {
    long h;  // x
    long v;  // y
};

struct YRect {
    long left;
    long top;
    long right;
    long bottom;
};

// Only red, green and blue carry meaning; opacity is always a separate byte.
struct YColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t reserved;
};

inline bool operator==(const YPoint& a, const YPoint& b) { return a.h == b.h && a.v == b.v; }
inline bool operator!=(const YPoint& a, const YPoint& b) { return !(a == b); }
inline bool operator==(const YRect& a, const YRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const YRect& a, const YRect& b) { return !(a == b); }

// Moved by an offset.
inline YPoint QRP_Offset(YPoint p, const YPoint& by)
{
    p.h += by.h;
    p.v += by.v;
    return p;
}
inline YRect QRP_Offset(YRect r, const YPoint& by)
{
    r.left += by.h;
    r.right += by.h;
    r.top += by.v;
    r.bottom += by.v;
    return r;
}

// Left and top inclusive, right and bottom exclusive.
inline bool QRP_RectContains(const YRect& r, const YPoint& p)
{
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

// Colours compare by red, green and blue only.
inline bool QRP_SameColor(const YColor& a, const YColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Compile-time constants: set before any canvas or bitmap exists, whatever
// the order in which the module's files are initialised.
constexpr YColor kQRP_MagentaColor = {255, 0, 255, 0};
constexpr YColor kQRP_BlackColor = {0, 0, 0, 0};
constexpr YColor kQRP_WhiteColor = {255, 255, 255, 0};
constexpr YColor kQRP_GrayColor = {128, 128, 128, 0};
// The key colour of see-through pixels in bitmap artwork.
constexpr YColor kQRP_TransparentColor = kQRP_MagentaColor;
constexpr YRect kQRP_Rect0000 = {0, 0, 0, 0};
constexpr YPoint kQRP_Point00 = {0, 0};
