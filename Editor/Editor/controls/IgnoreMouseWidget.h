// A transparent or coloured rectangle that swallows mouse presses (laid
// under knobs and faders so that presses beside a control reach nothing).
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

class IgnoreMouseWidget : public QWidget {
    Q_OBJECT
public:
    // An invalid colour leaves it transparent.
    IgnoreMouseWidget(QWidget* parent, const QRect& rect, const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
