/*
 * Computes the rectangles of a scroll bar's buttons, groove, handle and page areas, and finds the
 * part under a point. Both layouts place the buttons first, give the groove what is left between
 * them, and position the handle with handleOffset(); the page areas are then the groove on either
 * side of the handle.
 */
#include "ScrollBarLayout.h"

#include <algorithm>

namespace {

// Offset of the handle in a groove of `free` spare pixels, integer arithmetic.
int handleOffset(int free, const ScrollBarState& s)
{
    // 64-bit, because maximum - minimum can exceed an int.
    const qint64 range = static_cast<qint64>(s.maximum) - s.minimum;
    // A handle as long as the groove or longer has no spare pixels and stays at the start.
    if (range <= 0 || free <= 0)
        return 0;
    const qint64 v = std::clamp<qint64>(static_cast<qint64>(s.value) - s.minimum, 0, range);
    // Multiplied before dividing to keep the precision: 80 spare pixels, range 200 and value 50
    // above the minimum give 20.
    return static_cast<int>(free * v / range);
}

}  // namespace

ScrollBarRects NS_ScrollBarLayout::vertical(const ScrollBarState& s, const QSize& upImage, const QSize& downImage,
                                            int capsLength)
{
    ScrollBarRects r;
    const qint64 range = static_cast<qint64>(s.maximum) - s.minimum;
    // The second test keeps a negative page step from making the divisor below zero or negative.
    if (range <= 0 || range + s.pageStep <= 0)
        return r;
    const int w = s.size.width();
    const int h = s.size.height();
    if (upImage.isEmpty() || downImage.isEmpty()) {
        r.groove = QRect(0, 0, w, h);
    } else {
        r.subLine = QRect(0, 0, w, upImage.height() / 2);
        r.addLine = QRect(0, h - downImage.height() / 2, w, downImage.height() / 2);
        // When the buttons touch or overlap, the groove stays null and just the buttons are
        // returned.
        if (r.addLine.top() > r.subLine.bottom() + 1)
            r.groove = QRect(QPoint(0, r.subLine.bottom() + 1), QPoint(w - 1, r.addLine.top() - 1));
    }
    if (r.groove.isNull())
        return r;
    const int grooveLength = r.groove.height();
    // A groove of 100 with page step 50 and range 150 gives 100 * 50 / 200 = 25, which a
    // capsLength of 30 raises to 30.
    const int length = std::max(static_cast<int>(grooveLength * static_cast<qint64>(s.pageStep) / (range + s.pageStep)),
                                capsLength);
    // Above the groove a null sub-line rectangle ends at -1.
    const int top = r.subLine.bottom() + handleOffset(grooveLength - length, s) + 1;
    r.handle = QRect(0, top, w, length);
    // With the handle at the top this is an empty rectangle, which hitTest() cannot hit.
    r.subPage = QRect(QPoint(0, r.groove.top()), QPoint(w - 1, r.handle.top() - 1));
    r.addPage = QRect(QPoint(0, r.handle.bottom() + 1), QPoint(w - 1, r.groove.bottom()));
    return r;
}

ScrollBarRects NS_ScrollBarLayout::horizontal(const ScrollBarState& s, const QSize& leftImage,
                                              const QSize& rightImage, int handleWidth)
{
    ScrollBarRects r;
    // Unlike in the vertical layout, a range of 0 goes on, since the fixed-width handle needs no
    // division by the range.
    if (static_cast<qint64>(s.maximum) < s.minimum)
        return r;
    const int w = s.size.width();
    const int h = s.size.height();
    if (!leftImage.isEmpty())
        r.subLine = QRect(0, 0, leftImage.width(), leftImage.height() / 2);
    if (!rightImage.isEmpty())
        r.addLine = QRect(w - rightImage.width(), 0, rightImage.width(), rightImage.height() / 2);
    const int left = r.subLine.isNull() ? 0 : r.subLine.right() + 1;
    const int right = r.addLine.isNull() ? w - 1 : r.addLine.left() - 1;
    if (right < left || h <= 0)
        return r;
    r.groove = QRect(QPoint(left, 0), QPoint(right, h - 1));
    // With width 200, two 16-pixel buttons and a 40-pixel handle, the groove is 16..183 with 128
    // spare; halfway through the range the handle starts at 16 + 64 = 80.
    const int x = r.groove.left() + handleOffset(r.groove.width() - handleWidth, s);
    r.handle = QRect(x, 0, handleWidth, h);
    r.subPage = QRect(QPoint(r.groove.left(), 0), QPoint(r.handle.left() - 1, h - 1));
    r.addPage = QRect(QPoint(r.handle.right() + 1, 0), QPoint(r.groove.right(), h - 1));
    return r;
}

QStyle::SubControl NS_ScrollBarLayout::hitTest(const ScrollBarRects& r, const QPoint& pos)
{
    if (r.subLine.contains(pos))
        return QStyle::SC_ScrollBarSubLine;
    if (r.addLine.contains(pos))
        return QStyle::SC_ScrollBarAddLine;
    if (r.subPage.contains(pos))
        return QStyle::SC_ScrollBarSubPage;
    if (r.addPage.contains(pos))
        return QStyle::SC_ScrollBarAddPage;
    return QStyle::SC_ScrollBarSlider;
}
