/*
 * Builds an input strip on top of the shared controls and keeps it in step with the document. The
 * base constructor has already set the strip and channel and bound mute, solo, pan and level; this
 * part adds the rest and connects the document's signals. A change of mix or channel assignment
 * binds the controls again, while a new digital layout refreshes the icon and name. The insert
 * point runs both ways: a menu choice goes to the document and the effect manager, and a change of
 * either insert patch comes back through patchChanged to the menu.
 */
#include "DoDevaz.h"

#include "EffectManager.h"
#include "EffectModule.h"
#include "LabelController.h"
#include "MeterController.h"
#include "NotificationController.h"
#include "P48VModule.h"
#include "PopupMenuBoxController2.h"
#include "SendModule.h"
#include "SetupData.h"
#include "SimpleToggleButtonController.h"
#include "StripStyle.h"
#include "ItemIds.h"

const char DoDevaz::ICON_ANALOG_IMAGE[] = ":/images/zq_icon_analog.png";
const char DoDevaz::ICON_LINE_IMAGE[] = ":/images/zq_icon_line.png";
const char DoDevaz::ICON_ADAT_IMAGE[] = ":/images/zq_icon_adat.png";
const char DoDevaz::ICON_SPDIF_IMAGE[] = ":/images/zq_icon_adat.png";

// The images load on the first call and are shared by all strips. They live until the program
// ends, so the constructor may hand the label a pointer to one. A type outside 0..3 gets the
// analog icon.
const QImage& DoDevaz::iconImage(int type)
{
    static const QImage icons[] = {QImage(ICON_ANALOG_IMAGE), QImage(ICON_LINE_IMAGE), QImage(ICON_ADAT_IMAGE),
                                   QImage(ICON_SPDIF_IMAGE)};
    return icons[type >= 0 && type < 4 ? type : 0];
}

DoDevaz::DoDevaz(QWidget* parent, int position, SetupData* doc) : DoDevazBase(parent, position, doc)
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    const bool numbered = strip_ >= 0;
    watchPatches();
    icon_ = new LabelController(this, QPoint(24, 18), &iconImage(SetupData::doDevazType(strip_)), false);
    // On other strips hpf_ and phase_ stay null, so users of their getters have to check.
    if (SetupData::isMicCh(strip_)) {
        hpf_ = new SimpleToggleButtonController(this, QPoint(25, 53), ":/images/zq_btn_hpf.png", false);
        hpf_->setToolTip("HPF");
        hpf_->setIDs(ChHpfOnf, static_cast<uint16_t>(channel_), mem);
        phase_ = new SimpleToggleButtonController(this, QPoint(25, 79), ":/images/zq_btn_phase.png", false);
        phase_->setToolTip("Phase");
        phase_->setIDs(ChPhaseOnf, static_cast<uint16_t>(channel_), mem);
    }
    insertPoint_ = new PopupMenuBoxController2(this, QRect(QPoint(3, 107), QPoint(45, 117)), 15, 1, false);
    NS_StripStyle::stylePopup(insertPoint_);
    insertPoint_->addItem("INS.FX");
    insertPoint_->addItem("MON.FX");
    // The menu's signal is connected further down, so this starting value can't reach
    // slotEffectInsertPointChanged and overwrite the document.
    insertPoint_->setValue(0, false);
    meter_ = new MeterController(this, QPoint(10, 21), ":/images/zq_640_meter_led_s_on.png", QString(), 1);
    if (numbered)
        meter_->setMeterObserver(static_cast<unsigned short>(strip_), doc_ ? doc_->modelService() : nullptr);
    effect_ = new EffectModule(this, QRect(QPoint(2, 127), QPoint(44, 176)), position_, doc_,
                               ":/images/zq_back_effect.png", QPoint(0, 4));
    int group = 0;
    if (SetupData::isValidP48V(strip_, &group)) {
        p48v_ = new P48VModule(this, group, doc_);
        p48v_->move(8, 372);
    }
    new NotificationController(mem, this, PatchFxSend, 0, SLOT(slotUpdateReverbSend()), Qt::AutoConnection);

    connect(insertPoint_, &PopupMenuBoxController2::selected, this, &DoDevaz::slotEffectInsertPointChanged);
    if (doc_) {
        connect(doc_, &SetupData::outputChannelChanged, this, &DoDevaz::slotOutputChannelChanged);
        connect(doc_, &SetupData::assignPrmCh, this, &DoDevaz::slotReassignPrmCh);
        connect(doc_, &SetupData::digitalLayoutChanged, this, &DoDevaz::slotDigitalLayoutChanged);
        connect(doc_, &SetupData::fxInsPointChanged, this, &DoDevaz::slotUpdateEffectInsertPoint);
    }
    // Sets the send's state at once, without waiting for the first change of the patch or the mix.
    slotUpdateReverbSend();
}

