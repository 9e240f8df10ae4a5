/*
 * Draws the selected entry's text as the whole control and opens the popup list on a left press,
 * leaving the list, value writing and drawing helpers to SelectorController.
 */
#include "PopupMenuBoxController2.h"

#include <QMouseEvent>
#include <QPainter>

PopupMenuBoxController2::PopupMenuBoxController2(QWidget* parent, const QRect& rect, int itemHeight, int itemSpacing,
                                                 bool flag)
    : SelectorController(parent, rect), flag_(flag)
{
    this->itemHeight = itemHeight;
    this->itemSpacing = itemSpacing;
    setTextMargin(0, 1, 0, 0);
}

void PopupMenuBoxController2::setTextMargin(int left, int top, int right, int bottom)
{
    // right and bottom are added to the far edges, so negative values shrink the text area: at
    // width 100, a right of -4 ends it at x 95.
    textRect = QRect(QPoint(left, top), QPoint(width() - 1 + right, height() - 1 + bottom));
}

void PopupMenuBoxController2::singleItemMenuIsOpened(bool open) { singleItemMenu_ = open; }

bool PopupMenuBoxController2::popupAllowed() const
{
    return SelectorController::popupAllowed() && (singleItemMenu_ || count() != 1);
}

void PopupMenuBoxController2::draw(QPainter* painter)
{
    const ItemData* entry = item(current_);
    drawFace(painter, entry ? entry->text : QString(), entry && entry->italic);
}

void PopupMenuBoxController2::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->pos()))
        pressOpen();
}

void PopupMenuBoxController2::mouseReleaseEvent(QMouseEvent* event)
{
    // Called for a release of any button at any place, so the open state set by the press does not
    // stick when the pointer has left.
    releaseOpen(rect().contains(event->pos()));
}
