// A rotary knob bound to one parameter: a CDial over the whole control.
// Turning it writes the value; a change the memory reports turns it
// without writing; Control-click resets the parameter to its default.
#pragma once

#include "AbstractController.h"

class CDial;

class DialController : public AbstractController {
    Q_OBJECT
public:
    // The creator then sets the dial's range, angles and frame count.
    DialController(QWidget* parent, const QRect& rect, const QString& imagePath);

    CDial* dial() const { return dial_; }
    int getValue() const { return value_; }
    // Shows `value`; a user change also writes it. valueChanged(value)
    // when it changed.
    void setValue(int value, bool user);

signals:
    void valueChanged(int value);

public slots:
    void slotValueChanged(int value);
    void slotResetToDefault();

protected:
    void notify(ParamChangeEvent* event) override;

private:
    CDial* dial_;
    int value_ = 0;
    // Set while a reported value turns the dial: nothing is written back,
    // even when the dial's range clamps it.
    bool showingReport_ = false;
};
