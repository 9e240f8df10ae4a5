// The click rectangles of the item switches: each names the item that a click
// in it chooses. Rectangles are relative to the control's top-left corner
// and are tried in insertion order.
#pragma once

#include "framework/gui/YGeometry.h"

#include <cstddef>
#include <vector>

// ClickInfo is a record {long value; YRect rect;}.
template <class ClickInfo>
class YClickRectList {
public:
    // Value -1 stands for the next index.
    void Add(const YRect& rect, long value)
    {
        if (value == -1)
            value = long(mRects.size());
        mRects.push_back(ClickInfo{value, rect});
    }

    // Values 0 to count - 1, whatever the list already holds.
    void AddAll(const YRect* rects, long count)
    {
        if (!rects || count <= 0)
            return;
        mRects.reserve(mRects.size() + size_t(count));
        for (long i = 0; i < count; ++i)
            mRects.push_back(ClickInfo{i, rects[i]});
    }

    void Clear() { mRects.clear(); }

    // The value of the first rectangle holding the point (in the coordinates
    // of the control's rectangle), else -1.
    long ValueAt(const YPoint& point, const YRect& control) const
    {
        const YPoint local = QRP_Offset(point, YPoint{-control.left, -control.top});
        for (const ClickInfo& info : mRects) {
            if (QRP_RectContains(info.rect, local))
                return info.value;
        }
        return -1;
    }

private:
    std::vector<ClickInfo> mRects;
};
