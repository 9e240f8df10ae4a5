// The popup of CustomComboBoxController: a frame holding its list in a
// scroll area that never scrolls by itself, and an image scroll bar that
// shows only when the list is longer than the frame. The highlighted row
// is scrolled into view; one wheel step moves the list by one row.
#pragma once

#include <QColor>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class CScrollBar;
class MenuBox;

// A scroll area moved only by its owner.
class CustomScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CustomScrollArea(QWidget* parent) : QScrollArea(parent) {}

protected:
    void keyPressEvent(QKeyEvent*) override {}
    void wheelEvent(QWheelEvent*) override {}
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
};

class ComboBoxListFrame : public QWidget {
    Q_OBJECT
public:
    // A popup window of popupSize with the list at listRect (rows rowPitch
    // apart) and, when scrollBarRect is valid, a scroll bar there over
    // `hiddenRows` rows, drawn from six images: up, down, handle top,
    // handle bottom, grip, body.
    ComboBoxListFrame(QWidget* parent, const QSize& popupSize, const QRect& listRect, int rowPitch,
                      const QRect& scrollBarRect, const QStringList& images, int hiddenRows, bool frameLine,
                      const QColor& frameLineColor);

    MenuBox* list() const { return list_; }
    CScrollBar* scrollBar() const { return scrollBar_; }
    CustomScrollArea* scrollArea() const { return scrollArea_; }
    // The top visible row.
    int firstRow() const { return firstRow_; }

    // Scrolls so that `row` is visible, by as little as needed.
    void setSliderPos(int row) const;
    // Widens the list and frame by `widen`; an overflow above 0 shows the
    // scroll bar, one at or below 0 shrinks the frame to the rows and drops
    // the scroll bar's column.
    void expandFrame(int widen, int overflow);

public slots:
    void slotScrollOffset(int offset);
    void slotItemSelected(int index);
    void slotMouseWheelScrollUp();
    void slotMouseWheelScrollDown();
    void slotHighlighted(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class MyEventFilter;

    MyEventFilter* filter_;
    CustomScrollArea* scrollArea_;
    CScrollBar* scrollBar_ = nullptr;
    MenuBox* list_;
    int firstRow_ = 0;
    int rowPitch_;
    QRect listRect_;
    QRect scrollBarRect_;
    QSize popupSize_;
    bool frameLine_;
    QColor frameLineColor_;
};
