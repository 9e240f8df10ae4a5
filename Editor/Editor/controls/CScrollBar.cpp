/*
 * Painting goes through the bar's own style object, not through a paint method of the widget. The
 * bar keeps copies of its pixmaps and passes them to the style in setImages, and again in event
 * when Qt polishes the widget. The style works from those copies: layout takes the geometry from
 * the image sizes, and drawHandle paints into the rectangle it is given.
 */
#include "CScrollBar.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionSlider>

void CScrollBarStyle::setImages(const QPixmap& up, const QPixmap& down, const QPixmap& handleTop,
                                const QPixmap& handleBottom, const QPixmap& handleGrip, const QPixmap& handleBody)
{
    subLineImage_ = up;
    addLineImage_ = down;
    top_ = handleTop;
    bottom_ = handleBottom;
    grip_ = handleGrip;
    body_ = handleBody;
}

ScrollBarRects CScrollBarStyle::layout(const QStyleOptionSlider& opt) const
{
    // The last argument is the height at which top, grip and bottom fit with no body between them;
    // a null pixmap adds 0.
    return NS_ScrollBarLayout::vertical(stateOf(opt), subLineImage_.size(), addLineImage_.size(),
                                        top_.height() + grip_.height() + bottom_.height());
}

void CScrollBarStyle::drawHandle(QPainter* painter, const QRect& handle) const
{
    const int x = handle.left();
    const int w = handle.width();
    const int bodyTop = handle.top() + top_.height();
    const int bodyLength = handle.height() - top_.height() - bottom_.height();
    if (!top_.isNull())
        painter->drawPixmap(x, handle.top(), top_);
    if (!bottom_.isNull())
        painter->drawPixmap(x, handle.bottom() - bottom_.height() + 1, bottom_);
    const bool body = !body_.isNull() && bodyLength >= 1;
    if (grip_.isNull()) {
        if (body)
            painter->drawPixmap(QRect(x, bodyTop, w, bodyLength), body_);
        return;
    }
    // Centres the grip in the body. With a body length of 40 and a grip of 10 it starts 15 below
    // bodyTop; with a body length of 6 it starts 2 above, and both checks below then skip the body
    // pieces.
    const int gripTop = bodyTop + (bodyLength - grip_.height()) / 2;
    if (body) {
        if (gripTop > bodyTop)
            painter->drawPixmap(QRect(x, bodyTop, w, gripTop - bodyTop), body_);
        const int belowTop = gripTop + grip_.height();
        const int bodyEnd = bodyTop + bodyLength;
        if (bodyEnd > belowTop)
            painter->drawPixmap(QRect(x, belowTop, w, bodyEnd - belowTop), body_);
    }
    painter->drawPixmap(x, gripTop, grip_);
}

CScrollBar::CScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), style_(new CScrollBarStyle)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A child of the bar, so that it outlives the widget's own teardown.
    style_->setParent(this);
    // setStyle does not take ownership, so the parent set above is what deletes the style.
    setStyle(style_);
}

void CScrollBar::setImages(const QPixmap& up, const QPixmap& down, const QPixmap& handleTop,
                           const QPixmap& handleBottom, const QPixmap& handleGrip, const QPixmap& handleBody)
{
    images_[0] = up;
    images_[1] = down;
    images_[2] = handleTop;
    images_[3] = handleBottom;
    images_[4] = handleGrip;
    images_[5] = handleBody;
    style_->setImages(up, down, handleTop, handleBottom, handleGrip, handleBody);
    update();
}

void CScrollBar::loadImages(const QString& up, const QString& down, const QString& handleTop,
                            const QString& handleBottom, const QString& handleGrip, const QString& handleBody)
{
    // A path that cannot be loaded gives a null pixmap, and drawHandle leaves that part out.
    setImages(QPixmap(up), QPixmap(down), QPixmap(handleTop), QPixmap(handleBottom), QPixmap(handleGrip),
              QPixmap(handleBody));
}

bool CScrollBar::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        style_->setImages(images_[0], images_[1], images_[2], images_[3], images_[4], images_[5]);
    return QScrollBar::event(event);
}
