/*
 * Each button routes the edited mix to its own headphone output and shows whether that output
 * plays it. Clicks go out through NS_MixPatchButton::route(), and the lights are set by
 * NS_MixPatchButton::show() after a patch report, a change of the edited mix or a click that put
 * the button out. Both directions use mix_, which stays within 0 to 3.
 */
#include "HeadPhoneUnit.h"

#include "MixPatchButton.h"
#include "NotificationController.h"
#include "SetupData.h"
#include "ToggleButtonController.h"
#include "ItemIds.h"

namespace {

const char kImage[] = ":/images/zq_btn_hp.png";

}  // namespace

HeadPhoneUnit::HeadPhoneUnit(QWidget* parent, SetupData* doc)
    : QWidget(parent),
      headPhone1_(new ToggleButtonController(this, QPoint(3, 308), kImage, false)),
      headPhone2_(new ToggleButtonController(this, QPoint(26, 308), kImage, false)),
      doc_(doc)
{
    connect(headPhone1_, &ToggleButtonController::toggled, this, &HeadPhoneUnit::slotHeadPhone1Changed);
    connect(headPhone2_, &ToggleButtonController::toggled, this, &HeadPhoneUnit::slotHeadPhone2Changed);
    if (doc_) {
        const int mix = doc_->outputChannel();
        // A mix outside 0 to 3 leaves mix_ at 0.
        if (mix >= 0 && mix <= 3)
            mix_ = mix;
        connect(doc_, &SetupData::outputChannelChanged, this, &HeadPhoneUnit::slotOutputChannelChanged);
        connect(doc_, &SetupData::viewTypeChanged, this, &HeadPhoneUnit::slotViewTypeChanged);
    }
    // Their first reports light the buttons once the page is up.
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    // With a blocking queued connection the reporting thread waits until the slot has run, so the
    // report must come from a thread other than this widget's, or Qt deadlocks.
    new NotificationController(mem, this, PatchHeadPhone1Output, 0, SLOT(updateHeadPhone1Button()),
                               Qt::BlockingQueuedConnection);
    new NotificationController(mem, this, PatchHeadPhone2Output, 0, SLOT(updateHeadPhone2Button()),
                               Qt::BlockingQueuedConnection);
}

void HeadPhoneUnit::slotHeadPhone1Changed(bool isOn)
{
    // The mix is routed whichever way the button went; if the click put it out, the light is set
    // again from the patch.
    NS_MixPatchButton::route(doc_ ? doc_->memApi() : nullptr, PatchHeadPhone1Output, mix_);
    if (!isOn)
        updateHeadPhone1Button();
}

void HeadPhoneUnit::slotHeadPhone2Changed(bool isOn)
{
    NS_MixPatchButton::route(doc_ ? doc_->memApi() : nullptr, PatchHeadPhone2Output, mix_);
    if (!isOn)
        updateHeadPhone2Button();
}

void HeadPhoneUnit::updateHeadPhone1Button()
{
    NS_MixPatchButton::show(headPhone1_, doc_ ? doc_->memApi() : nullptr, PatchHeadPhone1Output, mix_);
    update();
}

void HeadPhoneUnit::updateHeadPhone2Button()
{
    NS_MixPatchButton::show(headPhone2_, doc_ ? doc_->memApi() : nullptr, PatchHeadPhone2Output, mix_);
    update();
}

void HeadPhoneUnit::slotOutputChannelChanged(int index)
{
    if (index < 0 || index > 3)
        return;
    // Stored first, because both updates compare their output with mix_.
    mix_ = index;
    updateHeadPhone1Button();
    updateHeadPhone2Button();
}

void HeadPhoneUnit::slotViewTypeChanged(int viewType)
{
    if (viewType != 0 && viewType != 1)
        return;
    // View 1 places the buttons 150 pixels higher than view 0.
    const int y = viewType == 0 ? 308 : 158;
    headPhone1_->move(3, y);
    headPhone2_->move(26, y);
}
