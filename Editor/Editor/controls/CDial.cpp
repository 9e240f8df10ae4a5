/*
 * Shows a slider's value as a filmstrip frame and turns mouse, key and wheel input into setValue()
 * calls. Changes of value, range, size, enabled state or filmstrip lead to updateDial(), which
 * composes the frame into buffer_; a paint event only copies that buffer. In a drag, mousePress()
 * records the starting angle, offset or value for the mode, and each mouseMove() builds on what
 * the one before left in lastAngle_, lastPos_ and accumulator_.
 */
#include "CDial.h"

#include "DialMath.h"
#include "WheelSteps.h"
#include "ZQUtilities.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

CDialTip::CDialTip(QWidget* parent)
    : QLabel(parent)
{
    // Without auto fill the label would not paint its own Window colour.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 60));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAlignment(Qt::AlignCenter);
}

CDial::CDial(QWidget* parent)
    : QAbstractSlider(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &CDial::valueChange);
}

CDial::~CDial()
{
    // The tip is a child of the dial's parent, so it would outlive the dial. If the parent deleted
    // it first, the QPointer is already null.
    delete tip_;
    // The dial can go in the middle of a linear drag, with no release to come that would end the
    // pin.
    if (pin_.active())
        pin_.finish();
}

void CDial::setFilmstrip(const QPixmap& strip)
{
    strip_ = strip;
    updateDial();
}

void CDial::setFrameCount(int frames)
{
    // At least 1, because repaintScreenPrimitive() divides the strip's height by it.
    frames_ = std::max(1, frames);
    updateDial();
}

void CDial::setColumnCount(int columns)
{
    columns_ = std::max(1, columns);
    // Keeps the chosen column inside the strip: column 3 becomes 1 when the count drops to 2.
    column_ = std::min(column_, columns_ - 1);
    updateDial();
}

void CDial::setDisabledFrame(int frame)
{
    disabledFrame_ = frame;
    updateDial();
}

void CDial::setAngles(double start, double end)
{
    start_ = start;
    end_ = end;
}

void CDial::setCurrentImage(int column)
{
    if (column < 0 || column >= columns_)
        return;
    column_ = column;
    updateDial();
}

void CDial::valueChange(int) { updateDial(); }

void CDial::updateDial()
{
    updateErasePixmap(nullptr);
    update();
}

void CDial::sliderChange(SliderChange change)
{
    QAbstractSlider::sliderChange(change);
    // A new range moves the frame even when the value stays.
    if (change == SliderRangeChange)
        updateDial();
}

void CDial::changeEvent(QEvent* event)
{
    QAbstractSlider::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateDial();
}

void CDial::resizeEvent(QResizeEvent* event)
{
    QAbstractSlider::resizeEvent(event);
    updateDial();
}

void CDial::updateErasePixmap(QPixmap* pixmap)
{
    if (pixmap) {
        buffer_ = pixmap->copy();
        return;
    }
    // A null pixmap cannot be painted on, so a dial without a size still gets a buffer of 1 by 1.
    QPixmap next(size().expandedTo(QSize(1, 1)));
    next.fill(Qt::transparent);
    QPainter painter(&next);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    repaintScreenPrimitive(painter);
    painter.end();
    buffer_ = next;
}

void CDial::repaintScreenPrimitive(QPainter& painter)
{
    // An index outside the strip draws nothing and leaves the buffer transparent.
    const int index = !isEnabled() && disabledFrame_ >= 0 ? disabledFrame_ : currentIndex();
    if (strip_.isNull() || index < 0 || index >= frames_)
        return;
    // A strip of 80 by 2000 with 2 columns and 50 frames has cells of 40 by 40; column 1, index 10
    // is cut out at (40, 400).
    const int w = strip_.width() / columns_;
    const int h = strip_.height() / frames_;
    painter.drawPixmap(QPoint(0, 0), strip_, QRect(column_ * w, index * h, w, h));
}

int CDial::currentIndex() const
{
    return NS_DialMath::frameIndex(value(), minimum(), maximum(), frames_, disabledFrame_);
}

