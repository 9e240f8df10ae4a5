// The channel strip editor's highlighting: whatever the user touches lights
// up with everything of the same parameter.
#include "YChannel_StripEditor.h"

namespace {

// Band LED and graph band of an equaliser parameter.
long LedOf(long tag)
{
    // Gives 0 for tags that belong to no band, and callers use that as "no LED". For example
    // kDD_MidQ gives kCS_Tag_LedMid, while kDD_TotalGain gives 0.
    switch (tag) {
    case kDD_LowFreq:
    case kDD_LowGain: return kCS_Tag_LedLow;
    case kDD_MidFreq:
    case kDD_MidGain:
    case kDD_MidQ: return kCS_Tag_LedMid;
    case kDD_HighFreq:
    case kDD_HighGain: return kCS_Tag_LedHigh;
    default: return 0;
    }
}

long BandOf(long tag)
{
    // Going through LedOf keeps the LED and the graph band of a parameter in step, so a parameter
    // is assigned to its band in one place. The -1 for a tag without a band is also what
    // ChangeHighLightEq sends to clear the graph's selection.
    switch (LedOf(tag)) {
    case kCS_Tag_LedLow: return 1;
    case kCS_Tag_LedMid: return 2;
    case kCS_Tag_LedHigh: return 3;
    default: return -1;
    }
}

}  // namespace

void YChannel_StripEditor::MessageHighLight(YControl* control, bool on)
{
    if (!control)
        return;
    if (control == mEqGraph) {
        // The graph stands for no single parameter, so its selected band is turned into the
        // parameters of that band. The band is read once, before the calls, because
        // ChangeHighLightEq sets the selection itself: with on false the first call already makes
        // it -1, and the remaining parameters must still be switched off.
        switch (mEqGraph->GetSelectBand()) {
        case 1: ChangeHighLight(kDD_LowFreq, on); ChangeHighLight(kDD_LowGain, on); break;
        case 2:
            ChangeHighLight(kDD_MidFreq, on);
            ChangeHighLight(kDD_MidGain, on);
            ChangeHighLight(kDD_MidQ, on);
            break;
        case 3: ChangeHighLight(kDD_HighFreq, on); ChangeHighLight(kDD_HighGain, on); break;
        default: break;
        }
        return;
    }
    ChangeHighLight(control->GetTag(), on);
}

void YChannel_StripEditor::MessageTextEdit(YHMX_FontTextEdit* text, long message)
{
    if (!text)
        return;
    // The drive text has no guide dial, so its messages go to the drive dial together with the
    // event time. For other texts the highlight stays on for every message until the edit ends.
    if (text->GetTag() != kDD_Drive) {
        ChangeHighLight(text->GetTag(), message != kHMX_Msg_TextEditEnd);
        return;
    }
    if (mDrive)
        mDrive->SetEventInfo(text->GetEventTime(), message == kHMX_Msg_TextEditContinue);
}

void YChannel_StripEditor::ChangeHighLight(long tag, bool on)
{
    if (tag == kDD_Morph) {
        if (mMorphDial)
            mMorphDial->SetHighLight(on, true);
        if (YControl* back = FindControl(kCS_Tag_MorphBack, true)) {
            on ? back->Show() : back->Hide();
            Repaint();
        }
    }
    // Both sections get every tag. A tag from the other section matches no text there, but the
    // equaliser pass still ends by setting the graph's selection, so touching a compressor
    // parameter clears the selected band.
    ChangeHighLightComp(tag, on);
    ChangeHighLightEq(tag, on);
}

