/*
 * Paints an image or background colour with text over it, and lets the text be edited in place.
 * The text comes from setText, from a parameter report through notify, or from the editor. A
 * double click calls openEditBox, which creates the line edit once and afterwards shows it again.
 * Its editingFinished signal reaches slotEditingFinished, which hides it and has changeText copy
 * the text and return the focus.
 */
#include "LabelController.h"

#include "CustomLineEdit.h"
#include "ImageStrip.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QRect imageRect(const QPoint& pos, const QImage* image, bool twoState)
{
    if (!image || image->isNull())
        return QRect(pos, QSize(0, 0));
    return QRect(pos, QSize(image->width(), twoState ? image->height() / 2 : image->height()));
}

}  // namespace

// Only the pointer is kept, so the caller's image must outlive the label or its use until
// replaceImage() is called.
LabelController::LabelController(QWidget* parent, const QPoint& pos, const QImage* image, bool twoState)
    : AbstractController(parent), focusWidget_(parent), image_(image)
{
    setGeometry(imageRect(pos, image, twoState));
}

LabelController::LabelController(QWidget* parent, const QPoint& pos, const QString& imagePath, bool twoState)
    : AbstractController(parent), focusWidget_(nullptr), ownImage_(NS_ImageStrip::load(imagePath))
{
    if (!ownImage_.isNull())
        image_ = &ownImage_;
    setGeometry(imageRect(pos, image_, twoState));
}

LabelController::LabelController(QWidget* parent, const QRect& rect)
    : AbstractController(parent), focusWidget_(parent)
{
    setGeometry(rect);
}

// The geometry stays as it was; an image taller than the label is therefore drawn as a two-state
// one from now on.
void LabelController::replaceImage(const QImage& image)
{
    ownImage_ = image;
    image_ = &ownImage_;
    update();
}

void LabelController::setText(const QString& text)
{
    text_ = text;
    update();
}

void LabelController::notify(ParamChangeEvent* event)
{
    // No repaint for the value alone, as draw() shows only the text.
    value_ = static_cast<int>(event->value());
    if (event->text() != text_) {
        text_ = event->text();
        update();
    }
}

void LabelController::draw(QPainter* painter)
{
    if (image_ && !image_->isNull()) {
        if (image_->height() > height()) {
            // A two-state image of 40 rows gives a label 20 high: enabled, rows 20..39 are drawn,
            // and disabled, rows 0..19.
            const int y = isEnabled() ? height() : 0;
            painter->drawImage(QPoint(0, 0), *image_, QRect(0, y, image_->width(), height()));
        } else {
            painter->drawImage(QPoint(0, 0), *image_);
        }
    } else if (!isEnabled() && disabledBackgroundColor.isValid()) {
        painter->fillRect(rect(), disabledBackgroundColor);
    } else if (backgroundColor.isValid()) {
        painter->fillRect(rect(), backgroundColor);
    }
    if (text_.isEmpty())
        return;
    painter->setFont(font());
    // A disabled label does not fall back to textColor; without a valid disabledTextColor the
    // painter's current pen is used.
    if (!isEnabled()) {
        if (disabledTextColor.isValid())
            painter->setPen(disabledTextColor);
    } else if (textColor.isValid()) {
        painter->setPen(textColor);
    }
    painter->drawText(rect(), alignment, text_);
}

// The result tells whether the label is editable, not whether an editor is open: a disabled label
// without an editor yet returns true and creates none.
bool LabelController::openEditBox()
{
    if (!editable)
        return false;
    if (edit_) {
        edit_->show();
        edit_->selectAll();
        edit_->setFocus();
        return true;
    }
    if (!isEnabled())
        return true;
    edit_ = new NS_ZQUtilities::CustomLineEdit(this);
    edit_->setGeometry(rect());
    edit_->setText(text_);
    edit_->setFocusPolicy(Qt::StrongFocus);
    edit_->setAlignment(Qt::Alignment(alignment));
    edit_->setFrame(false);
    edit_->setMaxLength(maxLength);
    edit_->setFont(font());
    QPalette pal = palette();
    if (textColor.isValid())
        pal.setColor(QPalette::Text, textColor);
    if (backgroundColor.isValid())
        pal.setColor(QPalette::Base, backgroundColor);
    edit_->setPalette(pal);
    edit_->selectAll();
    edit_->show();
    edit_->setFocus();
    connect(edit_, &QLineEdit::editingFinished, this, &LabelController::slotEditingFinished);
    return true;
}

void LabelController::changeText()
{
    if (edit_) {
        text_ = edit_->text();
        update();
    }
    if (focusWidget_)
        focusWidget_->setFocus();
}

void LabelController::slotEditingFinished()
{
    // Hiding the focused editor ends the editing once more; that call finds
    // it hidden.
    if (!edit_ || edit_->isHidden())
        return;
    // Hidden before changeText() moves the focus, so that a repeated signal returns at the test
    // above; the text can still be read from the hidden editor.
    edit_->hide();  // kept for the next time
    changeText();
}

void LabelController::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        openEditBox();
}
