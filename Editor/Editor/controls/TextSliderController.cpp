/*
 * Turns drags, arrow and page keys, wheel steps and typed text into changes of one parameter's
 * value. Each of them ends in setValue, which stores the value, applies the fader-link rule,
 * writes it and emits valueChanged. The drag limits its offset and addValue its sum, because
 * setValue itself checks no range. In the other direction notify takes over value and text without
 * writing, and draw paints whatever text was stored last.
 */
#include "TextSliderController.h"

#include "COleUtility.h"
#include "CustomLineEdit.h"
#include "FaderLink.h"
#include "InPlaceEditor.h"
#include "WheelSteps.h"
#include "ZQUtilities.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

TextSliderController::TextSliderController(QWidget* parent, const QRect& rect)
    : AbstractController(parent)
{
    setGeometry(rect);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

TextSliderController::~TextSliderController()
{
    // A control destroyed in mid-drag gets no release event, so the pin is ended here.
    if (pin_.active())
        pin_.finish();
}

void TextSliderController::setFallbackRange(int min, int max)
{
    fallbackMin_ = min;
    fallbackMax_ = max;
}

int TextSliderController::rangeEnd(bool upper) const
{
    if (!memApi())
        return upper ? fallbackMax_ : fallbackMin_;
    uint32_t min = 0;
    uint32_t max = 0;
    if (!getRange(&min, &max, nullptr))
        return 0;
    // The memory gives its limits as unsigned words; the cast restores negative ones, so
    // 4294967280 becomes -16.
    return static_cast<int>(upper ? max : min);
}

int TextSliderController::minimumRange() const { return rangeEnd(false); }

int TextSliderController::maximumRange() const { return rangeEnd(true); }

int TextSliderController::limitParam(int value) const
{
    // With an unreadable range both ends are 0 and so is the result. If the ends are reversed the
    // lower one wins: 5 in 10..0 gives 10.
    return std::max(minimumRange(), std::min(value, maximumRange()));
}

void TextSliderController::setValue(int value)
{
    // Repeating the current value neither writes nor emits.
    if (value == value_)
        return;
    value_ = value;
    NS_FaderLink::apply(*this);
    setVal(static_cast<uint32_t>(value));
    emit valueChanged(value);
    // Without a memory nothing reports the text back, so the plain number is shown.
    if (!memApi()) {
        const QString text = QString("%1").arg(value);
        if (text != shownText_) {
            shownText_ = text;
            update();
        }
    }
}

void TextSliderController::addValue(int delta) { setValue(limitParam(value_ + delta)); }

void TextSliderController::notify(ParamChangeEvent* event)
{
    value_ = static_cast<int>(event->value());
    if (event->text() != shownText_) {
        shownText_ = event->text();
        update();
    }
}

void TextSliderController::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    // Compared for equality: Control together with another modifier starts a drag instead.
    if (NS_ZQUtilities::getKeyboardState() == Qt::ControlModifier) {
        uint32_t def = 0;
        if (getDefaultValue(&def, nullptr))
            setValue(static_cast<int>(def));
        return;
    }
    dragging_ = true;
    dragStart_ = value_;
    dragDelta_ = 0.0;
    pin_.start(event->globalPos());
    lastPos_ = event->pos();
}

void TextSliderController::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const double rate = NS_ZQUtilities::getKeyboardState() == Qt::ShiftModifier ? 0.25 : 1.0;
    // Screen y grows downward, hence last minus current. Fractions are kept between moves: with
    // Shift four pixels up add 1.0.
    dragDelta_ += (lastPos_.y() - event->pos().y()) * rate;
    // Limiting the offset itself means that pulling past an end stores no extra distance, and
    // turning back acts at once. From 120 in 0..127 it stays within -120..7. The inner max keeps
    // clamp's bounds in order, which it requires.
    dragDelta_ = std::clamp(dragDelta_, static_cast<double>(minimumRange() - dragStart_),
                            static_cast<double>(std::max(minimumRange(), maximumRange()) - dragStart_));
    setValue(dragStart_ + static_cast<int>(dragDelta_));
    // The pointer is held at the press point, so the next move is measured from there.
    pin_.pin(event->globalPos(), pin_.pressPoint());
    lastPos_ = mapFromGlobal(pin_.pressPoint());
}

void TextSliderController::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    pin_.finish();
}

void TextSliderController::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton || !rect().contains(event->pos()) || edit_)
        return;
    NS_InPlaceEditor::Look look;
    look.rect = rect();
    look.text = shownText_;
    look.focus = Qt::StrongFocus;
    look.alignment = Qt::AlignCenter;
    look.maxLength = maxLength;
    look.background = backgroundColor;
    look.foreground = textColor;
    edit_ = NS_InPlaceEditor::open(this, look);
    connect(edit_, &QLineEdit::editingFinished, this, &TextSliderController::slotEditingFinished);
}

void TextSliderController::slotEditingFinished()
{
    NS_InPlaceEditor::finish(this, edit_, [this] { changeText(); });
}

void TextSliderController::changeText()
{
    const QString entered = edit_ ? edit_->text() : QString();
    if (!entered.isEmpty()) {
        if (IZQMemAPI* api = memApi()) {
            uint16_t* in = COleUtility::OleFromString(entered);
            uint32_t value = 0;
            const bool converted = in && api->GetValueFromString(prmId(), channel(), in, &value) >= 0;
            std::free(in);
            uint16_t* out = nullptr;
            // Converting back shows the memory's own wording instead of what was typed. Both text
            // buffers are released with free, which accepts null, so a failed conversion needs no
            // separate path.
            if (converted && api->GetStringFromValue(prmId(), channel(), value, &out) >= 0) {
                shownText_ = COleUtility::StringFromOle(out);
                update();
                setValue(static_cast<int>(value));
            }
            std::free(out);
        } else {
            // Only a number, and only within the range.
            bool ok = false;
            const double number = entered.toDouble(&ok);
            if (ok) {
                shownText_ = entered;
                update();
                const double lo = minimumRange();
                const double hi = std::max(lo, static_cast<double>(maximumRange()));
                // Clamped as a double before the cast, so a huge entry cannot overflow int: 12.9
                // gives 12, and 300 in 0..127 gives 127.
                setValue(static_cast<int>(std::clamp(std::trunc(number), lo, hi)));
            }
        }
    }
    setFocus();
}

void TextSliderController::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        addValue(1);
        break;
    case Qt::Key_Down:
        addValue(-1);
        break;
    case Qt::Key_PageUp:
        addValue(10);
        break;
    case Qt::Key_PageDown:
        addValue(-10);
        break;
    default:
        AbstractController::keyPressEvent(event);
    }
}

void TextSliderController::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled()) {
        // An ignored wheel event goes on to the parent widget.
        event->ignore();
        return;
    }
    // Two deltas of 60 give 0 and then 1.
    addValue(NS_WheelSteps::take(wheelRemainder_, event->angleDelta().y()));
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void TextSliderController::draw(QPainter* painter)
{
    if (backgroundColor.isValid())
        painter->fillRect(rect(), backgroundColor);
    if (!isEnabled() && disabledTextColor.isValid())
        painter->setPen(disabledTextColor);
    else if (textColor.isValid())
        painter->setPen(textColor);
    painter->setFont(font());
    painter->drawText(rect(), alignment, shownText_);
}
