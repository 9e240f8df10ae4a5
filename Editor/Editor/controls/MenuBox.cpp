/*
 * Runs a list whose state is the rows in items_, the current index current_ and a highlighted flag
 * on the current row. Mouse and keys lead to moveCurrent, which goes through setSelected so that
 * index and flag change together. Presses come in through an event filter that grabs the mouse;
 * the release over a row ends in keyReturn, which emits the choice and closes the box. Painting
 * goes from paintEvent through the virtual draw to drawRow for each row, so a subclass can choose
 * frames and colours and keep the row drawing.
 */
#include "MenuBox.h"

#include "WheelSteps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

// Hands every mouse press that reaches the box to mousePress and swallows it.
class MenuBox::MyEventFilter : public QObject {
public:
    explicit MyEventFilter(MenuBox* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A double click counts as a press, so the second of two quick clicks is handled like the
        // first.
        if (watched == box_ &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            box_->mousePress(static_cast<QMouseEvent*>(event));
            return true;
        }
        return false;
    }

private:
    MenuBox* box_;
};

MenuBox::MenuBox(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), filter_(new MyEventFilter(this))
{
    setAutoFillBackground(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    installEventFilter(filter_);
}

MenuBox::~MenuBox()
{
    // Emitted before the rows are deleted, so a directly connected slot runs while they still
    // exist.
    emit destroyMenuBox();
    qDeleteAll(items_);
}

void MenuBox::removePressFilter()
{
    removeEventFilter(filter_);
}

void MenuBox::addItem(MenuBox::ItemData* item)
{
    if (item)
        items_.append(item);
}

void MenuBox::setSelected(int i)
{
    if (i >= items_.size() || i < -1)
        return;
    if (ItemData* old = current_ >= 0 && current_ < items_.size() ? items_[current_] : nullptr)
        old->highlighted = false;
    if (i >= 0)
        items_[i]->highlighted = true;
    current_ = i;
}

void MenuBox::setRowImage(const QImage& image)
{
    image_ = image;
    // Points into the box's own copy, so it lives as long as the box; null makes drawRow fill with
    // colours.
    rowImage_ = image_.isNull() ? nullptr : &image_;
}

int MenuBox::rowAt(const QPoint& pos) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i]->rect.contains(pos))
            return i;
    return -1;
}

void MenuBox::moveCurrent(int i)
{
    setSelected(i);
    emit highlighted(i);
}

void MenuBox::itemHighlighted(int row)
{
    // Hovering within the current row stops here, so highlighted is not emitted again for each
    // mouse move.
    if (row == current_ || row < 0 || row >= items_.size())
        return;
    // A press on another row clears the flag mousePress has just set, so a press shows the pressed
    // colour when its row was already current.
    pressed_ = false;
    moveCurrent(row);
    if (!hasFocus())
        setFocus();
}

void MenuBox::itemClicked(int)
{
    keyReturn();
}

void MenuBox::keyReturn()
{
    // Both signals go out before close(), which may delete a box that has WA_DeleteOnClose. With
    // no current row they carry -1.
    emit activated(current_);
    emit selected(current_);
    close();
}

void MenuBox::escapeKeyPressed() { emit escapePressed(); }

void MenuBox::keyUp()
{
    if (current_ > 0) {
        moveCurrent(current_ - 1);
        update();
    }
}

void MenuBox::keyDown()
{
    // With nothing current, -1 + 1 is 0, so the first Down selects the first row of a list that
    // has one.
    if (current_ + 1 < items_.size()) {
        moveCurrent(current_ + 1);
        update();
    }
}

void MenuBox::pageUp()
{
    if (current_ == -1)
        return;
    // Five rows at a time, stopping at the first: from row 3, max(0, -2) gives 0.
    const int next = std::max(0, current_ - 5);
    if (next != current_)
        moveCurrent(next);
    update();
}

void MenuBox::pageDown()
{
    // Stops at the last row: with 12 rows, row 9 goes to 11 because 14 is past the end. An empty
    // list yields -1, equal to current_, so nothing is emitted.
    const int next = current_ + 5 < items_.size() ? current_ + 5 : items_.size() - 1;
    if (next != current_)
        moveCurrent(next);
    update();
}

