// An on/off button drawn from an image strip (frames: off, on, held with
// the pointer inside, and disabled with fourFrames), flipped on release.
// A bound button writes its new state; a change from the memory repaints it
// without a signal or a write.
#pragma once

#include "AbstractController.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>

class ButtonGroup;

class ToggleButtonController : public AbstractController {
    Q_OBJECT
public:
    ToggleButtonController(QWidget* parent, const QPoint& pos, const QString& imagePath, bool fourFrames);

    bool isOn() const { return on_; }
    // Emits toggled() when the state changes; never writes.
    void setOn(bool on);
    // Writes v, or in invert mode 1 for 0 and 0 otherwise.
    void setValue(uint32_t v);
    void setInvertMode(bool invert) { invert_ = invert; }
    bool invertMode() const { return invert_; }

    // Drawn centred, white when on and gray when off; the owner assigns it.
    QString caption;

signals:
    void pressed();
    void released();
    void toggled(bool on);
    void entered();
    void leaved();
    void clicked();
    void mouseDrag();

protected:
    void draw(QPainter* painter) override;
    void notify(ParamChangeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    const QImage& image() const { return *currentImage_; }

private:
    friend class ButtonGroup;

    bool on_ = false;
    bool invert_ = false;
    bool inside_ = false;
    bool held_ = false;
    QImage image_;
    QImage* currentImage_ = &image_;
    bool fourFrames_;
    // The exclusive group the button is in, if any.
    QPointer<ButtonGroup> group_;
};
