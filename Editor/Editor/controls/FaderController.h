// A vertical fader bound to one parameter, drawn as a knob image over an
// optional background. Dragging, clicking (by the mouse-control mode),
// keys and the wheel set the value; Shift alone drags at half speed,
// Control alone resets to the default; a double click on the knob emits
// doubleClicked(). In invert mode (the default) the top shows the maximum.
#pragma once

#include "AbstractController.h"

#include <QImage>
#include <QPoint>

class FaderController : public AbstractController {
    Q_OBJECT
public:
    // Geometry = rect; travel = rect height - knob height. The flag is not used.
    FaderController(QWidget* parent, const QRect& rect, const QString& backgroundImage, const QString& knobImage,
                    bool flag);
    // Geometry = pos with the background's size.
    FaderController(QWidget* parent, const QPoint& pos, const QString& backgroundImage, const QString& knobImage,
                    bool flag);

    // Sets the value; a user change first applies the fader-link rule and
    // writes. Unbound, the knob moves at once; bound, with the report.
    void setValue(int value, bool user);
    int getValue() const { return value_; }
    void setInvertMode(bool invert) { invert_ = invert; }
    // 0: a press beside the knob does nothing; 1: it jumps the knob to the
    // pointer; any other: every press jumps.
    void setMouseControlMode(int mode) { mouseMode_ = mode; }
    // Range used while the memory gives none.
    void setFallbackRange(int min, int max);

    // The parameter's range, or the fallback.
    int minimumRange() const;
    int maximumRange() const;
    int limitParam(int value) const;
    int valueFromPosition(int position) const;
    int positionFromValue(int value) const;
    int knobPosition() const { return knobPos_; }
    int travel() const { return travel_; }
    // Moves the knob to `position` and repaints when it moved.
    void updateKnob(int position);
    void addValue(int delta);
    // The value at knob position `position`, clamped to the travel, as a
    // user change.
    void moveSlider(int position);

signals:
    void valueChanged(int value);
    void doubleClicked();

protected:
    void draw(QPainter* painter) override;
    void notify(ParamChangeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void init();
    int rangeEnd(bool upper) const;
    int valueInverter(int value) const;
    QRect knobRect() const;
    // Shift held while dragging: half the speed of a normal drag.
    void fineDrag(const QPoint& pos);

    bool dragging_ = false;
    QImage background_;
    QImage knob_;
    int pressY_ = 0;
    int knobPos_ = 0;
    int travel_ = 0;
    int value_ = 0;
    int fallbackMin_ = 0;
    int fallbackMax_ = 127;
    int grabOffset_ = 0;
    int knobWidth_ = 0;
    int knobHeight_ = 0;
    int previousKnobPos_ = 0;
    bool invert_ = true;
    double fineStartValue_ = 0.0;
    double fineValue_ = 0.0;
    int fineLastY_ = 0;
    QPoint shiftPressPoint_{-1, -1};
    QPoint fineAnchor_;
    bool fineActive_ = false;
    bool fineRestart_ = false;
    int mouseMode_ = 0;
    bool pressedOffKnob_ = false;
    int wheelRemainder_ = 0;
};
