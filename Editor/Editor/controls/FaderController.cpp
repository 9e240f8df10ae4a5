/*
 * Turns mouse, key and wheel input into one parameter value and paints the knob where that value
 * lies. Input that changes the value ends in setValue(value, true), by way of moveSlider for
 * positions, addValue for steps and fineDrag for slow dragging. While memApi() gives null,
 * setValue moves the knob itself; otherwise the knob waits for notify, which takes the reported
 * value. Positions and values convert through NS_FaderMath over travel_, with valueInverter
 * mirroring the range in both directions. A press sets dragging_, which the moves need and the
 * release clears.
 */
#include "FaderController.h"

#include "FaderLink.h"
#include "FaderMath.h"
#include "ImageStrip.h"
#include "WheelSteps.h"
#include "ZQUtilities.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

FaderController::FaderController(QWidget* parent, const QRect& rect, const QString& backgroundImage,
                                 const QString& knobImage, bool)
    : AbstractController(parent),
      background_(NS_ImageStrip::load(backgroundImage)),
      knob_(NS_ImageStrip::load(knobImage))
{
    setGeometry(rect);
    init();
}

FaderController::FaderController(QWidget* parent, const QPoint& pos, const QString& backgroundImage,
                                 const QString& knobImage, bool)
    : AbstractController(parent),
      background_(NS_ImageStrip::load(backgroundImage)),
      knob_(NS_ImageStrip::load(knobImage))
{
    setGeometry(QRect(pos, background_.size()));
    init();
}

// Has to run after setGeometry, since the travel comes from the widget's height: a 200 pixel fader
// with a 30 pixel knob has positions 0..170. The travel is computed only here, so a later resize
// does not change it.
void FaderController::init()
{
    knobWidth_ = knob_.width();
    knobHeight_ = knob_.height();
    travel_ = height() - knobHeight_;
    setFocusPolicy(Qt::StrongFocus);
}

void FaderController::setFallbackRange(int min, int max)
{
    fallbackMin_ = min;
    fallbackMax_ = max;
}

int FaderController::rangeEnd(bool upper) const
{
    uint32_t min = 0;
    uint32_t max = 0;
    if (!getRange(&min, &max, nullptr))
        return upper ? fallbackMax_ : fallbackMin_;
    return static_cast<int>(upper ? max : min);
}

int FaderController::minimumRange() const { return rangeEnd(false); }

int FaderController::maximumRange() const { return rangeEnd(true); }

int FaderController::limitParam(int value) const
{
    return std::max(minimumRange(), std::min(value, maximumRange()));
}

// Applying it twice gives the value back, so the same call serves both conversions: in a range of
// 10..20, 12 becomes 18 and 18 becomes 12.
int FaderController::valueInverter(int value) const
{
    // Mirrors the range onto itself: max - v for the usual minimum of 0.
    return invert_ ? maximumRange() + minimumRange() - value : value;
}

int FaderController::valueFromPosition(int position) const
{
    return valueInverter(NS_FaderMath::valueFromPos(position, minimumRange(), maximumRange(), travel_));
}

int FaderController::positionFromValue(int value) const
{
    return NS_FaderMath::posFromValue(valueInverter(value), minimumRange(), maximumRange(), travel_);
}

void FaderController::updateKnob(int position)
{
    if (position == knobPos_)
        return;
    previousKnobPos_ = knobPos_;
    knobPos_ = position;
    update();
}

void FaderController::setValue(int value, bool user)
{
    if (user)
        NS_FaderLink::apply(*this);
    if (value == value_)
        return;
    // Stored before setVal and valueChanged, so a slot that reads getValue() sees the new value,
    // and one that sets the same value again returns at the test above.
    value_ = value;
    if (user)
        setVal(static_cast<uint32_t>(value));
    if (!memApi())
        updateKnob(positionFromValue(value));
    emit valueChanged(value);
}

// Neither writes back nor emits valueChanged. The knob is updated even when the value is the one
// already held, because setValue stores a bound fader's value but leaves its knob in place.
void FaderController::notify(ParamChangeEvent* event)
{
    value_ = static_cast<int>(event->value());
    updateKnob(positionFromValue(value_));
}

void FaderController::addValue(int delta) { setValue(limitParam(value_ + delta), true); }

void FaderController::moveSlider(int position)
{
    // std::clamp needs ordered bounds, and travel_ is negative when the knob is taller than the
    // fader.
    setValue(valueFromPosition(std::clamp(position, 0, std::max(0, travel_))), true);
}

QRect FaderController::knobRect() const { return QRect(0, knobPos_, knobWidth_, knobHeight_); }

