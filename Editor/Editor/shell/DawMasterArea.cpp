/*
 * Builds the column of DAW, master, output and headphone units at fixed places and paints the
 * background that suits the current view. The units are placed for the mixer view first and then
 * told the document's view, so the column also starts correctly in the meter view.
 */
#include "DawMasterArea.h"

#include "DawUnit.h"
#include "HeadPhoneUnit.h"
#include "MasterUnit.h"
#include "OutputUnit.h"
#include "SetupData.h"

#include <QPainter>

namespace {
const char METER_BGND_IMAGE[] = ":/images/zq_back_640_daw_master_meter.png";
const char MIXER_BGND_IMAGE[] = ":/images/zq_back_640_daw_master.png";
}  // namespace

DawMasterArea::DawMasterArea(QWidget* parent, SetupData* doc)
    : BaseArea(parent, doc), meterBackground_(METER_BGND_IMAGE), mixerBackground_(MIXER_BGND_IMAGE)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, Qt::black);
    setPalette(pal);
    dawUnit_ = new DawUnit(this, doc_);
    // Both corners count: 49 pixels wide and 496 high, the mixer height in DawUnit's layout table.
    dawUnit_->setGeometry(QRect(QPoint(4, 17), QPoint(52, 512)));
    masterUnit_ = new MasterUnit(this, doc_);
    masterUnit_->setGeometry(QRect(QPoint(55, 17), QPoint(121, 512)));
    outputUnit_ = new OutputUnit(this, doc_);
    outputUnit_->setGeometry(QRect(QPoint(124, 17), QPoint(172, 158)));
    headPhoneUnit_ = new HeadPhoneUnit(this, doc_);
    headPhoneUnit_->setGeometry(QRect(QPoint(126, 161), QPoint(172, 511)));
    if (doc_) {
        // The units lay themselves out for the view; the geometries above
        // are the mixer view's.
        const int view = doc_->viewType();
        // Must follow setGeometry, which overrides the height DawUnit chose in its own
        // constructor.
        dawUnit_->slotViewTypeChanged(view);
        masterUnit_->slotViewTypeChanged(view);
        headPhoneUnit_->slotViewTypeChanged(view);
        // The background depends on the view, so a view change needs a repaint.
        connect(doc_, &SetupData::viewTypeChanged, this, [this] { update(); });
    }
}

void DawMasterArea::paintEvent(QPaintEvent*)
{
    if (!doc_)
        return;
    QPainter painter(this);
    painter.drawImage(4, 0, doc_->viewType() == 1 ? meterBackground_ : mixerBackground_);
}
