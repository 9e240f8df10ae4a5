/*
 * Mouse presses lead either to the popup or to an in-place line editor, and painting records the
 * text that the editor starts from. Construction and moveTo run layout, which derives the
 * rectangles that draw and the mouse handlers share. An edit goes from openEditBox through
 * editingFinished to slotEditingFinished, which passes changeText as the callback that stores the
 * new name.
 */
#include "ComboBoxController.h"

#include "CustomLineEdit.h"
#include "ImageStrip.h"
#include "InPlaceEditor.h"

#include <QMouseEvent>
#include <QPainter>

ComboBoxController::ComboBoxController(QWidget* parent, const QRect& rect, const QPoint& buttonPos,
                                       const QString& buttonImage, int itemHeight, int itemSpacing, bool fourFrames)
    : SelectorController(parent, rect),
      buttonImage_(NS_ImageStrip::load(buttonImage)),
      fourFrames_(fourFrames),
      buttonPos_(buttonPos)
{
    this->itemHeight = itemHeight;
    this->itemSpacing = itemSpacing;
    layout();
}

ComboBoxController::ComboBoxController(QWidget* parent, const QRect& rect, const QPoint& buttonPos,
                                       const QString& buttonImage, const QSize& popupSize, const QPoint& itemOrigin,
                                       const QString& itemImage, const QRect& numberRect, const QRect& itemTextRect,
                                       int itemSpacing, bool fourFrames)
    : ComboBoxController(parent, rect, buttonPos, buttonImage, 0, itemSpacing, fourFrames)
{
    this->popupSize = popupSize;
    this->itemOrigin = itemOrigin;
    this->itemImage = itemImage;
    this->numberRect = numberRect;
    itemTextRectTemplate = itemTextRect;
    const QImage rows = NS_ImageStrip::load(itemImage);
    if (!rows.isNull()) {
        itemImageWidth = rows.width();
        // The item image is two rows stacked, so a height of 40 gives rows of 20.
        itemImageRowHeight = rows.height() / 2;
    }
}

void ComboBoxController::layout()
{
    buttonRect_ = QRect(buttonPos_, NS_ImageStrip::frameSize(buttonImage_, fourFrames_ ? 4 : 3));
    const int w = width();
    const int h = height();
    // The corners are inclusive. For a control of 100 by 20 with a button image 15 wide they are
    // (3, 1) and (81, 18), a field of 79 by 18 that stops short of the button's width.
    textRect = QRect(QPoint(textMarginX_, textMarginY_),
                     QPoint(w - 1 - textMarginX_ - buttonImage_.width(), h - 1 - textMarginY_));
}

void ComboBoxController::replaceImage(const QImage& image)
{
    // The rectangles from layout are kept, so the new strip needs the same frame size as the old
    // one.
    buttonImage_ = image;
    update();
}

void ComboBoxController::moveTo(int x, int y)
{
    move(x, y);
    layout();
    update();
}

void ComboBoxController::draw(QPainter* painter)
{
    const ItemData* entry = item(current_);
    shownText_ = entry ? entry->text : QStringLiteral("---");
    int frame = popupIsOpen() ? 2 : 0;
    // A strip without a disabled frame shows its normal one.
    if (!isEnabled())
        frame = fourFrames_ ? 3 : 0;
    // Background first: the button lies on it.
    drawBackground(painter);
    // Frames are stacked downwards: with a button height of 18, frame 2 of an open popup starts at
    // y = 36.
    painter->drawImage(buttonRect_.topLeft(), buttonImage_,
                       QRect(0, frame * buttonRect_.height(), buttonRect_.width(), buttonRect_.height()));
    drawLabel(painter, shownText_, entry && entry->italic);
}

void ComboBoxController::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    // When the box is not editable the hit area is the whole control, so the text branch matters
    // for editable boxes alone.
    if (hitArea().contains(event->pos()))
        pressOpen();
    else if (textRect.contains(event->pos()))
        openEditBox();
}

void ComboBoxController::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    releaseOpen(hitArea().contains(event->pos()));
}

void ComboBoxController::openEditBox()
{
    if (!isEnabled() || !editable || editor_)
        return;
    NS_InPlaceEditor::Look look;
    look.rect = textRect;
    look.text = shownText_;
    look.alignment = alignment;
    // No limit set: no limit, rather than an editor that holds nothing.
    look.maxLength = maxLength > 0 ? maxLength : 32767;
    look.background = bgColor;
    look.foreground = textColor;
    editor_ = NS_InPlaceEditor::open(this, look);
    connect(editor_, &QLineEdit::editingFinished, this, &ComboBoxController::slotEditingFinished);
}

void ComboBoxController::slotEditingFinished()
{
    NS_InPlaceEditor::finish(this, editor_, [this] { changeText(); });
}

void ComboBoxController::changeText()
{
    if (editor_) {
        // Needs editor_ to be still set. shownText_ is updated here as well as in draw, so that an
        // editor opened before the next paint starts from the new name.
        const QString text = editor_->text();
        setItemText(current_, text);
        shownText_ = text;
        update();
        emit editTextChanged(text);
    }
    setFocus();
}
