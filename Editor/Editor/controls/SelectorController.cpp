/*
 * Keeps a list of entries with one current index, shows it in a popup MenuBox and ties the index
 * to the bound parameter. A press goes through pressOpen() and openPopup(), which copies the
 * entries into a new list; its selection returns through slotItemSelected() to setValue(), which
 * writes the parameter. Parameter changes arrive in notify() and take the same path without
 * writing. popup_ marks the list in use and blocks a second one until slotDestroyMenuBox() clears
 * it.
 */
#include "SelectorController.h"

#include "ImageStrip.h"
#include "MenuBox.h"
#include "PopupPlacement.h"

#include <QPainter>

#include <algorithm>

SelectorController::SelectorController(QWidget* parent, const QRect& rect)
    : AbstractController(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(rect);
}

SelectorController::~SelectorController()
{
    // No popup, open or closed and not yet deleted, may report to a
    // control that is going away.
    if (popup_) {
        disconnect(popup_, nullptr, this, nullptr);
        // A list placed inside another window goes with that window; lists that are direct
        // children of the control are deleted in the loop below.
        if (popup_->window() != popup_)
            delete popup_->window();
    }
    for (MenuBox* list : findChildren<MenuBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        disconnect(list, nullptr, this, nullptr);
        delete list;
    }
    qDeleteAll(items_);
}

// Row rectangles are computed here and kept, so margins, spacing, item height, images and popup
// size have to be set before the entries are added.
void SelectorController::addItem(const QString& text, bool italic, const QVariant& value)
{
    const int n = items_.size();
    auto* entry = new ItemData;
    entry->text = text;
    entry->italic = italic;
    entry->value = value;
    const int w = width();
    if (popupSize.width() < 0 || popupSize.height() < 0 || itemImage.isEmpty()) {
        // Measured only while autoWidth is on; textWiden() later compares this maximum with the
        // row's text width.
        if (autoWidth)
            widestText_ = std::max(widestText_, fontMetrics().horizontalAdvance(text));
        int h = itemHeight;
        // With margin 3, height 20 and spacing 2, the row at index 2 starts at 3 + 2 * 22 = 47 and
        // ends at 66.
        int top = itemMarginY_ + n * (itemHeight + itemSpacing);
        // Without a given height, rows are the font's height plus 2 and follow each other without
        // spacing.
        if (itemHeight < 1) {
            h = fontMetrics().height() + 2;
            top = itemMarginY_ + n * h;
        }
        entry->rect = QRect(QPoint(itemMarginX_, top), QPoint(w - 1 - itemMarginX_, top + h - 1));
        entry->textRect =
            entry->rect.adjusted(itemTextMarginX_, itemTextMarginY_, -itemTextMarginX_, -itemTextMarginY_);
    } else {
        // With a row image, the row, number and text rectangles are templates for row 0, all
        // shifted down by the same distance.
        const int s = n * (itemImageRowHeight + itemSpacing);
        entry->rect = QRect(itemOrigin.x(), itemOrigin.y() + s, itemImageWidth, itemImageRowHeight);
        entry->numberRect = numberRect.translated(0, s);
        entry->textRect = itemTextRectTemplate.translated(0, s).adjusted(itemTextMarginX_, itemTextMarginY_,
                                                                         -itemTextMarginX_, -itemTextMarginY_);
    }
    items_.append(entry);
}

void SelectorController::clearItem()
{
    qDeleteAll(items_);
    items_.clear();
    // Reset so that choosing index 0 of a refilled list is not taken for an unchanged selection.
    current_ = -1;
    shownText_.clear();
    widestText_ = 0;
    update();
}

QString SelectorController::itemText(int index) const
{
    const ItemData* entry = item(index);
    return entry ? entry->text : QString();
}

QVariant SelectorController::itemVal(int index) const
{
    const ItemData* entry = item(index);
    return entry ? entry->value : QVariant();
}

void SelectorController::setItemText(int index, const QString& text)
{
    if (index >= 0 && index < items_.size())
        items_[index]->text = text;
}

void SelectorController::setItemMargins(int x, int y)
{
    itemMarginX_ = x;
    itemMarginY_ = y;
}

void SelectorController::setItemTextMargins(int x, int y)
{
    itemTextMarginX_ = x;
    itemTextMarginY_ = y;
}

void SelectorController::setValue(int index, bool write)
{
    // An unchanged index ends here, so it is neither written nor repainted. An index of -1 is
    // accepted and clears the selection without a write.
    if (index == current_ || index < -1 || index >= items_.size())
        return;
    current_ = index;
    if (index != -1) {
        // Off for changes that come from the parameter itself, which would otherwise be written
        // straight back.
        if (write)
            setVal(static_cast<uint32_t>(index));
        shownText_ = items_[index]->text;
    }
    update();
}

void SelectorController::notify(ParamChangeEvent* event)
{
    // An index the list does not have leaves the selection as it is.
    if (event->value() >= static_cast<uint32_t>(items_.size()))
        return;
    // The unsigned check above also drops 0xFFFFFFFF, which would turn into -1 here and clear the
    // selection.
    setValue(static_cast<int>(event->value()), false);
}

void SelectorController::slotItemSelected(int index)
{
    setValue(index, true);
    // Emitted even when the chosen entry was already current and setValue() did nothing.
    emit selected(index);
}

void SelectorController::slotOpenPopup()
{
    if (isEnabled())
        pressOpen();
}

