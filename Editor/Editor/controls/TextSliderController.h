// A small number field bound to one parameter that is dragged like a
// slider (up raises the value one unit a pixel, a quarter with Shift; the
// pointer is hidden and held in place), edited in place after a double
// click, and shows the memory's text for the value. Control-click resets
// to the default.
#pragma once

#include "AbstractController.h"
#include "PointerPin.h"

#include <QColor>
#include <QPoint>
#include <QString>

namespace NS_ZQUtilities {
class CustomLineEdit;
}

class TextSliderController : public AbstractController {
    Q_OBJECT
public:
    TextSliderController(QWidget* parent, const QRect& rect);
    ~TextSliderController() override;

    // A user change: the fader-link rule, the write, valueChanged(value).
    void setValue(int value);
    int getValue() const { return value_; }
    void addValue(int delta);
    // Range used without a memory.
    void setFallbackRange(int min, int max);
    // Without a memory the fallback; with one its range, or 0 when that
    // cannot be read.
    int minimumRange() const;
    int maximumRange() const;
    int limitParam(int value) const;
    const QString& text() const { return shownText_; }

    // The edited text becomes the value when the memory can convert it;
    // anything else leaves the field as it was.
    void changeText();
    NS_ZQUtilities::CustomLineEdit* editor() const { return edit_; }

    QColor backgroundColor{46, 46, 46};
    QColor disabledTextColor;
    QColor textColor{255, 255, 255};
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int maxLength = 6;

signals:
    void valueChanged(int value);

public slots:
    void slotEditingFinished();

protected:
    void draw(QPainter* painter) override;
    void notify(ParamChangeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int rangeEnd(bool upper) const;

    bool dragging_ = false;
    int fallbackMin_ = 0;
    int fallbackMax_ = 127;
    int value_ = 0;
    QString shownText_ = QStringLiteral("0");
    NS_ZQUtilities::CustomLineEdit* edit_ = nullptr;
    int dragStart_ = 0;
    double dragDelta_ = 0.0;
    PointerPin pin_;
    QPoint lastPos_;
    int wheelRemainder_ = 0;
};