// Runs again whenever the channel assignment changes, since each notification is tied to one
// channel. The pointers are cleared before the early return; otherwise a later call would delete
// the same objects twice.
void DoDevaz::watchPatches()
{
    delete prePatch_;
    delete postPatch_;
    prePatch_ = postPatch_ = nullptr;
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (!mem || strip_ < 0)
        return;
    const auto channel = static_cast<uint16_t>(channel_);
    prePatch_ = new NotificationController(mem, this, ChFxInsPrePatch, channel,
                                           SLOT(slotChFxInsPrePatchChanged(UINT32)), Qt::AutoConnection);
    postPatch_ = new NotificationController(mem, this, ChFxInsPostPatch, channel,
                                            SLOT(slotChFxInsPostPatchChanged(UINT32)), Qt::AutoConnection);
}

// The range check matters because bindControls adds the mix to a parameter id without checking it.
void DoDevaz::slotOutputChannelChanged(int mix)
{
    if (mix < 0 || mix > 3 || strip_ < 0)
        return;
    bindControls(mix);
    slotUpdateReverbSend();
}

void DoDevaz::slotUpdateReverbSend()
{
    IZQMemAPI* mem = doc_ ? doc_->memApi() : nullptr;
    if (!mem || !send_)
        return;
    // The send is live only on the mix that feeds the reverb.
    uint32_t feeding = 0;
    mem->GetPrm(PatchFxSend, 0, &feeding, 0);
    send_->setSendEnabled(static_cast<int>(feeding) == doc_->outputChannel());
}

// Uses channel_ as it stands, so the new assignment must be in place before this runs. The range
// check also drops strips without a number, and it makes send_ usable unchecked, because the base
// class creates it for strips up to 27.
void DoDevaz::slotReassignPrmCh()
{
    // Strips 0-7 never move.
    if (strip_ < 8 || strip_ > 27)
        return;
    meter_->setMeterObserver(static_cast<unsigned short>(strip_), doc_->modelService());
    bindControls(doc_->outputChannel());
    send_->setIDs(ChSendFxBusLevel, static_cast<unsigned short>(channel_));
    watchPatches();
}

void DoDevaz::slotDigitalLayoutChanged()
{
    // Comes first because the icon and the name below are looked up from strip_ after it.
    changeChannelInfo();
    effect_->changeChannelInfo();
    icon_->replaceImage(iconImage(SetupData::doDevazType(strip_)));
    name_->setText(SetupData::getMixerChannelName(strip_));
    update();
    slotUpdateReverbSend();
}

// Shared by the pre and post patch notifications, which don't say which of the two changed. The
// menu is therefore set from the position the document reports, not from the value received.
void DoDevaz::patchChanged(UINT32 value)
{
    if (strip_ < 0)
        return;
    effect_->chFxInsPrePostPatchChanged(value);
    if (EffectManager* em = doc_->effectManager())
        em->changeFxInsPatch(strip_);
    insertPoint_->setValue(doc_->fxInsPosStatus(strip_) != 0 ? 1 : 0, false);
}

void DoDevaz::slotChFxInsPrePatchChanged(UINT32 value) { patchChanged(value); }

void DoDevaz::slotChFxInsPostPatchChanged(UINT32 value) { patchChanged(value); }

// The document is written first, then the effect manager moves an effect that is assigned to the
// strip. With no effect assigned, a stereo strip's partner is written here instead: strip_ ^ 1
// turns 6 into 7 and 7 into 6.
void DoDevaz::slotEffectInsertPointChanged(int index)
{
    if (strip_ < 0 || !doc_)
        return;
    const int point = index != 0 ? 1 : 0;
    doc_->setFxInsPosStatus(strip_, point);
    EffectManager* em = doc_->effectManager();
    if (em && em->isEffectAssigned(strip_))
        em->changeEffectInsertPoint(strip_, index);
    else if (doc_->isStereo(strip_))
        doc_->setFxInsPosStatus(strip_ ^ 1, point);
}

void DoDevaz::slotUpdateEffectInsertPoint(int strip, int value)
{
    // The signal carries a strip number and reaches each strip, so others ignore it. The second
    // test keeps a strip without a number from matching a negative one.
    if (strip == strip_ && strip_ >= 0)
        insertPoint_->setValue(value, false);
}

void DoDevaz::setLink(bool on)
{
    if (strip_ < 0)
        return;
    // Unlinking only shows the slot again; the insert point and effect type copied while linking
    // stay as they are.
    if (!on) {
        effect_->show();
        return;
    }
    effect_->hide();
    // Clearing the lowest bit gives the even strip of the pair, so strip 5 copies the settings of
    // strip 4.
    const int even = strip_ & ~1;
    doc_->setFxInsPosStatus(even + 1, doc_->fxInsPosStatus(even));
    doc_->setChFxTypeStatus(even + 1, doc_->chFxTypeStatus(even));
}