void SelectorController::slotDestroyMenuBox()
{
    // Only the end of the popup in use closes the control.
    if (sender() && sender() != popup_)
        return;
    popupOpen_ = false;
    update();
    // From here on pressOpen() may create a new list.
    popup_ = nullptr;
}

void SelectorController::pressOpen()
{
    popupOpen_ = true;
    update();
    if (!popup_)
        openPopup();
}

// Ends only the pressed look of the control; the popup stays open and popup_ stays set.
void SelectorController::releaseOpen(bool inside)
{
    const bool wasOpen = popupOpen_;
    popupOpen_ = false;
    if (wasOpen || inside)
        update();
}

bool SelectorController::popupAllowed() const { return isEnabled() && !items_.isEmpty(); }

int SelectorController::textWiden(int rowTextWidth) const
{
    if (!autoWidth)
        return 0;
    // If the widest text needs 120 pixels and the row has 90, the result is 30; a text that fits
    // gives 0.
    return std::max(0, widestText_ - rowTextWidth);
}

void SelectorController::styleList(MenuBox* list) const
{
    list->setFont(font());
    list->pressedTextColor = pressedTextColor;
    if (!itemImage.isEmpty())
        list->setRowImage(NS_ImageStrip::load(itemImage));
    list->alignment = popupAlignment();
    list->itemBgColor = itemBgColor;
    list->itemHighlightBgColor = itemHighlightBgColor;
    list->itemTextColor = itemTextColor;
    list->itemHighlightTextColor = itemHighlightTextColor;
    list->numberOffset = numberOffset;
}

void SelectorController::addRow(MenuBox* list, const ItemData& entry, const QRect& rect, const QRect& textRect)
{
    // The popup gets row objects of its own, so clearItem() does not free anything an open list is
    // showing.
    auto* row = new MenuBox::ItemData;
    row->rect = rect;
    row->textRect = textRect;
    row->numberRect = entry.numberRect;
    row->text = entry.text;
    row->italic = entry.italic;
    list->addItem(row);
}

void SelectorController::attachPopup(MenuBox* list)
{
    // Set before the list can report its end, because slotDestroyMenuBox() ignores any other
    // sender.
    popup_ = list;
    connect(list, &MenuBox::selected, this, &SelectorController::slotItemSelected);
    list->setSelected(current_);
    connect(list, &MenuBox::destroyMenuBox, this, &SelectorController::slotDestroyMenuBox);
}

void SelectorController::openPopup()
{
    if (!popupAllowed())
        return;
    auto* list = new MenuBox(this, Qt::Popup);
    // The list deletes itself on closing, so popup_ must be cleared by its destroyMenuBox signal
    // and not used after that.
    list->setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = list->palette();
    if (popupBgColor.isValid())
        pal.setBrush(QPalette::Window, popupBgColor);
    if (itemTextColor.isValid())
        pal.setColor(QPalette::WindowText, itemTextColor);
    // Set after the colour, so a background image replaces popupBgColor.
    if (!popupBackground.isNull())
        pal.setBrush(QPalette::Window, QBrush(popupBackground));
    list->setPalette(pal);
    list->setAutoFillBackground(true);
    styleList(list);

    // Taken from the first row and applied to every row and to the default popup width, which
    // keeps the rows aligned.
    const int widen = textWiden(items_.first()->textRect.width());
    int content = 0;
    for (int i = 0; i < items_.size(); ++i) {
        const ItemData& entry = *items_[i];
        addRow(list, entry, entry.rect.adjusted(0, 0, widen, 0), entry.textRect.adjusted(0, 0, widen, 0));
        // Spacing counts between rows but not after the last: three rows of 20 with spacing 2 make
        // 64.
        content += entry.rect.height() + (i + 1 < items_.size() ? itemSpacing : 0);
    }
    attachPopup(list);

    // Without an offset, the list's top edge lies on the control's bottom pixel row.
    list->move(mapToGlobal(QPoint(popupOffset.x(), height() - 1 + popupOffset.y())));
    // A size of 0 by 0 counts as not set, like an invalid one, and the list is then sized from its
    // rows.
    if (popupSize.isValid() && !popupSize.isNull())
        list->resize(popupSize);
    else
        list->resize(width() + widen, content + 2 * itemMarginY_);
    // Has to follow the move and the resize, since the correction depends on the final geometry.
    adjustPositionToRect(list);
    list->show();
}

void SelectorController::adjustPositionToRect(QWidget* w) { NS_PopupPlacement::keepOnScreen(w); }

void SelectorController::drawFace(QPainter* painter, const QString& text, bool italic) const
{
    drawBackground(painter);
    drawLabel(painter, text, italic);
}

void SelectorController::drawBackground(QPainter* painter) const
{
    // An invalid colour means no fill, which leaves whatever is already behind the control
    // visible.
    if (isEnabled()) {
        if (bgColor.isValid())
            painter->fillRect(rect(), bgColor);
    } else if (disabledBgColor.isValid()) {
        painter->fillRect(rect(), disabledBgColor);
    }
}

void SelectorController::drawLabel(QPainter* painter, const QString& text, bool italic) const
{
    QFont f = font();
    f.setItalic(italic);
    painter->setFont(f);
    // Each state has its own colour and falls back to the matching palette group when that is
    // invalid.
    if (!isEnabled())
        painter->setPen(disabledTextColor.isValid() ? disabledTextColor
                                                    : palette().color(QPalette::Disabled, QPalette::WindowText));
    else
        painter->setPen(textColor.isValid() ? textColor : palette().color(QPalette::WindowText));
    // Text too long for textRect is cut at the right with an ellipsis.
    const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, alignment, shown);
}
