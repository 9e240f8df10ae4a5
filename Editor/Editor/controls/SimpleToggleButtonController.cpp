/*
 * Flips and sends the state when the left button goes down, instead of on release. The base's
 * press handler is not called from here, so its held flag stays false and its move handler returns
 * at once.
 */
#include "SimpleToggleButtonController.h"

#include "ImageStrip.h"

#include <QMouseEvent>

SimpleToggleButtonController::SimpleToggleButtonController(QWidget* parent, const QPoint& pos,
                                                           const QString& imagePath, bool fourFrames)
    : ToggleButtonController(parent, pos, imagePath, fourFrames)
{
}

void SimpleToggleButtonController::draw(QPainter* painter)
{
    // The second column begins one button width into the strip.
    const int column = !isEnabled() && image().width() > width() ? width() : 0;
    NS_ImageStrip::drawFrame(painter, image(), size(), isOn() ? 1 : 0, column);
}

void SimpleToggleButtonController::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled() || !rect().contains(event->pos()))
        return;
    setOn(!isOn());
    setValue(isOn());
}

void SimpleToggleButtonController::mouseReleaseEvent(QMouseEvent*) {}
