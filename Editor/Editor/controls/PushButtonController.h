// A momentary button drawn from an image strip (frames: normal, unused,
// pressed, and disabled with fourFrames). It only emits signals: it never
// writes a value and ignores parameter changes even when bound.
#pragma once

#include "AbstractController.h"

#include <QImage>
#include <QPoint>
#include <QString>

class PushButtonController : public AbstractController {
    Q_OBJECT
public:
    PushButtonController(QWidget* parent, const QPoint& pos, const QString& imagePath, bool fourFrames);

    // Replaces the strip; the geometry stays.
    void replaceImage(const QImage& image);
    bool isPressed() const { return pressed_; }

    // Drawn centred in the widget's window-text colour when not empty; the
    // owner assigns it.
    QString caption;

signals:
    void clicked();
    void clicked(PushButtonController* btn);
    void pressed();
    void released();

protected:
    void draw(QPainter* painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
    QImage image_;
    QImage* currentImage_ = &image_;
    bool fourFrames_;
};
