// A toggle flipped on press (mute-like buttons): rows off and on; while
// disabled, a second column of the strip when the image has one. It emits
// toggled() only, never pressed(), released() or clicked().
#pragma once

#include "ToggleButtonController.h"

class SimpleToggleButtonController : public ToggleButtonController {
    Q_OBJECT
public:
    SimpleToggleButtonController(QWidget* parent, const QPoint& pos, const QString& imagePath, bool fourFrames);

protected:
    void draw(QPainter* painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
