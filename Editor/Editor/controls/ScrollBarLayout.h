// Where the parts of the image scroll bars lie, as pure functions of the
// bar's size, range, position and image sizes. Rectangles are in the bar's
// coordinates; a part that does not exist is a null rectangle.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStyle>

struct ScrollBarRects {
    QRect subLine;  // up or left button
    QRect addLine;  // down or right button
    QRect groove;
    QRect handle;
    QRect subPage;
    QRect addPage;
};

struct ScrollBarState {
    QSize size;
    int minimum = 0;
    int maximum = 0;
    int pageStep = 0;
    int value = 0;
};

namespace NS_ScrollBarLayout {

// Vertical bar. Button images hold two frames stacked (normal, pressed);
// either missing means no buttons. The handle is as long as the page's share
// of the groove, at least capsLength (top, grip and bottom images together).
// Nothing at all when the range is empty.
ScrollBarRects vertical(const ScrollBarState& state, const QSize& upImage, const QSize& downImage,
                        int capsLength);

// Horizontal bar with a handle of fixed width. A range of 0 keeps the handle
// at the left end.
ScrollBarRects horizontal(const ScrollBarState& state, const QSize& leftImage, const QSize& rightImage,
                          int handleWidth);

// The part under pos, tested in the order sub-line, add-line, sub page, add
// page; anything else counts as the handle.
QStyle::SubControl hitTest(const ScrollBarRects& rects, const QPoint& pos);

}  // namespace NS_ScrollBarLayout