void YChannel_StripEditor::ChangeHighLightComp(long tag, bool on)
{
    // While the compressor is bypassed the highlight state is still stored and only the repaint is
    // held back.
    const bool repaint = !Bypassed(kDD_CompBypass);
    for (YHMX_FontTextEdit* t : mCompTexts) {
        if (t->GetTag() != tag && tag != kDD_Morph)
            continue;
        // The morph matches every compressor text, but drive is left out of it: its text is
        // switched off and its dial is not touched. Only kDD_Drive itself lights the two.
        if (t->GetTag() == kDD_Drive) {
            if (tag == kDD_Drive && mDrive)
                mDrive->SetHighLight(on, true);
            t->SetHighLight(tag == kDD_Drive && on, repaint);
            continue;
        }
        t->SetHighLight(on, repaint);
        if (YHMX_EditDialImp* d = FindDial(t->GetTag()))
            d->SetHighLight(on, repaint);
    }
    // The knee switch is not reached by the loop over the texts, so the morph has to light it
    // here.
    if (tag == kDD_Morph && mKnee)
        mKnee->SetHighLight(on, repaint);
}

void YChannel_StripEditor::ChangeHighLightEq(long tag, bool on)
{
    const bool eqBypassed = Bypassed(kDD_EqBypass);
    // Band 0 is sent for the morph and -1 for nothing selected. A single parameter starts from -1
    // and gets its band in the loop.
    long band = tag == kDD_Morph && !eqBypassed ? 0 : -1;
    for (YHMX_FontTextEdit* t : mEqTexts) {
        if (t->GetTag() != tag && tag != kDD_Morph)
            continue;
        // Total gain repaints as long as either section is active; the band parameters depend on
        // the equaliser alone.
        const bool repaint = !eqBypassed || (t->GetTag() == kDD_TotalGain && !Bypassed(kDD_CompBypass));
        t->SetHighLight(on, repaint);
        if (YHMX_EditDialImp* d = FindDial(t->GetTag()))
            d->SetHighLight(on, repaint);
        if (!eqBypassed && LedOf(t->GetTag())) {
            if (YControl* led = FindControl(LedOf(t->GetTag()))) {
                led->SetValue(on ? 1.0f : 0.0f);
                led->WantUpdate(true);
            }
            // With the morph every text matches, so taking the band here would replace the 0 with
            // the band of whichever text came last.
            if (tag != kDD_Morph)
                band = BandOf(t->GetTag());
        }
    }
    if (mEqGraph)
        mEqGraph->SetSelectBand(on ? band : -1);
}

void YChannel_StripEditor::ChangeControlState(YPane* now, YPane* before)
{
    // A null pane also casts to null, so one test covers missing panes and panes that are not
    // controls. A lower dial, its guide dial and its texts share one tag, so moving between them
    // does not count as leaving the parameter.
    auto* nowControl = dynamic_cast<YControl*>(now);
    auto* beforeControl = dynamic_cast<YControl*>(before);
    if (!nowControl || !beforeControl || nowControl->GetTag() == beforeControl->GetTag())
        return;
    const long previous = beforeControl->GetTag();
    const bool toMorph = nowControl == mMorphDial;
    const bool toGraph = nowControl == mEqGraph;
    if (previous == kDD_Drive && mDrive) {
        mDrive->EditTerminateDial(!toMorph);
    } else if (YHMX_GuideUpperDial* guide = FindGuide(previous)) {
        if (toGraph) {
            guide->CloseGuideUpperDial(false);
            MessageHighLight(guide, false);
        } else {
            guide->CloseGuideUpperDial(!toMorph);
        }
    } else {
        // Leaving anything but drive, a guide dial or the morph needs no clean-up. After the
        // morph, the control now entered is lit here, unless it is the graph, which is handled at
        // the end.
        if (previous != kDD_Morph)
            return;
        if (mMorphDial)
            mMorphDial->EditTerminateDial(true);
        if (!toGraph) {
            ChangeHighLight(nowControl->GetTag(), true);
            return;
        }
    }
    if (toGraph && mEqGraph) {
        const long band = mEqGraph->GetSelectBand();
        mEqGraph->SetSelectBand(-1);
        mEqGraph->SetSelectBand(band);
        MessageHighLight(mEqGraph, true);
    }
}

bool YChannel_StripEditor::GuideDialOpenCheck()
{
    // One open guide dial in either section is enough. Drive and morph have no guide dial and are
    // not counted.
    for (auto* list : {&mCompGuides, &mEqGuides})
        for (YHMX_GuideUpperDial* g : *list)
            if (!g->IsClosed())
                return true;
    return false;
}
