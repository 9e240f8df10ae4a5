/*
 * Runs the DAW return strip, which shows small meters and pan controls in the mixer view and large
 * meters without pan in the meter view. The constructor makes both meter pairs, and
 * slotViewTypeChanged shows one pair and moves the lower controls to match. A change of output mix
 * rebinds the controls and points the DAW meter patch at the same mix.
 */
#include "DawUnit.h"

#include "DialController.h"
#include "FaderController.h"
#include "IgnoreMouseWidget.h"
#include "LabelController.h"
#include "MeterController.h"
#include "SetupData.h"
#include "SimpleToggleButtonController.h"
#include "TextSliderController.h"
#include "ItemIds.h"

namespace {

constexpr int kDawStrip = 28;

// Where the lower controls sit in each view.
struct ViewLayout {
    int height;
    QPoint mute, solo, faderShield, fader, levelField, name;
};
// Indexed by view type: row 0 is the mixer, row 1 the meter view. From the first to the second the
// controls move up 151 pixels, as the fader does from 300 to 149, and the height shrinks by 153.
const ViewLayout kViews[] = {
    {496, {4, 311}, {4, 337}, {26, 296}, {32, 300}, {1, 463}, {1, 482}},
    {343, {4, 160}, {4, 186}, {26, 145}, {32, 149}, {1, 312}, {1, 331}},
};

}  // namespace

DawUnit::DawUnit(QWidget* parent, SetupData* doc) : DoDevazBase(parent, 0, kDawStrip, 0, doc)
{
    IModelService* service = doc_ ? doc_->modelService() : nullptr;
    const char small[] = ":/images/zq_640_meter_led_s_on.png";
    const char large[] = ":/images/zq_640_meter_led_l_on.png";
    small_[0] = new MeterController(this, QPoint(15, 21), small, QString(), 1);
    small_[1] = new MeterController(this, QPoint(31, 21), small, QString(), 1);
    large_[0] = new MeterController(this, QPoint(12, 8), large, QString(), 2);
    large_[1] = new MeterController(this, QPoint(30, 8), large, QString(), 2);
    for (int i = 0; i < 2; ++i) {
        // The small and large meter of a side observe the same number: 28 for the first, 29 for
        // the second.
        small_[i]->setMeterObserver(static_cast<unsigned short>(kDawStrip + i), service);
        large_[i]->setMeterObserver(static_cast<unsigned short>(kDawStrip + i), service);
    }
    if (doc_) {
        connect(doc_, &SetupData::outputChannelChanged, this, &DawUnit::slotOutputChannelChanged);
        connect(doc_, &SetupData::viewTypeChanged, this, &DawUnit::slotViewTypeChanged);
    }
    // Comes last because it shows, hides and moves the meters created above.
    slotViewTypeChanged(doc_ ? doc_->viewType() : 0);
}

void DawUnit::slotOutputChannelChanged(int mix)
{
    if (mix < 0 || mix > 3)
        return;
    bindControls(mix);
    if (IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr)
        mem->SetPrm(PatchDawMeter, 0, static_cast<uint32_t>(mix), 0, 0, true);
}

void DawUnit::slotViewTypeChanged(int view)
{
    // Other views, such as setup (2) and about (3), leave the layout as it is; the check also
    // keeps the index into kViews in range.
    if (view != 0 && view != 1)
        return;
    const bool mixer = view == 0;
    for (int i = 0; i < 2; ++i) {
        small_[i]->setVisible(mixer);
        large_[i]->setVisible(!mixer);
    }
    panDial_->setVisible(mixer);
    panField_->setVisible(mixer);
    panShield_->setVisible(mixer);
    const ViewLayout& l = kViews[view];
    resize(width(), l.height);
    mute_->move(l.mute);
    solo_->move(l.solo);
    faderShield_->move(l.faderShield);
    fader_->move(l.fader);
    levelField_->move(l.levelField);
    name_->move(l.name);
}
