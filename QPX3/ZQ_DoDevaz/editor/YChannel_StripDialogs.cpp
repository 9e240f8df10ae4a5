// The channel strip editor's morph edit flag, spot-data file dialog, about
// picture and not-available cover.
#include "YChannel_StripEditor.h"

#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "ItemTable.h"

#include <cstring>

// Handles the choice of spot data and the pictures that cover the strip. OpenFileDialog locks the
// controls and CloseFileDialog unlocks them, then sends the chosen file through the manager and
// loads it into the effect. ChangeSelectFBLData goes the other way, fitting the selection and the
// effect's table to what the manager finds. The manager is borrowed and may be null.
void YChannel_StripEditor::SetFBLDManager(FBLD_Manager* manager)
{
    mManager = manager;
    if (mDialog)
        mDialog->SetFBLDManager(manager);
}

void YChannel_StripEditor::ChangeMorphEditFlag()
{
    YChannel_StripStorage* storage = Storage();
    SetEditMorphDial(storage && storage->IsMorphParamChanged());
}

void YChannel_StripEditor::SetEditMorphDial(bool edited)
{
    if (mMorphDial)
        mMorphDial->SetEditMorphDial(edited);
}

void YChannel_StripEditor::OpenFileDialog()
{
    // Without a spot-data manager there is nothing to browse.
    if (!mDialog || mDialog->IsShow() || !mDialog->IsUsable())
        return;
    // The name button needs its own calls here, since ChangeAllControlMouseEnabled does not cover
    // it.
    ChangeAllControlMouseEnabled(false);
    if (mNameButton) {
        mNameButton->SetMouseEnabled(false);
        mNameButton->SetPressed(true);
    }
    mDialog->Show();
    mDialog->SetMouseEnabled(true);
    Repaint();
}

// True only when a file was sent and loaded. False does not mean the dialog is still open: after a
// cancel, a chosen folder or a failed send it has closed all the same.
bool YChannel_StripEditor::CloseFileDialog()
{
    if (!mDialog || !mDialog->IsShow() || !mNameButton)
        return false;
    ChangeAllControlMouseEnabled(true);
    mNameButton->SetMouseEnabled(true);
    mNameButton->SetPressed(false);
    mDialog->Hide();
    Repaint();
    if (!mManager || !mDialog->IsDialogOk())
        return false;
    FBLD_Data* data = mManager->GetSelectData();
    if (!data || data->IsFolder())
        return false;
    // Sending comes first, so that a failure leaves the effect's table and name as they were.
    if (mManager->SendMorphData(data->GetName(), data->GetDataBuffer(), data->GetDataSize()) != kSendMorph_OK)
        return false;
    if (YChannel_StripEffect* effect = Effect()) {
        effect->LoadData2Table(data->GetDataBuffer(), data->GetDataSize());
        effect->SetTableName(data->GetName());
        // Applies the new table at the morph dial's present position, without waiting for the dial
        // to move.
        if (YParameterStorageBase* storage = GetParameterStorage())
            effect->MorphParamChanged(kDD_Morph, storage->GetNormalizedValue(kDD_Morph));
    }
    SetEditMorphDial(false);
    mNameButton->WantUpdate(true);
    NotifyParameterChange(-1);
    return true;
}

void YChannel_StripEditor::ChangeSelectFBLData()
{
    if (!mManager)
        return;
    FBLD_Data* found = mManager->ChangeSelectData();
    FBLD_Data* selected = mManager->GetSelectData();
    // Entries are matched by name, not by pointer. If nothing is found, same is false, and the
    // selection is cleared and the folders closed.
    const bool same = found && selected && std::strcmp(found->GetName(), selected->GetName()) == 0;
    if (!same) {
        if (found) {
            mManager->SetSelectData(found);
        } else {
            mManager->SetSelectData(nullptr);
            mManager->AllFolderClose();
        }
        mManager->MakeSelectList();
    }
    // Runs even when the name matched, so changed contents under an old name still reach the
    // effect.
    if (found && !found->IsFolder()) {
        if (YChannel_StripEffect* effect = Effect()) {
            effect->LoadData2Table(found->GetDataBuffer(), found->GetDataSize());
            effect->SetTableName(found->GetName());
        }
    }
    if (mDialog && mDialog->IsShow())
        mDialog->RefreshSelection();
}

// ---- about and availability -----------------------------------------------------

void YChannel_StripEditor::ChangeAboutDisp(bool show)
{
    // The strip is locked exactly while the picture shows; the picture and its close control, both
    // on the hover layer, get the mouse instead.
    ChangeAllControlMouseEnabled(!show);
    for (long tag : {kCS_Tag_About, kCS_Tag_AboutClose}) {
        if (YControl* c = FindControl(tag, true)) {
            show ? c->Show() : c->Hide();
            c->SetMouseEnabled(show);
        }
    }
    Repaint();
}

void YChannel_StripEditor::ChangeAvailableDisp(bool available)
{
    if (mNotAvailable)
        available ? mNotAvailable->Hide() : mNotAvailable->Show();
    if (YView* root = GetRootView()) {
        root->SetMouseEnabled(available);
        root->SetWheelEnabled(available);
        root->SetKeyEnabled(available);
    }
    Repaint();
    // Idle compares against this value and calls again only when the state changes.
    mAvailable = available;
}
