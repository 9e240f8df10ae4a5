/*
 * Shows one frame of an image strip according to the enabled and pressed state, and turns a left
 * press and release inside the button into signals. pressed_ carries the state between the mouse
 * handlers and draw(), and a click needs it still set on release.
 */
#include "PushButtonController.h"

#include "ImageStrip.h"

#include <QMouseEvent>
#include <QPainter>

PushButtonController::PushButtonController(QWidget* parent, const QPoint& pos, const QString& imagePath,
                                           bool fourFrames)
    : AbstractController(parent), image_(NS_ImageStrip::load(imagePath)), fourFrames_(fourFrames)
{
    setGeometry(QRect(pos, NS_ImageStrip::frameSize(image_, fourFrames ? 4 : 3)));
}

void PushButtonController::replaceImage(const QImage& image)
{
    // currentImage_ points at image_, so this assignment alone switches what draw() shows.
    image_ = image;
    update();
}

void PushButtonController::draw(QPainter* painter)
{
    int frame = 0;
    // A three-frame strip has no disabled picture, so a disabled button falls back to frame 0,
    // even while pressed_ is set.
    if (!isEnabled())
        frame = fourFrames_ ? 3 : 0;
    else if (pressed_)
        frame = 2;
    NS_ImageStrip::drawFrame(painter, *currentImage_, size(), frame);
    if (!caption.isEmpty()) {
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawText(rect(), Qt::AlignCenter, caption);
    }
}

void PushButtonController::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        pressed_ = true;
        update();
        emit pressed();
    }
}

void PushButtonController::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    // Leaving cancels the press; coming back does not arm it again.
    if (pressed_ && !rect().contains(event->pos())) {
        pressed_ = false;
        update();
    }
}

void PushButtonController::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && pressed_) {
        // Cleared before the signals, so slots that ask isPressed() get false.
        pressed_ = false;
        emit released();
        emit clicked();
        emit clicked(this);
        update();
    }
}
