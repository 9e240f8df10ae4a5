/*
 * Passes clicks on the on/off, edit and type controls to the effect manager, and shows the
 * manager's and the document's reports on the same controls. The report handlers act only when the
 * reported strip equals strip_ and strip_ is not negative. Buttons set from a report are switched
 * under a QSignalBlocker, so a report does not come back as a click. Without a document or manager
 * the controls are still built, but a click is passed to nobody.
 */
#include "EffectModule.h"

#include "EffectManager.h"
#include "PopupMenuBoxController2.h"
#include "SetupData.h"
#include "StripStyle.h"
#include "ToggleButtonController.h"

#include <QSignalBlocker>

EffectModule::EffectModule(QWidget* parent, const QRect& rect, int position, SetupData* doc,
                           const QString& background, const QPoint& origin)
    : BaseStrip(parent, position, doc)
{
    NS_StripStyle::setBackground(this, background);
    setGeometry(rect);
    setFont(NS_StripStyle::font(this));
    onOff_ = new ToggleButtonController(this, origin, ":/images/zq_btn_on.png", false);
    onOff_->setToolTip("Activate Effect");
    edit_ = new ToggleButtonController(this, origin + QPoint(22, 0), ":/images/zq_btn_e.png", true);
    // Editing needs an assigned effect, so the button stays disabled until a click, a report or
    // updateModule() enables it.
    edit_->setEnabled(false);
    type_ = new PopupMenuBoxController2(
        this, QRect(QPoint(origin.x(), origin.y() + 26), QPoint(origin.x() + 43, origin.y() + 36)), 15, 1, false);
    type_->singleItemMenuIsOpened(false);
    NS_StripStyle::stylePopup(type_);
    type_->addItem("Ch.Strip");
    type_->show();
    type_->setValue(0, true);

    connect(onOff_, &ToggleButtonController::toggled, this, &EffectModule::slotOnOffBtnClicked);
    connect(edit_, &ToggleButtonController::toggled, this, &EffectModule::slotEditBtnClicked);
    connect(type_, &PopupMenuBoxController2::selected, this, &EffectModule::slotEffectTypeSelected);
    if (EffectManager* em = doc_ ? doc_->effectManager() : nullptr) {
        connect(em, &EffectManager::effectOnOffValueChanged, this, &EffectModule::slotEffectOnOffValueChanged);
        connect(em, &EffectManager::effectEditValueChanged, this, &EffectModule::slotEffectEditValueChanged);
    }
    if (doc_)
        connect(doc_, &SetupData::chFxTypeChanged, this, &EffectModule::slotUpdateChFxType);
}

// The edit button follows the click at once, ahead of any report. Switching off also puts it out
// under a blocker, so slotEditBtnClicked() sends no edit request of its own.
void EffectModule::slotOnOffBtnClicked(bool on)
{
    edit_->setEnabled(on);
    if (!on) {
        const QSignalBlocker block(edit_);
        edit_->setOn(false);
    }
    if (EffectManager* em = doc_ ? doc_->effectManager() : nullptr)
        em->assigneEffectOnOff(strip_, on);
}

// Sends 2 for edit on and 1 for edit off, the scale that slotEffectEditValueChanged() reads back.
void EffectModule::slotEditBtnClicked(bool on)
{
    if (EffectManager* em = doc_ ? doc_->effectManager() : nullptr)
        em->chEffectEditOnOff(strip_, on ? 2 : 1, -1);
}

void EffectModule::slotEffectTypeSelected(int index)
{
    if (EffectManager* em = doc_ ? doc_->effectManager() : nullptr)
        em->changeEffectWindow(strip_, index);
}

void EffectModule::slotEffectOnOffValueChanged(int strip, bool on)
{
    // The sign is tested too, because a report for strip -1 would otherwise match a strip_ of -1.
    if (strip != strip_ || strip_ < 0)
        return;
    {
        const QSignalBlocker block(onOff_);
        onOff_->setOn(on);
    }
    // Only switching off touches the edit button; after switching on it keeps its state here.
    if (!on) {
        const QSignalBlocker block(edit_);
        edit_->setEnabled(false);
        edit_->setOn(false);
    }
}

// Status 0 disables the edit button, 1 enables it unlit, and 2 or more enables and lights it.
void EffectModule::slotEffectEditValueChanged(int strip, int status)
{
    if (strip != strip_ || strip_ < 0)
        return;
    const QSignalBlocker block(edit_);
    edit_->setEnabled(status != 0);
    edit_->setOn(status > 1);
    update();
}

void EffectModule::slotUpdateChFxType(int strip, int value)
{
    if (strip == strip_ && strip_ >= 0)
        type_->setValue(value, true);
}

// Reads the whole state anew instead of waiting for reports. The blockers last to the end of the
// method, so none of the three controls signals the refresh as a user action.
void EffectModule::updateModule()
{
    EffectManager* em = doc_ ? doc_->effectManager() : nullptr;
    if (strip_ < 0 || !em)
        return;
    const bool assigned = em->isEffectAssigned(strip_);
    const QSignalBlocker blockOnOff(onOff_);
    const QSignalBlocker blockEdit(edit_);
    const QSignalBlocker blockType(type_);
    onOff_->setOn(assigned);
    type_->setValue(doc_->chFxTypeStatus(strip_), true);
    edit_->setEnabled(assigned);
    edit_->setOn(em->isCurrentChannnel(strip_));
}

void EffectModule::changeChannelInfo()
{
    BaseStrip::changeChannelInfo();
    updateModule();
}

// Whether the effect is on comes from the manager, not from the patch value. This method does not
// check strip_ itself; the two slots below do so before calling it.
void EffectModule::chFxInsPrePostPatchChanged(UINT32 value) const
{
    EffectManager* em = doc_ ? doc_->effectManager() : nullptr;
    if (!em)
        return;
    const bool assigned = em->isEffectAssigned(strip_);
    {
        const QSignalBlocker blockOnOff(onOff_);
        const QSignalBlocker blockEdit(edit_);
        onOff_->setOn(assigned);
        edit_->setEnabled(assigned);
        // The edit light is only cleared here; while an effect stays assigned it is left alone.
        if (!assigned)
            edit_->setOn(false);
    }
    // A value of 0 names no type, so the selector keeps the one it shows.
    if (value != 0)
        type_->setValue(EffectManager::fxInsPatchToFxType(static_cast<int>(value)), true);
}

void EffectModule::slotChFxInsPrePatchChanged(UINT32 value)
{
    if (strip_ >= 0)
        chFxInsPrePostPatchChanged(value);
}

void EffectModule::slotChFxInsPostPatchChanged(UINT32 value)
{
    if (strip_ >= 0)
        chFxInsPrePostPatchChanged(value);
}