void FaderController::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const bool offKnob = !knobRect().contains(event->pos());
    if (mouseMode_ == 0 && offKnob)
        return;
    const bool jump = (mouseMode_ == 1 && offKnob) || (mouseMode_ != 0 && mouseMode_ != 1);
    pressedOffKnob_ = offKnob;
    dragging_ = true;
    const Qt::KeyboardModifiers keys = NS_ZQUtilities::getKeyboardState();
    if (keys == Qt::ShiftModifier) {
        shiftPressPoint_ = event->pos();
        return;
    }
    if (keys == Qt::ControlModifier) {
        uint32_t def = 0;
        if (getDefaultValue(&def, nullptr))
            setValue(static_cast<int>(def), true);
        // Ends the drag at once, so that moving on with the button held does not overwrite the
        // default.
        dragging_ = false;
        return;
    }
    const int y = event->pos().y();
    pressY_ = y;
    if (jump && !fineActive_) {
        // Centres the knob on the pointer: with a 20 pixel knob, a press at y 50 asks for position
        // 40. The grab offset becomes 10 to match, so a move to y 53 asks for 43.
        moveSlider(y - knobHeight_ / 2);
        grabOffset_ = knobHeight_ / 2;
    } else if (jump) {
        fineValue_ = value_;
        grabOffset_ = y - knobPos_;
    } else {
        grabOffset_ = y - knobPos_;
    }
}

void FaderController::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled() || !dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    if (NS_ZQUtilities::getKeyboardState() == Qt::ShiftModifier)
        fineDrag(event->pos());
    else
        moveSlider(event->pos().y() - grabOffset_);
}

void FaderController::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton || !dragging_)
        return;
    shiftPressPoint_ = QPoint(-1, -1);
    dragging_ = false;
    fineActive_ = false;
}

// In a jumping mode the first press may bring the knob under the pointer, so the knob's rectangle
// alone cannot tell where the double click began; pressedOffKnob_ remembers it.
void FaderController::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    // The second click of a press beside the knob is one more press.
    if (pressedOffKnob_ || !knobRect().contains(event->pos()))
        mousePressEvent(event);
    else
        emit doubleClicked();
    pressedOffKnob_ = false;
}

void FaderController::fineDrag(const QPoint& pos)
{
    const int min = minimumRange();
    const int max = maximumRange();
    if (!fineActive_ || fineRestart_) {
        fineLastY_ = pos.y();
        fineActive_ = true;
        fineValue_ = fineStartValue_ = value_;
        fineRestart_ = false;
        fineAnchor_ = shiftPressPoint_ != QPoint(-1, -1) ? shiftPressPoint_ : pos;
    }
    if (travel_ == 0)
        return;
    // Value change per pixel. For 0..100 over a travel of 100, k is 0.5; starting at 60 with the
    // anchor at y 80, top is 80 - 40 / 0.5 = 0 and bottom is 60 / 0.5 + 80 = 200.
    const double k = static_cast<double>(max - min) / travel_ * 0.5;
    if (k <= 0.0)
        return;
    // Where the pointer reaches the ends at this speed.
    const int top = static_cast<int>(fineAnchor_.y() - (max - fineStartValue_) / k);
    const int bottom = static_cast<int>((fineStartValue_ - min) / k + fineAnchor_.y());
    const bool inside = fineValue_ > min && fineValue_ < max;
    if (!inside && !(fineValue_ >= max && pos.y() >= top) && !(fineValue_ <= min && pos.y() <= bottom)) {
        // Beyond an end: movement counts again from where the end was.
        fineLastY_ = fineValue_ >= max ? top : bottom;
        return;
    }
    const int dy = pos.y() - fineLastY_;
    // The fraction stays in fineValue_ between calls; with k = 0.5, moves of a single pixel would
    // otherwise be lost in the cast to int below.
    fineValue_ += (dy < 0 ? 1.0 : -1.0) * std::abs(dy) * k;
    fineValue_ = std::clamp(fineValue_, static_cast<double>(min), static_cast<double>(max));
    if (fineValue_ >= max)
        fineLastY_ = top;
    else if (fineValue_ <= min)
        fineLastY_ = bottom;
    else
        fineLastY_ = pos.y();
    setValue(static_cast<int>(fineValue_), true);
}

void FaderController::keyPressEvent(QKeyEvent* event)
{
    const int sign = invert_ ? 1 : -1;
    switch (event->key()) {
    case Qt::Key_Up:
        addValue(sign);
        break;
    case Qt::Key_Down:
        addValue(-sign);
        break;
    case Qt::Key_PageUp:
        addValue(10 * sign);
        break;
    case Qt::Key_PageDown:
        addValue(-10 * sign);
        break;
    default:
        AbstractController::keyPressEvent(event);
    }
}

void FaderController::keyReleaseEvent(QKeyEvent* event)
{
    // Shift (and the keys whose code shares its bits) ends fine dragging.
    if ((event->key() & Qt::Key_Shift) == Qt::Key_Shift) {
        fineActive_ = false;
        fineRestart_ = false;
    }
    AbstractController::keyReleaseEvent(event);
}

void FaderController::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    const int steps = NS_WheelSteps::take(wheelRemainder_, event->angleDelta().y());
    addValue(invert_ ? steps : -steps);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void FaderController::draw(QPainter* painter)
{
    if (!background_.isNull()) {
        // The background shows below the knob's top edge only.
        const int h = std::max(0, height() - knobPos_);
        // Source and target start at the same row, so the image stands still while the knob moves
        // over it: at height 200 with the knob at 150, rows 150 to 199 are painted.
        painter->drawImage(QPoint(0, knobPos_), background_, QRect(0, knobPos_, background_.width(), h));
    }
    if (!knob_.isNull())
        painter->drawImage(QPoint(0, knobPos_), knob_);
}
