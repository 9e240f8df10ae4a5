/*
 * openPopup builds a new ComboBoxListFrame on each opening that is allowed, from geometry and
 * entries kept here. setScrollBar fixes the popup's size and list rectangle; without it the popup
 * is made high enough for the rows. addItem stores rows one pitch apart, and openPopup fits their
 * widths to the current list. The frame stays hidden with updates off until rows, size, scroll
 * position and place are settled.
 */
#include "CustomComboBoxController.h"

#include "CScrollBar.h"
#include "ComboBoxListFrame.h"
#include "MenuBox.h"

#include <algorithm>

CustomComboBoxController::CustomComboBoxController(QWidget* parent, const QRect& rect, const QPoint& buttonPos,
                                                   const QString& buttonImage, int itemHeight, int itemSpacing,
                                                   bool fourFrames)
    : ComboBoxController(parent, rect, buttonPos, buttonImage, itemHeight, itemSpacing, fourFrames),
      rowPitch_(itemHeight + itemSpacing)
{
    const int w = width();
    popupSize = QSize(w, 0);
    // The bottom lies one above the top, so the list has no height until setScrollBar or openPopup
    // gives it one.
    listRect_ = QRect(QPoint(itemMarginX_, itemMarginY_), QPoint(w - 1 - itemMarginX_, itemMarginY_ - 1));
    savedListRect_ = listRect_;
}

void CustomComboBoxController::setScrollBar(const QSize& popupSize, const QRect& listRect,
                                            const QRect& scrollBarRect, const QString& up, const QString& down,
                                            const QString& handleTop, const QString& handleBottom,
                                            const QString& handleGrip, const QString& handleBody, bool frameLine)
{
    this->popupSize = popupSize;
    listRect_ = listRect;
    scrollBarRect_ = scrollBarRect;
    images_ = QStringList{up, down, handleTop, handleBottom, handleGrip, handleBody};
    frameLine_ = frameLine;
    // openPopup may widen listRect_, so the configured rectangle is kept for a later opening that
    // needs the scroll bar's column again.
    savedListRect_ = listRect;
    scrollBarConfigured_ = true;
}

void CustomComboBoxController::addItem(const QString& text, bool italic, const QVariant& value)
{
    // Measured only while autoWidth is set, so the flag must be on before the items are added.
    if (autoWidth)
        widestText_ = std::max(widestText_, fontMetrics().horizontalAdvance(text));
    const int top = items_.size() * rowPitch_;
    auto* entry = new ItemData;
    entry->text = text;
    entry->italic = italic;
    entry->value = value;
    // With an item height of 17 and a spacing of 1 the pitch is 18, and the third entry covers y =
    // 36 to 52.
    entry->rect = QRect(QPoint(0, top), QPoint(listRect_.width() - 1, top + itemHeight - 1));
    entry->textRect = entry->rect.adjusted(itemTextMarginX_, itemTextMarginY_, -itemTextMarginX_, -itemTextMarginY_);
    items_.append(entry);
}

void CustomComboBoxController::openPopup()
{
    // Told before the list is looked at: an empty one may fill.
    if (isEnabled())
        emit opening();
    if (!popupAllowed())
        return;
    const int n = items_.size();
    const int w = width();
    // The last row needs no spacing after it.
    const int content = n * rowPitch_ - itemSpacing;
    if (scrollBarConfigured_) {
        // A list that fits takes over the scroll bar's column. Only the width changes, so this
        // height test gives the same answer at the next opening.
        if (content > listRect_.height())
            listRect_ = savedListRect_;
        else
            listRect_.setWidth(w - 2 * itemMarginX_);
    } else {
        popupSize = QSize(w, n * rowPitch_ + 2 * itemMarginY_);
        listRect_ = QRect(QPoint(itemMarginX_, itemMarginY_),
                          QPoint(w - 1 - itemMarginX_, itemMarginY_ + n * rowPitch_ - 1));
    }
    // Same formula as in ComboBoxListFrame::setSliderPos; the two must agree, or the bar's range
    // and the rows in view would differ.
    const int visibleRows = (listRect_.height() + 1) / std::max(1, rowPitch_);
    auto* frame = new ComboBoxListFrame(parentWidget_, popupSize, listRect_, rowPitch_, scrollBarRect_, images_,
                                        n - visibleRows, frameLine_, frameLineColor);
    MenuBox* list = frame->list();
    frame->hide();
    frame->setUpdatesEnabled(false);

    QPalette pal = frame->palette();
    // A background picture takes precedence over the colour. It also turns off automatic widening
    // further down.
    if (!popupBackground.isNull())
        pal.setBrush(QPalette::Window, QBrush(popupBackground));
    else if (popupBgColor.isValid())
        pal.setBrush(QPalette::Window, popupBgColor);
    frame->setPalette(pal);
    if (popupBgColor.isValid())
        list->setPalette(QPalette(popupBgColor));
    if (frame->scrollBar() && scrollBarColor.isValid()) {
        frame->scrollBar()->setPalette(QPalette(scrollBarColor));
        frame->scrollBar()->setAutoFillBackground(true);
    }

    int widen = 0;
    if (autoWidth && popupBackground.isNull()) {
        // Room for text in a row. If this is 90 and the widest text is 120, the popup grows by 30,
        // but by no more than the control's own width.
        const int m = listRect_.width() - 2 * itemTextMarginX_;
        if (widestText_ > m)
            widen = std::min(w, widestText_ - m);
    }
    styleList(list);
    int listContent = 0;
    for (const ItemData* entry : qAsConst(items_)) {
        QRect rect = entry->rect;
        // The stored width dates from addItem, and listRect_ may have changed since, so the right
        // edge is set anew.
        rect.setRight(rect.left() + listRect_.width() - 1);
        const QRect textRect =
            rect.adjusted(itemTextMarginX_, itemTextMarginY_, -itemTextMarginX_, -itemTextMarginY_);
        addRow(list, *entry, rect.adjusted(0, 0, widen, 0), textRect.adjusted(0, 0, widen, 0));
        listContent += rowPitch_;
    }
    attachPopup(list);

    // One pixel lower than the plain combo box's popup.
    frame->move(mapToGlobal(QPoint(popupOffset.x(), height() + popupOffset.y())));
    // Must come before expandFrame, which reads the list's height for the scroll range and adds
    // widen to the width itself.
    list->resize(listRect_.width(), listContent);
    frame->expandFrame(widen, listContent - listRect_.height());
    frame->setSliderPos(current_);
    frame->setUpdatesEnabled(true);
    // Done after expandFrame, since the frame has its final size only then.
    adjustPositionToRect(frame);
    frame->show();
}
