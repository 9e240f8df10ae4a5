// Keeps a popup window on the screen that holds its top-left corner.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace NS_PopupPlacement {

// The move that brings `r` into `available`: an overhang on the right (or
// else the left) edge, and on the bottom (or else the top) edge, is taken
// back; a rectangle larger than the area keeps its left and top edges on
// the area. (0, 0) when it already lies inside.
QPoint shiftIntoArea(const QRect& r, const QRect& available);

// [main thread] Moves the window `w` by shiftIntoArea against the available
// geometry of the screen at its top-left corner.
void keepOnScreen(QWidget* w);

}  // namespace NS_PopupPlacement
