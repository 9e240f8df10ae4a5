/*
 * The scroll bar's value is the index of the top row, and the other ways of scrolling work by
 * changing that value. Wheel steps and highlighted rows set it, valueChanged calls
 * slotScrollOffset, and that moves the scroll area's hidden vertical bar by whole rows. Without a
 * valid scroll bar rectangle scrollBar_ stays null and the scrolling methods do nothing. The
 * caller sizes the list first, then calls expandFrame, then setSliderPos. Closing the frame, by a
 * choice, Escape or an outside press, also deletes it.
 */
#include "ComboBoxListFrame.h"

#include "CScrollBar.h"
#include "MenuBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// Takes every press delivered to the frame itself; one outside closes it.
// Presses on the list or the scroll bar go to them and never pass here.
class ComboBoxListFrame::MyEventFilter : public QObject {
public:
    explicit MyEventFilter(ComboBoxListFrame* frame) : QObject(frame), frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != frame_ || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        // A popup also receives presses made outside it. It is a top-level window, so
        // frameGeometry is in global coordinates and must be compared with globalPos.
        if (!frame_->frameGeometry().contains(press->globalPos()))
            frame_->close();
        return true;
    }

private:
    ComboBoxListFrame* frame_;
};

ComboBoxListFrame::ComboBoxListFrame(QWidget* parent, const QSize& popupSize, const QRect& listRect, int rowPitch,
                                     const QRect& scrollBarRect, const QStringList& images, int hiddenRows,
                                     bool frameLine, const QColor& frameLineColor)
    : QWidget(parent, Qt::Popup),
      filter_(new MyEventFilter(this)),
      scrollArea_(new CustomScrollArea(this)),
      rowPitch_(rowPitch),
      listRect_(listRect),
      scrollBarRect_(scrollBarRect),
      popupSize_(popupSize),
      frameLine_(frameLine),
      frameLineColor_(frameLineColor)
{
    installEventFilter(filter_);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setMouseTracking(true);
    resize(popupSize);

    scrollArea_->setGeometry(listRect);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden, but still in use: slotScrollOffset moves the list through this bar's value.
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::ClickFocus);
    list_ = new MenuBox(scrollArea_, Qt::WindowFlags());
    list_->setAttribute(Qt::WA_DeleteOnClose);
    scrollArea_->setWidget(list_);
    // The keyboard goes to the list when the popup opens: the scroll area
    // took the focus the list gave itself.
    list_->setFocus();

    if (scrollBarRect.isValid()) {
        scrollBar_ = new CScrollBar(this);
        scrollBar_->setGeometry(scrollBarRect);
        scrollBar_->setFocusPolicy(Qt::ClickFocus);
        scrollBar_->setContextMenuPolicy(Qt::NoContextMenu);
        scrollBar_->setOrientation(Qt::Vertical);
        const auto image = [&images](int i) { return i < images.size() ? images[i] : QString(); };
        scrollBar_->loadImages(image(0), image(1), image(2), image(3), image(4), image(5));
        // One step is one row: 12 rows with 8 visible give 0 to 4. A list shorter than the frame
        // passes a negative count, which becomes 0.
        scrollBar_->setRange(0, std::max(0, hiddenRows));
        scrollBar_->setPageStep(1);
        scrollBar_->setValue(0);
        connect(scrollBar_, &QScrollBar::valueChanged, this, &ComboBoxListFrame::slotScrollOffset);
    }

    connect(list_, &MenuBox::selected, this, &ComboBoxListFrame::slotItemSelected);
    connect(list_, &MenuBox::mouseWheelScrollUp, this, &ComboBoxListFrame::slotMouseWheelScrollUp);
    connect(list_, &MenuBox::mouseWheelScrollDown, this, &ComboBoxListFrame::slotMouseWheelScrollDown);
    connect(list_, &MenuBox::highlighted, this, &ComboBoxListFrame::slotHighlighted);
    connect(list_, &MenuBox::escapePressed, this, &QWidget::close);
}

void ComboBoxListFrame::slotItemSelected(int) { close(); }

void ComboBoxListFrame::slotScrollOffset(int)
{
    const int p = scrollBar_ ? scrollBar_->value() : 0;
    // firstRow_ remembers the last row applied, so an unchanged value does not move the list
    // again.
    if (p == firstRow_)
        return;
    firstRow_ = p;
    // Row p becomes the top row.
    scrollArea_->verticalScrollBar()->setValue(p * rowPitch_);
}

void ComboBoxListFrame::slotMouseWheelScrollUp()
{
    // The up signal raises the value, so the next later row comes into view; the maximum stops it
    // at the last page.
    if (scrollBar_)
        scrollBar_->setValue(std::min(scrollBar_->value() + 1, scrollBar_->maximum()));
}

void ComboBoxListFrame::slotMouseWheelScrollDown()
{
    if (scrollBar_)
        scrollBar_->setValue(std::max(scrollBar_->value() - 1, scrollBar_->minimum()));
}

void ComboBoxListFrame::slotHighlighted(int row) { setSliderPos(row); }

void ComboBoxListFrame::setSliderPos(int row) const
{
    if (!scrollBar_ || row < 0)
        return;
    const int p = scrollBar_->value();
    // The added 1 makes up for a one-pixel spacing missing after the last row: a height of 143 at
    // a pitch of 18 still counts 8 rows.
    const int visible = (listRect_.height() + 1) / std::max(1, rowPitch_);
    // With p = 2 and 8 visible rows, rows 2 to 9 show. Row 1 gives next = 1, row 11 gives 11 - 8 +
    // 1 = 4, and row 5 returns without moving.
    int next = p;
    if (row < p)
        next = row;
    else if (row > p + visible - 1)
        next = row - visible + 1;
    else
        return;
    scrollBar_->setValue(std::clamp(next, scrollBar_->minimum(), scrollBar_->maximum()));
}

void ComboBoxListFrame::expandFrame(int widen, int overflow)
{
    const bool needScroll = overflow > 0;
    // A list that is too long keeps the configured height and scrolls. Otherwise overflow is zero
    // or negative and takes the unused height away: -54 makes the scroll area and the popup 54
    // lower.
    if (needScroll)
        overflow = 0;
    scrollArea_->resize(listRect_.width() + widen, listRect_.height() + overflow);
    list_->resize(listRect_.width() + widen, list_->height());
    if (scrollBar_) {
        scrollBar_->setVisible(needScroll);
        scrollBar_->move(scrollBarRect_.left() + widen, scrollBarRect_.top());
        // Uses the list height set by the caller. The range has to be in place before setSliderPos
        // runs, because the hidden bar clamps the offset it is given.
        scrollArea_->verticalScrollBar()->setRange(0, std::max(0, list_->height() - scrollArea_->height()));
        scrollArea_->viewport()->resize(scrollArea_->size());
        if (!needScroll) {
            // right() is the last column inside the list. A list ending at column 101 and a bar at
            // 104, 12 wide, leave a gap of 2, so the popup loses 14.
            const int gap = scrollBarRect_.left() - listRect_.right() - 1;
            widen -= scrollBar_->width() + gap;
        }
    }
    // Starts from the size given at construction, so repeated calls do not add up.
    resize(popupSize_.width() + widen, popupSize_.height() + overflow);
}

void ComboBoxListFrame::paintEvent(QPaintEvent*)
{
    if (!frameLine_ || !scrollBar_ || !scrollBar_->isVisible())
        return;
    QPainter painter(this);
    painter.setPen(frameLineColor_);
    const QRect bar = scrollBar_->geometry();
    painter.drawRect(bar.left() - 1, bar.top() - 1, bar.width(), bar.height());
}
