// The viewport through which the mixer area is seen. It never scrolls by
// the wheel or the keys: only the strip scroll bar and the meter page's
// select bar move it.
#pragma once

#include <QScrollArea>

class ScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollArea(QWidget* parent);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
