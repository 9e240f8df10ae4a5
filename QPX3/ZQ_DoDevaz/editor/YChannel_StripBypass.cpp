// The channel strip editor's meters and bypass: a bypassed section greys
// out and locks its controls.
#include "YChannel_StripEditor.h"

#include "ZQ_DoDevaz/YChannel_StripStorage.h"

// Brings the controls in line with the two bypass switches and with the mono or stereo layout.
// ChangeBypassComp and ChangeBypassEq each treat their own section but pass over what both share,
// the total gain and the level meters; ChangeBypassBoth settles those, so a change of either
// switch needs the section's method and then ChangeBypassBoth. ChangeAllControlMouseEnabled works
// on the mouse alone, for the time a dialog or picture covers the strip, and reads the switches
// afresh on each call.
void YChannel_StripEditor::ChangeDispEqMeter()
{
    if (!GetParameterStorage())
        return;
    YControl* left = FindLevelMeter(1);
    YControl* right = FindLevelMeter(2);
    YControl* cover = FindControl(kCS_Tag_MeterCover);
    // The single mono meter sits 8 pixels further right than the left one of the stereo pair (512
    // against 504), at the same size.
    if (left)
        left->SetSize(mMono ? YRect{512, 59, 517, 131} : YRect{504, 59, 509, 131});
    if (right)
        mMono ? right->Hide() : right->Show();
    if (cover)
        mMono ? cover->Show() : cover->Hide();
    Repaint();
}

// Null is accepted, so lookups can be passed in unchecked. While the file dialog is open the mouse
// stays off even for an enabled pane; otherwise a bypass change arriving then would make controls
// behind the dialog clickable.
void YChannel_StripEditor::Enable(YPane* pane, bool enabled, bool mouseToo)
{
    if (!pane)
        return;
    pane->SetCanvasEnabled(enabled);
    if (mouseToo)
        pane->SetMouseEnabled(enabled && !(mDialog && mDialog->IsShow()));
    pane->WantUpdate(true);
}

void YChannel_StripEditor::ChangeBypassComp()
{
    const bool bypassed = Bypassed(kDD_CompBypass);
    if (YControl* cover = FindControl(kCS_Tag_CompCover))
        bypassed ? cover->Show() : cover->Hide();
    // The drive is passed over: it stays usable while the compressor is bypassed.
    for (YHMX_EditDialImp* d : mCompDials)
        if (d != mDrive)
            Enable(d, !bypassed, true);
    Enable(mKnee, !bypassed, true);
    for (YHMX_FontTextEdit* t : mCompTexts)
        Enable(t, !bypassed, true);
    for (YHMX_FontTextEdit* t : mCompGuideTexts)
        Enable(t, !bypassed, false);
    // Tag 0 marks the compressor's own meter; the meters with other tags belong to
    // ChangeBypassBoth.
    for (YControl* c : mAll)
        if (dynamic_cast<YHMX_AnimVuMeter*>(c) && c->GetTag() == 0)
            Enable(c, !bypassed, false);
    Enable(mCompGraph, !bypassed, false);
    // The guides are switched off in both states, so leaving bypass does not light them either.
    for (YHMX_GuideUpperDial* g : mCompGuides) {
        g->SetMouseEnabled(false);
        g->SetCanvasEnabled(false);
    }
    Repaint();
}

