/*
 * Turning the dial writes the parameter, while a reported change turns the dial without writing.
 * Both paths compare with value_, which is updated before the dial is told, so the dial's echo of
 * the same value ends there.
 */
#include "DialController.h"

#include "CDial.h"
#include "ImageStrip.h"

DialController::DialController(QWidget* parent, const QRect& rect, const QString& imagePath)
    : AbstractController(parent), dial_(new CDial(this))
{
    setGeometry(rect);
    dial_->setGeometry(QRect(QPoint(0, 0), rect.size()));
    dial_->setFilmstrip(QPixmap::fromImage(NS_ImageStrip::load(imagePath)));
    dial_->updateDial();
    connect(dial_, &QAbstractSlider::valueChanged, this, &DialController::slotValueChanged);
    connect(dial_, &CDial::resetToDefault, this, &DialController::slotResetToDefault);
}

void DialController::setValue(int value, bool user)
{
    if (value == value_)
        return;
    value_ = value;
    update();
    if (user)
        setVal(static_cast<uint32_t>(value));
    emit valueChanged(value);
}

void DialController::slotValueChanged(int value)
{
    if (value != value_ && !showingReport_)
        setValue(value, true);
}

void DialController::slotResetToDefault()
{
    uint32_t def = 0;
    if (!getDefaultValue(&def, nullptr))
        return;
    // Writes and stores the default first; the dial's valueChanged then finds value_ equal and
    // does not write again.
    setValue(static_cast<int>(def), true);
    dial_->setValue(static_cast<int>(def));
}

void DialController::notify(ParamChangeEvent* event)
{
    const int value = static_cast<int>(event->value());
    if (value == value_)
        return;
    value_ = value;
    // Needed when the dial clamps the report: its echo then differs from value_ and would be
    // written back.
    showingReport_ = true;
    dial_->setValue(value);
    showingReport_ = false;
    update();
}
