// The application's own list: rows drawn from colours or a row image, one
// highlighted row, keyboard and mouse selection; Ctrl+C copies the
// highlighted row's text. The popup list of the combo boxes and menu
// selectors, and the base of ListBox.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class MenuBox : public QWidget {
    Q_OBJECT
public:
    // One row, in the box's coordinates.
    struct ItemData {
        QRect rect;
        QRect textRect;
        QRect numberRect;  // null: no number drawn
        QString text;
        bool highlighted = false;
        bool italic = false;
        QColor textColor;           // ListBox only; invalid: the list's
        QColor highlightTextColor;  // ListBox only; invalid: the list's
    };

    // The combo boxes pass Qt::Popup. Takes the keyboard focus at once.
    MenuBox(QWidget* parent, Qt::WindowFlags flags);
    // Emits destroyMenuBox() and deletes the rows.
    ~MenuBox() override;

    // Appends a row (null is ignored); the box owns it.
    virtual void addItem(MenuBox::ItemData* item);
    // Highlights row i (-1: none) without a signal or repaint; nothing when
    // i is not a row or -1.
    virtual void setSelected(int i);
    int count() const { return items_.size(); }
    int currentItem() const { return current_; }
    const ItemData* item(int i) const { return i >= 0 && i < items_.size() ? items_[i] : nullptr; }
    // Rows drawn from an image of frames stacked: normal above, highlighted
    // below. A null image: rows filled with the colours.
    void setRowImage(const QImage& image);

    void pageUp();
    void pageDown();
    virtual void keyUp();
    virtual void keyDown();
    // Chooses the current row: activated, selected, then the box closes.
    virtual void keyReturn();
    virtual void escapeKeyPressed();
    // The row argument is not used: the current row is chosen.
    virtual void itemClicked(int row);
    // Makes row i current and highlighted; emits highlighted(i).
    virtual void itemHighlighted(int row);
    // A press that reached the box (through its filter).
    void mousePress(QMouseEvent* event);

    QColor itemBgColor;
    QColor itemHighlightBgColor;
    QColor itemHighlightTextColor;
    QColor itemTextColor;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int numberOffset = 0;
    QColor pressedTextColor;

signals:
    void activated(int itemId);
    void selected(int itemId);
    void destroyMenuBox();
    void highlighted(int itemId);
    void mouseWheelScrollUp();
    void mouseWheelScrollDown();
    void escapePressed();

protected:
    virtual void draw(QPainter* painter);
    // One row: its background (frame `frame` of `frames` of the row image,
    // or a fill), its text in `pen` and its number.
    void drawRow(QPainter* painter, int i, int frame, int frames, const QColor& pen);
    // The first row holding `pos`, or -1.
    int rowAt(const QPoint& pos) const;
    // Moves the highlight to row i, which becomes current; emits highlighted.
    void moveCurrent(int i);
    // Presses then reach the widget's own handlers (ListBox).
    void removePressFilter();
    // Up, Down, PageUp and PageDown move the highlight; false for other keys.
    bool navigate(int key);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    bool armed_ = false;
    int current_ = -1;
    QList<ItemData*> items_;
    const QImage* rowImage_ = nullptr;
    QImage image_;
    bool pressed_ = false;

private:
    class MyEventFilter;
    MyEventFilter* filter_;
    int wheelRemainder_ = 0;
};
