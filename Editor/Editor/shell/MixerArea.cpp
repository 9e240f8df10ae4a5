/*
 * Lays twelve strip pairs side by side and sizes the area to the strips that the digital layout
 * provides. A layout change picks another name bar, resizes the widget and repaints. The pairs are
 * never rebuilt or hidden here; the ones beyond the new width are clipped as children of this
 * widget.
 */
#include "MixerArea.h"

#include "ChUnit.h"
#include "LayoutImages.h"
#include "SetupData.h"

#include <QPainter>

namespace {

// By layout kind; the two 12-strip layouts share the fourth.
const char* const kNameBars[NS_LayoutImages::kKinds] = {
    ":/images/zq_ch_name_bar_1.png", ":/images/zq_ch_name_bar_2.png", ":/images/zq_ch_name_bar_3.png",
    ":/images/zq_ch_name_bar_4.png", ":/images/zq_ch_name_bar_5.png", ":/images/zq_ch_name_bar_6.png",
    ":/images/zq_ch_name_bar_7.png", ":/images/zq_ch_name_bar_4.png"};

// A pair takes two of these, which is the 102 pixel step used in the constructor.
constexpr int kStripWidth = 51;

}  // namespace

MixerArea::MixerArea(QWidget* parent, SetupData* doc)
    : BaseArea(parent, doc), nameBars_(NS_LayoutImages::load(kNameBars))
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    for (int i = 0; i < kPairs; ++i)
        pairs_.append(new ChUnit(this, 2 * i, doc_, QRect(QPoint(102 * i, 17), QPoint(102 * i + 99, 513)),
                                 ":/images/zq_back_640_ch.png"));
    if (doc_) {
        connect(doc_, &SetupData::digitalLayoutChanged, this, &MixerArea::slotDigitalLayoutChanged);
        slotDigitalLayoutChanged();
    }
}

void MixerArea::slotDigitalLayoutChanged()
{
    if (doc_) {
        nameBar_ = NS_LayoutImages::pick(nameBars_, doc_->layoutKind());
        // With 18 strips the width is 918, exactly where the tenth pair begins.
        resize(doc_->channelStripNums() * kStripWidth, height());
    }
    update();
}

void MixerArea::paintEvent(QPaintEvent*)
{
    if (nameBar_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(1, 2, nameBar_);
}