double CDial::degreeModulate(double degree) { return NS_DialMath::degreeModulate(degree); }

double CDial::span() const { return NS_DialMath::span(start_, end_); }

double CDial::degreeFromValue(int v) const { return NS_DialMath::degreeFromValue(v, minimum(), maximum(), span()); }

int CDial::valueFromDegree(double degree) const
{
    return NS_DialMath::valueFromDegree(degree, minimum(), maximum(), span());
}

double CDial::degreeFromPosition(const QPoint& p) const
{
    return NS_DialMath::degreeFromPosition(p, size(), start_, span());
}

void CDial::setNumberToolTip(bool on)
{
    if (!on) {
        // The QPointer clears itself here, so numberToolTip() turns false and a later call can
        // make a new tip.
        delete tip_;
        return;
    }
    if (tip_ || !parentWidget())
        return;
    tip_ = new CDialTip(parentWidget());
    // The dial's geometry is in its parent's coordinates, which are the tip's as well since both
    // have the same parent.
    tip_->setGeometry(QRect(QPoint(geometry().left(), geometry().bottom()), QSize(0, 0)));
    tip_->hide();
}

void CDial::enterEvent(QEvent* event)
{
    if (tip_) {
        tip_->setText(QString::number(value()));
        tip_->show();
        tip_->raise();
    }
    QAbstractSlider::enterEvent(event);
}

void CDial::leaveEvent(QEvent* event)
{
    if (tip_)
        tip_->hide();
    QAbstractSlider::leaveEvent(event);
}

bool CDial::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        polish();
        return true;
    }
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, buffer_);
    }
    return QAbstractSlider::event(event);
}

bool CDial::shiftAlone() { return NS_ZQUtilities::getKeyboardState() == Qt::ShiftModifier; }

void CDial::highPrecisionUpdate(bool on)
{
    if (on == fineOn_)
        return;
    // Fine turning starts from the current value's angle, so pressing Shift during a drag makes no
    // jump. Linear mode needs no angle; it only scales its sensitivity.
    if (on && pressed_ && mouseMode_ != kLinear)
        fineAngle_ = degreeFromValue(value());
    firstMoveAfterFine_ = true;
    fineOn_ = on;
}

void CDial::mousePressEvent(QMouseEvent* event)
{
    if (NS_ZQUtilities::getKeyboardState() == Qt::ControlModifier) {
        emit resetToDefault();
        return;
    }
    // Comes before mousePress(), which chooses its starting state by fineOn_.
    highPrecisionUpdate(shiftAlone());
    if (event->button() == Qt::LeftButton) {
        mousePress(event->pos());
        pressed_ = true;
    }
    firstMoveAfterFine_ = false;
}

void CDial::mouseMoveEvent(QMouseEvent* event)
{
    // A Control click returns before pressed_ is set, so dragging on after a reset does not turn
    // the dial.
    if (!(event->buttons() & Qt::LeftButton) || !pressed_)
        return;
    highPrecisionUpdate(shiftAlone());
    mouseMove(event->pos());
    firstMoveAfterFine_ = false;
}

void CDial::mouseReleaseEvent(QMouseEvent* event)
{
    highPrecisionUpdate(shiftAlone());
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
        mouseRelease();
    }
}

void CDial::mousePress(const QPoint& p)
{
    const double a = degreeFromPosition(p);
    if (fineOn_) {
        if (mouseMode_ == kLinear)
            linearStart_ = value();
        else
            fineAngle_ = degreeFromValue(value());
    } else if (mouseMode_ == kCircularRelative) {
        // Keeps the value still when grabbed: pointer at 100 and value at 80 degrees give 20, and
        // a move to 110 then sets the value for 90 degrees.
        grabOffset_ = a - degreeFromValue(value());
    } else if (mouseMode_ == kLinear) {
        linearStart_ = value();
    } else {
        setValue(valueFromDegree(a));
    }
    lastAngle_ = a;
    lastPos_ = p;
    accumulator_ = 0.0;
    if (mouseMode_ == kLinear) {
        pin_.start(mapToGlobal(p));
        NS_ZQUtilities::inputSeam().setPointerPos(mapToGlobal(centre()));
        // The pointer has just been moved to the centre; measured from p, the first move would
        // count that jump as dragging.
        lastPos_ = centre();
    }
}

