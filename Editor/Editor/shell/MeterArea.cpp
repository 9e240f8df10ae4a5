/*
 * Puts a row of 24 meters and a select bar over a black or image background and refits them
 * whenever the document's digital layout changes. The constructor builds the widgets first and
 * then runs the layout slot once by hand, because the signal only reports later changes. That slot
 * picks the background, binds each meter to the strip at its position, and sets the bar's width
 * and range. Without a document the meters stay unbound and only black is painted.
 */
#include "MeterArea.h"

#include "LayoutImages.h"
#include "MeterController.h"
#include "ScrollBarArea.h"
#include "ScrollBarController.h"
#include "SetupData.h"

#include <QPainter>

namespace {

// By layout kind; the two 12-strip layouts share one.
const char* const kBackgrounds[NS_LayoutImages::kKinds] = {
    ":/images/zq_back_640_meter_l_1.png", ":/images/zq_back_640_meter_l_2.png", ":/images/zq_back_640_meter_l_3.png",
    ":/images/zq_back_640_meter_s_1.png", ":/images/zq_back_640_meter_l_4.png", ":/images/zq_back_640_meter_m_1.png",
    ":/images/zq_back_640_meter_m_2.png", ":/images/zq_back_640_meter_s_1.png"};

// QRect takes both corners as inside, so this bar is 790 pixels wide and the next one 592.
const QRect kBar24(QPoint(13, 142), QPoint(802, 154));
const QRect kBar18(QPoint(13, 142), QPoint(604, 154));

}  // namespace

MeterArea::MeterArea(QWidget* parent, SetupData* doc)
    : BaseArea(parent, doc), backgrounds_(NS_LayoutImages::load(kBackgrounds))
{
    setGeometry(QRect(QPoint(0, 0), QPoint(813, 160)));
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    for (int i = 0; i < kMeters; ++i)
        meters_.append(
            new MeterController(this, QPoint(25 + 33 * i, 25), ":/images/zq_640_meter_led_l_on.png", QString(), 2));
    // Counts strips: 16 meters show at once.
    selectBar_ = NS_ScrollBarArea::makeBar(this, kBar24, ":/images/zq_serectbar_640_meter.png", 8, 1, 1);
    if (doc_) {
        connect(doc_, &SetupData::digitalLayoutChanged, this, &MeterArea::slotDigitalLayoutChanged);
        slotDigitalLayoutChanged();
    }
}

void MeterArea::assignMeterChId()
{
    if (!doc_)
        return;
    for (int position = 0; position < kMeters; ++position) {
        MeterController* meter = meters_[position];
        const int strip = doc_->getDoDevazNumber(position);
        // This test has to precede the cast below, which would turn -1 into strip 65535.
        if (strip == -1) {
            meter->hide();
            continue;
        }
        // Undoes a hide left by an earlier layout with fewer strips.
        meter->show();
        meter->setMeterObserver(static_cast<unsigned short>(strip), doc_->modelService());
    }
}

void MeterArea::slotDigitalLayoutChanged()
{
    if (doc_) {
        background_ = NS_LayoutImages::pick(backgrounds_, doc_->layoutKind());
        assignMeterChId();
        switch (doc_->layoutKind()) {
        case 0:
            selectBar_->setGeometry(kBar24);
            // The range is strips minus the 16 in view: 24 - 16 = 8 here, 18 - 16 = 2 in the next
            // case.
            if (selectBar_->value() > 8)
                selectBar_->setValue(0);
            selectBar_->setMaximum(8);
            break;
        case 1:
        case 2:
            selectBar_->setGeometry(kBar18);
            // Tested before the range shrinks, which would clamp it.
            if (selectBar_->value() > 2)
                selectBar_->setValue(0);
            selectBar_->setMaximum(2);
            break;
        default:
            // Every strip fits, so the bar goes back to 0 and gets an empty range. It keeps the
            // geometry it had before.
            if (selectBar_->value() != 0)
                selectBar_->setValue(0);
            selectBar_->setMaximum(0);
            selectBar_->show();
            break;
        }
    }
    update();
}

void MeterArea::setScrollPosition(int pos)
{
    scrollPos_ = pos;
    update();
}

void MeterArea::slotScrollChanged(int pos) { setScrollPosition(pos); }

void MeterArea::paintEvent(QPaintEvent*)
{
    if (!doc_ || background_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, background_);
}
