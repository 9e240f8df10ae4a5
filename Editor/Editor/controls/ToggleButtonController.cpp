/*
 * Draws the button, follows the pointer while it is held and flips on release. Press sets the held
 * flag, moves track whether the pointer is inside, and release acts on both. A click writes the
 * new state through setValue, while a memory change comes in through notify and setOn and is not
 * written back.
 */
#include "ToggleButtonController.h"

#include "ButtonGroup.h"
#include "ImageStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

ToggleButtonController::ToggleButtonController(QWidget* parent, const QPoint& pos, const QString& imagePath,
                                               bool fourFrames)
    : AbstractController(parent), image_(NS_ImageStrip::load(imagePath)), fourFrames_(fourFrames)
{
    setGeometry(QRect(pos, NS_ImageStrip::frameSize(image_, fourFrames ? 4 : 3)));
}

void ToggleButtonController::setOn(bool on)
{
    if (on != on_) {
        on_ = on;
        emit toggled(on_);
    }
    update();
}

void ToggleButtonController::setValue(uint32_t v)
{
    // Inverted, on is written as 0, and notify reads 0 back as on.
    if (invert_)
        v = v == 0 ? 1 : 0;
    setVal(v);
}

void ToggleButtonController::notify(ParamChangeEvent* event)
{
    const bool on = invert_ ? event->value() == 0 : event->value() != 0;
    // setOn would emit toggled(), which listeners could not tell from a click.
    blockSignals(true);
    setOn(on);
    blockSignals(false);
}

void ToggleButtonController::draw(QPainter* painter)
{
    int frame = on_ ? 1 : 0;
    // With three frames a disabled button shows the off frame even when it is on.
    if (!isEnabled())
        frame = fourFrames_ ? 3 : 0;
    else if (held_ && inside_)
        frame = 2;
    NS_ImageStrip::drawFrame(painter, *currentImage_, size(), frame);
    if (!caption.isEmpty()) {
        painter->setFont(font());
        painter->setPen(on_ ? Qt::white : Qt::gray);
        painter->drawText(rect(), Qt::AlignCenter, caption);
    }
}

void ToggleButtonController::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    inside_ = true;
    held_ = true;
    update();
    emit pressed();
}

void ToggleButtonController::mouseMoveEvent(QMouseEvent* event)
{
    if (!held_)
        return;
    emit mouseDrag();
    const bool in = rect().contains(event->pos());
    if (in && !inside_) {
        inside_ = true;
        emit entered();
    } else if (!in && inside_) {
        inside_ = false;
        emit leaved();
    }
    update();
}

void ToggleButtonController::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !held_)
        return;
    if (inside_) {
        if (on_ && group_ && group_->keepsOn(this)) {
            // The current button of a group stays on: writing 0 here would
            // leave the device off while the screen shows it on.
            update();
        } else {
            on_ = !on_;
            update();
            // The write comes before toggled(), so listeners run after it.
            setValue(on_);
            emit toggled(on_);
        }
        emit clicked();
    }
    // Let go outside, the button sends released() without a flip or clicked().
    if (held_) {
        held_ = false;
        update();
        emit released();
    }
}
