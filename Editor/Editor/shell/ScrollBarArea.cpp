/*
 * Builds the strip scroll bar and refits it when the digital layout changes. Each layout kind
 * picks a handle image and a maximum, or hides the bar, and paintEvent then leaves the background
 * out as well. Position and range are in pixels, 51 to a strip.
 */
#include "ScrollBarArea.h"

#include "ScrollBarController.h"
#include "SetupData.h"

#include <QPainter>
#include <QPixmap>

namespace {

const QRect& BACKGROUND_RECT()
{
    // A QRect made from two points includes both corners: this one is 814 by 24 pixels.
    static const QRect rect(QPoint(0, 0), QPoint(813, 23));
    return rect;
}

const QRect& SCROLLBAR_RECT()
{
    static const QRect rect(QPoint(0, 5), QPoint(813, 20));
    return rect;
}

const char kHandle24[] = ":/images/zq_640_scroll.png";
const char kHandle18[] = ":/images/zq_640_scroll_l.png";

}  // namespace

ScrollBarController* NS_ScrollBarArea::makeBar(QWidget* parent, const QRect& rect, const QString& handle,
                                               int maximum, int pageStep, int singleStep)
{
    auto* bar = new ScrollBarController(parent);
    bar->setGeometry(rect);
    bar->setFocusPolicy(Qt::ClickFocus);
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    bar->setOrientation(Qt::Horizontal);
    bar->setHandleImage(QPixmap(handle));
    bar->setRange(0, maximum);
    bar->setPageStep(pageStep);
    bar->setSingleStep(singleStep);
    bar->setValue(0);
    bar->setInvertedControls(false);
    return bar;
}

ScrollBarArea::ScrollBarArea(QWidget* parent, SetupData* doc) : BaseArea(parent, doc)
{
    setGeometry(BACKGROUND_RECT());
    setAutoFillBackground(true);
    background_ = QImage(":/images/zq_640_back_scroll.png");
    // 408 is eight steps of 51, the same range as layout kind 0, so the bar is usable before any
    // layout signal comes.
    scrollBar_ = NS_ScrollBarArea::makeBar(this, SCROLLBAR_RECT(), kHandle24, 408, 51, 51);
    scrollBar_->setScrollUpImage(QPixmap(":/images/zq_btn_ch_select_l.png"));
    scrollBar_->setScrollDownImage(QPixmap(":/images/zq_btn_ch_select_r.png"));
    if (doc_)
        connect(doc_, &SetupData::digitalLayoutChanged, this, &ScrollBarArea::slotDigitalLayoutChanged);
}

void ScrollBarArea::slotDigitalLayoutChanged()
{
    if (doc_) {
        // The resets compare the pixel position with strip counts: any
        // position past the first few pixels goes back to the first strip.
        switch (doc_->layoutKind()) {
        case 0:
            scrollBar_->setHandleImage(QPixmap(kHandle24));
            // Position 51, one strip along, goes back to 0; a position of 8 would stay.
            if (scrollBar_->value() >= 9)
                scrollBar_->setValue(0);
            scrollBar_->setMaximum(408);
            scrollBar_->show();
            break;
        case 1:
        case 2:
            scrollBar_->setHandleImage(QPixmap(kHandle18));
            // The reset comes before the maximum shrinks: from 408 the bar goes straight to 0
            // instead of being clamped to 102, two strips, on the way.
            if (scrollBar_->value() >= 3)
                scrollBar_->setValue(0);
            scrollBar_->setMaximum(102);
            scrollBar_->show();
            break;
        default:
            // The position goes to 0 before the bar hides, as no handle is left to scroll back
            // with.
            if (scrollBar_->value() != 0)
                scrollBar_->setValue(0);
            scrollBar_->hide();
            break;
        }
    }
    update();
}

void ScrollBarArea::paintEvent(QPaintEvent*)
{
    if (scrollBar_->isHidden())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, background_);
}
