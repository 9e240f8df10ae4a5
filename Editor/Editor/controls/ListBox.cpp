/*
 * Turns the popup-style MenuBox into a list that lives inside a window. Its own mouse handlers
 * replace the base's press filter, so a press selects a row through itemPressed and leaves the box
 * open. A double click runs openEditBox, whose line edit reports back through slotEditingFinished
 * to changeText, which writes the text into the row stored in editRow_. Painting reuses the base's
 * drawRow, with frames and colours chosen per row.
 */
#include "ListBox.h"

#include "CustomLineEdit.h"
#include "InPlaceEditor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

bool byTabKey(const QFocusEvent* event)
{
    return event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
}

}  // namespace

ListBox::ListBox(QWidget* parent)
    : MenuBox(parent, Qt::WindowFlags())
{
    // Without this the base's filter would swallow presses and double clicks before the handlers
    // below saw them.
    removePressFilter();
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
}

QString ListBox::itemText(int i) const
{
    const ItemData* row = item(i);
    return row ? row->text : QString();
}

void ListBox::setItemText(int i, const QString& text) const
{
    if (i >= 0 && i < items_.size())
        items_[i]->text = text;
}

void ListBox::itemPressed(int i)
{
    if (i == current_)
        return;
    // This moves current_ to row i, so the signal below carries the new row.
    itemHighlighted(i);
    emit selected(current_);
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    armed_ = false;
    const int row = rowAt(event->pos());
    if (row < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    armed_ = true;
    itemPressed(row);
    repaint();
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (rowAt(event->pos()) >= 0 && armed_)
        armed_ = false;
    else
        QWidget::mouseReleaseEvent(event);
}

// Left empty because the base would move the highlight to the row under the pointer; here it waits
// for a press.
void ListBox::mouseMoveEvent(QMouseEvent*) {}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->pos());
    if (row >= 0)
        openEditBox(row);
    else
        QWidget::mouseDoubleClickEvent(event);
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    if (navigate(event->key()))
        update();
    else
        QWidget::keyPressEvent(event);
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    if (byTabKey(event))
        return;
    QWidget::focusInEvent(event);
    update();
}

void ListBox::focusOutEvent(QFocusEvent* event)
{
    // Tab never leaves the list.
    if (byTabKey(event)) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::focusOutEvent(event);
    update();
}

void ListBox::openEditBox(int i)
{
    const ItemData* row = item(i);
    if (!row || !isEnabled() || !editable || editor_)
        return;
    // Kept apart from current_, so moving the highlight while the editor is open does not redirect
    // its text.
    editRow_ = i;
    NS_InPlaceEditor::Look look;
    look.rect = row->textRect;
    look.text = row->text;
    look.maxLength = maxLength;
    look.background = editorBgColor;
    look.foreground = editorTextColor;
    editor_ = NS_InPlaceEditor::open(this, look);
    connect(editor_, &QLineEdit::editingFinished, this, &ListBox::slotEditingFinished);
}

void ListBox::slotEditingFinished()
{
    NS_InPlaceEditor::finish(this, editor_, [this] { changeText(); });
}

void ListBox::changeText()
{
    // The edited row: the one the double click made current.
    if (editor_)
        setItemText(editRow_, editor_->text());
    update();
    setFocus();
}

void ListBox::draw(QPainter* painter)
{
    painter->setFont(font());
    for (int i = 0; i < items_.size(); ++i) {
        const ItemData& row = *items_[i];
        int frames = 2;
        int frame = row.highlighted ? 1 : 0;
        // A three-frame image is recognised by its height: 60 pixels over rows of 20 gives 60 / 3
        // == 20. Frame 1 is then the highlight with focus and frame 2 the highlight without it; an
        // image of 40 stays at two frames.
        if (rowImage_ && rowImage_->height() / 3 == row.rect.height()) {
            frames = 3;
            frame = row.highlighted ? (hasFocus() ? 1 : 2) : 0;
        }
        QColor pen;
        if (row.highlighted)
            pen = row.highlightTextColor.isValid() ? row.highlightTextColor : itemHighlightTextColor;
        else
            pen = row.textColor.isValid() ? row.textColor : itemTextColor;
        drawRow(painter, i, frame, frames, pen);
    }
}
