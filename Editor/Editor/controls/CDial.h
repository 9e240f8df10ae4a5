// A rotary knob drawn as one frame of a filmstrip (rows = frames, columns =
// image variants) for its value. Three ways to turn it with the mouse:
// circular absolute (0: the value follows the pointer's angle), circular
// relative (1: the value follows the change of angle from where it was
// grabbed) and linear (2: up or right raise the value; the pointer is
// hidden and held at the centre). Shift alone turns fine adjustment on,
// Control alone resets to the default (resetToDefault()).
#pragma once

#include "PointerPin.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

// The value tip under a dial.
class CDialTip : public QLabel {
    Q_OBJECT
public:
    explicit CDialTip(QWidget* parent);
};

class CDial : public QAbstractSlider {
    Q_OBJECT
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
public:
    enum MouseMode { kCircular = 0, kCircularRelative = 1, kLinear = 2 };

    explicit CDial(QWidget* parent);
    ~CDial() override;

    // Look: the filmstrip, its frames and columns, and the frame shown
    // while disabled (-1: none).
    void setFilmstrip(const QPixmap& strip);
    const QPixmap& filmstrip() const { return strip_; }
    void setFrameCount(int frames);
    int frameCount() const { return frames_; }
    void setColumnCount(int columns);
    void setDisabledFrame(int frame);
    // Angles of the minimum and maximum, degrees from up, clockwise.
    void setAngles(double start, double end);
    double startAngle() const { return start_; }
    double endAngle() const { return end_; }

    void setMouseMode(int mode) { mouseMode_ = mode; }
    int mouseMode() const { return mouseMode_; }
    void setFineFactor(double factor) { fine_ = factor; }
    // Value multiplier of linear dragging.
    void setValueStep(int step) { valueStep_ = step; }

    // The frame that shows the current value.
    int currentIndex() const;
    static double degreeModulate(double degree);
    double degreeFromValue(int value) const;
    int valueFromDegree(double degree) const;
    double degreeFromPosition(const QPoint& p) const;
    // Fine adjustment on or off (Shift).
    void highPrecisionUpdate(bool on);
    bool isFine() const { return fineOn_; }

    // Composes the frame into the buffer that every paint copies; with a
    // pixmap given, the buffer becomes a copy of it.
    void updateErasePixmap(QPixmap* pixmap);
    virtual void updateDial();

    bool numberToolTip() const { return !tip_.isNull(); }
    void setNumberToolTip(bool on);
    CDialTip* tip() const { return tip_; }

    void connectMemAPI() {}
    void disconnectMemAPI() {}

public slots:
    virtual void valueChange(int value);
    void setCurrentImage(int column);

signals:
    void resetToDefault();

protected:
    virtual void mousePress(const QPoint& p);
    virtual void mouseMove(const QPoint& p);
    virtual void mouseRelease();
    virtual void polish() {}
    virtual void repaintScreenPrimitive(QPainter& painter);

    bool event(QEvent* event) override;
    void sliderChange(SliderChange change) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double span() const;
    QPoint centre() const { return QPoint(width() / 2, height() / 2); }
    // Shift is the only modifier held.
    static bool shiftAlone();

    QPixmap buffer_;
    QPixmap strip_;
    int frames_ = 1;
    int columns_ = 1;
    int column_ = 0;
    int disabledFrame_ = -1;
    double start_ = -150.0;
    double end_ = 150.0;
    int valueStep_ = 1;
    double fine_ = 0.25;
    int mouseMode_ = kCircular;
    bool pressed_ = false;
    double grabOffset_ = 0.0;
    double lastAngle_ = 0.0;
    QPoint lastPos_;
    double accumulator_ = 0.0;
    int linearStart_ = 0;
    bool fineOn_ = false;
    bool firstMoveAfterFine_ = false;
    double fineAngle_ = 0.0;
    PointerPin pin_;
    int wheelRemainder_ = 0;
    QPointer<CDialTip> tip_;
};