void MenuBox::mousePress(QMouseEvent* event)
{
    const QPoint pos = mapFromGlobal(event->globalPos());
    // The grab brings the release to this box wherever the button is let go; mouseReleaseEvent
    // gives it back. Only a visible widget can grab the mouse, hence the check.
    if (isVisible() && mouseGrabber() != this)
        grabMouse();
    armed_ = false;
    const int row = rowAt(pos);
    if (row >= 0) {
        armed_ = true;
        pressed_ = true;
        itemHighlighted(row);
        update();
    } else if (!rect().contains(pos)) {
        close();
    }
}

void MenuBox::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->pos());
    if (row >= 0) {
        // Moving onto a row arms it too, so a drag that began off the rows can still choose one on
        // release.
        armed_ = true;
        itemHighlighted(row);
    }
    update();
}

void MenuBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The grab is returned first, because itemClicked below closes the box.
    if (mouseGrabber() == this)
        releaseMouse();
    const int row = rowAt(event->pos());
    if (row >= 0 && armed_) {
        armed_ = false;
        itemClicked(row);
        update();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MenuBox::leaveEvent(QEvent*)
{
    armed_ = false;
    pressed_ = false;
    update();
}

void MenuBox::wheelEvent(QWheelEvent* event)
{
    // Whole steps only: a touch pad's small deltas add up, and a step
    // smaller than 120 never counts as one the other way.
    int steps = NS_WheelSteps::take(wheelRemainder_, event->angleDelta().y());
    // One signal per whole step: -2 emits mouseWheelScrollUp twice and ends at 0, which skips the
    // second loop.
    for (; steps < 0; ++steps)
        emit mouseWheelScrollUp();
    for (; steps > 0; --steps)
        emit mouseWheelScrollDown();
}

bool MenuBox::navigate(int key)
{
    // A handled key returns true even at the end of the list where nothing moves, so ListBox does
    // not pass it on to QWidget.
    switch (key) {
    case Qt::Key_Up:
        keyUp();
        return true;
    case Qt::Key_Down:
        keyDown();
        return true;
    case Qt::Key_PageUp:
        pageUp();
        return true;
    case Qt::Key_PageDown:
        pageDown();
        return true;
    default:
        return false;
    }
}

void MenuBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (event->matches(QKeySequence::Copy)) {
        // The highlighted row's text, as the system's lists copy theirs.
        if (const ItemData* row = item(current_))
            QGuiApplication::clipboard()->setText(row->text);
        return;
    }
    if (key == Qt::Key_Escape)
        escapeKeyPressed();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        keyReturn();
    else
        navigate(key);
    // Closes a popup window on Escape.
    QWidget::keyPressEvent(event);
}

void MenuBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(&painter);
}

void MenuBox::drawRow(QPainter* painter, int i, int frame, int frames, const QColor& pen)
{
    const ItemData& row = *items_[i];
    // The painter keeps its font from row to row, so an upright row after an italic one has to
    // switch it back.
    if (row.italic != painter->font().italic()) {
        QFont f = painter->font();
        f.setItalic(row.italic);
        painter->setFont(f);
    }
    if (rowImage_ && frames > 0) {
        // The frames split the height evenly: an image 40 high with 2 frames gives h = 20, and
        // frame 1 starts at y = 20.
        const int h = rowImage_->height() / frames;
        painter->drawImage(row.rect.topLeft(), *rowImage_, QRect(0, frame * h, rowImage_->width(), h));
    } else {
        const QColor& bg = row.highlighted ? itemHighlightBgColor : itemBgColor;
        if (bg.isValid())
            painter->fillRect(row.rect, bg);
    }
    painter->setPen(pen.isValid() ? pen : palette().color(QPalette::WindowText));
    if (!row.text.isEmpty()) {
        const QString shown = fontMetrics().elidedText(row.text, Qt::ElideRight, row.textRect.width());
        painter->drawText(row.textRect, alignment, shown);
    }
    // Rows count from 0, so a numberOffset of 1 labels the first row 1.
    if (!row.numberRect.isNull())
        painter->drawText(row.numberRect, Qt::AlignCenter, QString::number(i + numberOffset));
}

void MenuBox::draw(QPainter* painter)
{
    painter->setFont(font());
    for (int i = 0; i < items_.size(); ++i) {
        const ItemData& row = *items_[i];
        QColor pen = itemTextColor;
        if (row.highlighted)
            pen = pressed_ && pressedTextColor.isValid() ? pressedTextColor : itemHighlightTextColor;
        drawRow(painter, i, row.highlighted ? 1 : 0, 2, pen);
    }
}