void YChannel_StripEditor::ChangeBypassEq()
{
    const bool bypassed = Bypassed(kDD_EqBypass);
    if (YControl* cover = FindControl(kCS_Tag_EqCover))
        bypassed ? cover->Show() : cover->Hide();
    for (YHMX_EditDialImp* d : mEqDials)
        if (d->GetTag() != kDD_TotalGain)
            Enable(d, !bypassed, true);
    for (YHMX_FontTextEdit* t : mEqTexts)
        if (t->GetTag() != kDD_TotalGain)
            Enable(t, !bypassed, true);
    for (YHMX_FontTextEdit* t : mEqGuideTexts)
        if (t->GetTag() != kDD_TotalGain)
            Enable(t, !bypassed, false);
    for (YHMX_GuideUpperDial* g : mEqGuides) {
        if (g->GetTag() == kDD_TotalGain)
            continue;
        g->SetMouseEnabled(false);
        g->SetCanvasEnabled(false);
    }
    // The lamps are set to zero in both states, so none comes back from bypass still lit.
    for (long led : {kCS_Tag_LedLow, kCS_Tag_LedMid, kCS_Tag_LedHigh}) {
        if (YControl* c = FindControl(led)) {
            c->SetValue(0.0f);
            bypassed ? c->Hide() : c->Show();
        }
    }
    if (mEqGraph) {
        mEqGraph->SetSelectBand(-1);
        Enable(mEqGraph, !bypassed, true);
    }
    Repaint();
}

void YChannel_StripEditor::ChangeBypassBoth()
{
    // With the compressor bypassed and the equaliser running, both is false and the total gain
    // stays live; it greys out only when neither section runs.
    const bool both = Bypassed(kDD_CompBypass) && Bypassed(kDD_EqBypass);
    if (YControl* cover = FindControl(kCS_Tag_TotalGainCover))
        both ? cover->Show() : cover->Hide();
    Enable(FindDial(kDD_TotalGain), !both, true);
    Enable(FindText(kDD_TotalGain), !both, true);
    Enable(FindText(kDD_TotalGain, true), !both, false);
    if (YHMX_GuideUpperDial* g = FindGuide(kDD_TotalGain)) {
        g->SetMouseEnabled(false);
        g->SetCanvasEnabled(false);
    }
    for (YControl* c : mAll)
        if (dynamic_cast<YHMX_AnimVuMeter*>(c) && c->GetTag() != 0)
            Enable(c, !both, false);
    Repaint();
}

void YChannel_StripEditor::ChangeAllControlMouseEnabled(bool enabled)
{
    const bool compBypassed = Bypassed(kDD_CompBypass), eqBypassed = Bypassed(kDD_EqBypass);
    if (YControl* b = FindControl(kDD_CompBypass))
        b->SetMouseEnabled(enabled);
    // Only what the bypass state leaves usable is touched: with the compressor bypassed, just the
    // drive. The rest was locked by ChangeBypassComp and must not be woken when the dialog closes.
    if (compBypassed) {
        if (mDrive)
            mDrive->SetMouseEnabled(enabled);
    } else {
        for (YHMX_EditDialImp* d : mCompDials)
            d->SetMouseEnabled(enabled);
        if (mKnee)
            mKnee->SetMouseEnabled(enabled);
        for (YHMX_FontTextEdit* t : mCompTexts)
            t->SetMouseEnabled(enabled);
    }
    if (YControl* b = FindControl(kDD_EqBypass))
        b->SetMouseEnabled(enabled);
    if (!eqBypassed) {
        for (YHMX_EditDialImp* d : mEqDials)
            d->SetMouseEnabled(enabled);
        for (YHMX_FontTextEdit* t : mEqTexts)
            t->SetMouseEnabled(enabled);
        if (mEqGraph) {
            mEqGraph->SetSelectBand(-1);
            mEqGraph->SetMouseEnabled(enabled);
        }
    } else if (!compBypassed) {
        // With only the equaliser bypassed, the total gain is the one control of its lists still
        // in use; with both bypassed, this branch is not reached.
        if (YHMX_EditDialImp* d = FindDial(kDD_TotalGain))
            d->SetMouseEnabled(enabled);
        if (YHMX_FontTextEdit* t = FindText(kDD_TotalGain))
            t->SetMouseEnabled(enabled);
    }
    if (mMorphDial)
        mMorphDial->SetMouseEnabled(enabled);
    if (YControl* about = FindControl(kCS_Tag_AboutOpen))
        about->SetMouseEnabled(enabled);
}
