/*
 * Feeds three images to a style of its own that lays out and paints the bar. The bar keeps copies
 * of the images; each setter stores one, passes it to the style and asks for a repaint.
 */
#include "ScrollBarController.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionSlider>

ScrollBarRects ScrollBarControllerStyle::layout(const QStyleOptionSlider& opt) const
{
    // The handle is as wide as its image, whatever the range or page step.
    return NS_ScrollBarLayout::horizontal(stateOf(opt), subLineImage_.size(), addLineImage_.size(), handle_.width());
}

void ScrollBarControllerStyle::drawHandle(QPainter* painter, const QRect& handle) const
{
    if (!handle_.isNull())
        painter->drawPixmap(handle.topLeft(), handle_);
}

ScrollBarController::ScrollBarController(QWidget* parent)
    : QScrollBar(parent), style_(new ScrollBarControllerStyle)
{
    // The style draws the handle and the buttons, not the groove: what lies
    // beside them is the parent's, drawn again under the bar.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // setStyle() does not take ownership, so the style is made a child of the bar and is deleted
    // with it.
    style_->setParent(this);
    setStyle(style_);
}

void ScrollBarController::setHandleImage(const QPixmap& image)
{
    handle_ = image;
    style_->setHandleImage(image);
    update();
}

void ScrollBarController::setScrollUpImage(const QPixmap& image)
{
    scrollUp_ = image;
    style_->setScrollUpImage(image);
    update();
}

void ScrollBarController::setScrollDownImage(const QPixmap& image)
{
    scrollDown_ = image;
    style_->setScrollDownImage(image);
    update();
}

bool ScrollBarController::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // The style gets the bar's copies again before the base class handles the polish event.
        style_->setHandleImage(handle_);
        style_->setScrollUpImage(scrollUp_);
        style_->setScrollDownImage(scrollDown_);
    }
    return QScrollBar::event(event);
}