void CDial::mouseMove(const QPoint& p)
{
    const double a = degreeFromPosition(p);
    // The shortest signed turn since the last move: from 350 to 10 degrees the sum is -160, which
    // wraps to 200 and gives a step of 20 instead of -340.
    const double step = degreeModulate(a - lastAngle_ + 180.0) - 180.0;
    // Runs on past a full turn, 350 plus 20 giving 370, so the angle does not fall back to 10
    // where the circle closes.
    double unwrapped = lastAngle_ + step;
    // At a factor of 0.25 a turn of 20 degrees counts as 5. The clamp lets a turn back from either
    // end take effect at once.
    if (fineOn_)
        fineAngle_ = std::clamp(fineAngle_ + step * fine_, 0.0, span());
    if (mouseMode_ == kLinear) {
        const int lo = minimum();
        const int hi = maximum();
        double sensitivity = NS_DialMath::linearSensitivity(hi - lo);
        if (fineOn_)
            sensitivity *= fine_;
        // Right and up count as positive; y grows downwards, hence the swapped order. Fractions
        // are kept here, so slow moves worth less than one value still add up.
        accumulator_ += ((p.x() - lastPos_.x()) + (lastPos_.y() - p.y())) * sensitivity;
        const double m = valueStep_ != 0 ? valueStep_ : 1;
        // Holds the sum to what the range allows, so reversing at an end responds at once. For a
        // range of 0 to 100, a start of 30 and a step of 2 the limits are -15 and 35; a negative
        // step swaps them, hence min and max.
        accumulator_ = std::clamp(accumulator_, std::min((lo - linearStart_) / m, (hi - linearStart_) / m),
                                  std::max((lo - linearStart_) / m, (hi - linearStart_) / m));
        setValue(static_cast<int>(m * accumulator_) + linearStart_);
    } else if (fineOn_) {
        setValue(valueFromDegree(fineAngle_));
    } else if (mouseMode_ == kCircularRelative) {
        // While fine adjustment was on, value and pointer turned by different amounts. Grabbing
        // again from the present value avoids a jump when it ends.
        if (firstMoveAfterFine_) {
            unwrapped = a;
            grabOffset_ = a - degreeFromValue(value());
        }
        setValue(valueFromDegree(unwrapped - grabOffset_));
    } else {
        setValue(valueFromDegree(unwrapped));
    }
    lastAngle_ = unwrapped;
    if (mouseMode_ == kLinear) {
        // The next difference is measured from the centre again, so lastPos_ must follow the
        // pointer there.
        pin_.pin(mapToGlobal(p), mapToGlobal(centre()));
        lastPos_ = centre();
    } else {
        lastPos_ = p;
    }
}

void CDial::mouseRelease() { pin_.finish(); }

void CDial::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // setValue() bounds the result to the range, so a step past either end stops at the end.
        setValue(value() - singleStep());
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        setValue(value() + singleStep());
        break;
    case Qt::Key_PageUp:
        setValue(value() + pageStep());
        break;
    case Qt::Key_PageDown:
        setValue(value() - pageStep());
        break;
    case Qt::Key_Shift:
        // Takes effect at the key press, without waiting for the next mouse move.
        highPrecisionUpdate(true);
        break;
    default:
        QAbstractSlider::keyPressEvent(event);
    }
}

void CDial::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        highPrecisionUpdate(false);
    else
        QAbstractSlider::keyReleaseEvent(event);
}

void CDial::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled()) {
        // An ignored wheel event goes on to the parent, which may scroll with it.
        event->ignore();
        return;
    }
    setValue(value() + NS_WheelSteps::take(wheelRemainder_, event->angleDelta().y()));
    setFocus(Qt::MouseFocusReason);
    // Accepted even when the value is already at an end, so the parent does not start to scroll
    // there.
    event->accept();
}
