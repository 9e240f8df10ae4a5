// The channel strip's editor: construction, lookups, Open / Close and the
// entry points from the host and the controls.
#include "YChannel_StripEditor.h"

#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "framework/gui/YEvent.h"

#include "ThreadRule.h"

#include <algorithm>

// Builds the editor's controls, passes values between them and the parameter storage, and routes
// mouse and keys. Open creates the controls and fills them from the storage; Close forgets them. A
// user's change comes in through ListenToValueChanged, while changes in the storage are found by
// UpdateControlValue and shown through SetParameter, which also refreshes the edit mark and the
// bypass look. Mouse and keyboard exclude each other through mMouseCaptured and mKeyCaptured.
YChannel_StripEditor::YChannel_StripEditor(YEditorWrapper* wrapper, bool mono) : YGuiEditor(wrapper), mMono(mono)
{
    SetSize(kCS_EditorWidth, kCS_EditorHeight);
}

YChannel_StripEditor::~YChannel_StripEditor() { mManager = nullptr; }

// ---- plumbing -----------------------------------------------------------------------

YChannel_StripEffect* YChannel_StripEditor::Effect()
{
    // Null comes back both when the property is not answered and when the effect is of another
    // type, so callers must check.
    YEffect* effect = nullptr;
    if (!GetEffectProperty(kQRP_EffectProperty_Effect, &effect))
        return nullptr;
    return dynamic_cast<YChannel_StripEffect*>(effect);
}

YChannel_StripStorage* YChannel_StripEditor::Storage()
{
    return dynamic_cast<YChannel_StripStorage*>(GetParameterStorage());
}

Channel_Strip* YChannel_StripEditor::Core()
{
    YPluginCore* core = nullptr;
    if (!GetEffectProperty(kQRP_EffectProperty_PluginCore, &core))
        return nullptr;
    return dynamic_cast<Channel_Strip*>(core);
}

bool YChannel_StripEditor::Bypassed(long index) const
{
    const YParameterStorageBase* storage = GetParameterStorage();
    // Exactly 0.5 counts as bypassed; without a storage nothing does.
    return storage && storage->GetNormalizedValue(index) >= 0.5f;
}

void YChannel_StripEditor::Repaint()
{
    if (GetRootView())
        WantUpdate(true);
}

// Hover controls wait in mHover until Open adds them as a group, so one made after that step would
// never reach the view.
void YChannel_StripEditor::Add(YControl* control, bool hover)
{
    mAll.push_back(control);
    if (hover) {
        control->Hide();
        mHover.push_back(control);  // added above the editor layer at the end of Open
    } else {
        AddControl(control);
    }
}

// The layer is part of the search, because a tag may occur on both. Among several matches the one
// created first wins.
YControl* YChannel_StripEditor::FindControl(long tag, bool hover) const
{
    for (YControl* c : mAll) {
        const bool isHover = std::find(mHover.begin(), mHover.end(), c) != mHover.end();
        if (c->GetTag() == tag && isHover == hover)
            return c;
    }
    return nullptr;
}

YHMX_GuideUpperDial* YChannel_StripEditor::FindGuide(long tag) const
{
    for (auto* list : {&mCompGuides, &mEqGuides})
        for (YHMX_GuideUpperDial* g : *list)
            if (g->GetTag() == tag)
                return g;
    return nullptr;
}

YHMX_EditDialImp* YChannel_StripEditor::FindDial(long tag) const
{
    for (auto* list : {&mCompDials, &mEqDials})
        for (YHMX_EditDialImp* d : *list)
            if (d->GetTag() == tag)
                return d;
    return nullptr;
}

YHMX_FontTextEdit* YChannel_StripEditor::FindText(long tag, bool guide) const
{
    const std::vector<YHMX_FontTextEdit*>& comp = guide ? mCompGuideTexts : mCompTexts;
    const std::vector<YHMX_FontTextEdit*>& eq = guide ? mEqGuideTexts : mEqTexts;
    for (const std::vector<YHMX_FontTextEdit*>* list : {&comp, &eq})
        for (YHMX_FontTextEdit* t : *list)
            if (t->GetTag() == tag)
                return t;
    return nullptr;
}

YControl* YChannel_StripEditor::FindLevelMeter(long channel) const
{
    YControl* found = nullptr;
    // The type is checked as well as the tag, since 1 and 2 also lie in the range of parameter
    // numbers that other controls carry as tags.
    for (YControl* c : mAll)
        if (dynamic_cast<YHMX_AnimVuMeter*>(c) && c->GetTag() == channel)
            found = c;  // the last, as the layout made them
    return found;
}

void YChannel_StripEditor::Open()
{
    ZQ_EXPECT_MAIN_THREAD();
    mBackgroundName = mMono ? "MONO_fbcs_bak.png" : "fbcs_bak.png";
    ClearCaptureFlag();
    // Fetched before the controls are made. The dialog does not exist yet at this point, so
    // SetFBLDManager just stores the pointer.
    FBLD_Manager* manager = nullptr;
    if (GetEffectProperty(kChannelStrip_EffectProperty_FBLDManager, &manager))
        SetFBLDManager(manager);

    // The order of these calls sets the order of mAll, on which the lookups depend: FindControl
    // takes the first match, FindLevelMeter the last.
    CreateBackground();
    CreateCompPicture();
    CreateCompKneeSwitch();
    CreateCompDial();
    CreateCompEditText();
    CreateCompMeter();
    CreateEqPicture();
    CreateEqDial();
    CreateEqEditText();
    CreateEqLed();
    CreateEqMeter();
    CreateBypassButton();
    CreateMorphDial();
    CreateCompGraph();
    CreateEqGraph();
    CreateFBLDTextButton();
    CreateFBLDFileDialog();
    CreateAbout();
    CreateBackEditMorph();
    CreateAvailableDisp();
    for (YControl* c : mHover) {
        AddControl(c);
        c->Hide();
    }
    // A tag below kDD_NumParams is also the parameter's index. Editor-only tags start at 30000 and
    // are passed over.
    for (YControl* c : mAll) {
        if (GetParameterStorage() && c->GetTag() >= 0 && c->GetTag() < kDD_NumParams)
            c->SetValue(GetParameterStorage()->GetNormalizedValue(c->GetTag()));
    }
    // These come last because they look up controls made above. ChangeBypassBoth follows the two
    // sections and settles the total gain and level meters they skip.
    ChangeBypassComp();
    ChangeBypassEq();
    ChangeBypassBoth();
    ChangeDispEqMeter();
}

void YChannel_StripEditor::Close()
{
    ZQ_EXPECT_MAIN_THREAD();
    // The pointers are only dropped here, nothing is deleted. With mAll empty, UpdateControlValue
    // and ListenToMessage do nothing until the next Open.
    mEqGraph = nullptr;
    mCompGraph = nullptr;
    mNotAvailable = nullptr;
    mMorphDial = nullptr;
    mDrive = nullptr;
    mKnee = nullptr;
    mDialog = nullptr;
    mNameButton = nullptr;
    for (auto* list : {&mCompDials, &mEqDials})
        list->clear();
    for (auto* list : {&mCompGuides, &mEqGuides})
        list->clear();
    for (auto* list : {&mCompTexts, &mEqTexts, &mCompGuideTexts, &mEqGuideTexts})
        list->clear();
    mAll.clear();
    mHover.clear();
    ClearCaptureFlag();
}

void YChannel_StripEditor::SetParameter(long index, float value)
{
    ZQ_EXPECT_MAIN_THREAD();
    YGuiEditor::SetParameter(index, value);
    // UpdateControlValue compares the storage with what the controls show:
    // a value given here between two ticks (a morph blend announced as new
    // parameter info) must not pass for the storage's.
    if (index >= 0 && size_t(index) < mLastValues.size())
        mLastValues[size_t(index)] = value;
    // Relies on the parameters from kDD_Attack to kDD_TotalGain being numbered in one run, with
    // both bypass switches outside it.
    if (index >= kDD_Attack && index <= kDD_TotalGain) {
        if (YChannel_StripEffect* effect = Effect()) {
            // A set write flag holds back the edit check for a single call: it is cleared right
            // after, so the next parameter in the range is checked again.
            if (!effect->GetMorphWriteFlag())
                ChangeMorphEditFlag();
            effect->SetMorphWriteFlag(0);
        }
    } else if (index == kDD_EqBypass) {
        ChangeBypassEq();
        ChangeBypassBoth();
    } else if (index == kDD_CompBypass) {
        ChangeBypassComp();
        ChangeBypassBoth();
    }
}

void YChannel_StripEditor::ListenToValueChanged(long tag, float value)
{
    ZQ_EXPECT_MAIN_THREAD();
    // Editor-only tags stop here, since the base class must see only parameter numbers. They are
    // handled by the switch below.
    if (tag >= 0 && tag < kDD_NumParams)
        YGuiEditor::ListenToValueChanged(tag, value);
    switch (tag) {
    case kCS_Tag_AboutClose: ChangeAboutDisp(false); break;
    case kCS_Tag_AboutOpen: ChangeAboutDisp(true); break;
    case kCS_Tag_FBLDButton: OpenFileDialog(); break;
    case kCS_Tag_FileDialog: CloseFileDialog(); break;
    default: break;
    }
}

void YChannel_StripEditor::ListenToMessage(long message, void* data)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!data)
        return;
    // The pointer is only compared until it is found in mAll, so an unknown one is never followed.
    // Senders must pass a YControl pointer, as the cast from void cannot adjust a derived one.
    auto* control = static_cast<YControl*>(data);
    // Only our own controls send messages; anything else is ignored.
    if (std::find(mAll.begin(), mAll.end(), control) == mAll.end())
        return;
    if (message == kHMX_Msg_EditEnd || message == kHMX_Msg_EditBegin)
        MessageHighLight(control, message == kHMX_Msg_EditBegin);
    else if (message >= kHMX_Msg_TextEditBegin && message <= kHMX_Msg_TextEditEnd)
        MessageTextEdit(dynamic_cast<YHMX_FontTextEdit*>(control), message);
}

void YChannel_StripEditor::UpdateControlValue()
{
    ZQ_EXPECT_MAIN_THREAD();
    YParameterStorageBase* storage = GetParameterStorage();
    if (mAll.empty() || !storage)
        return;
    if (storage->CompareNormalizedValueList(mLastValues))
        return;
    YParameterStorageBase::ValueList values;
    storage->GetNormalizedValueList(values);
    // Sent whenever any value differs, even if the morph itself is unchanged. The size check
    // guards the index.
    if (values.size() > size_t(kDD_Morph))
        SetParameter(kDD_Morph, values[kDD_Morph]);
    for (size_t i = 0; i < values.size(); ++i) {
        // If the last values were 0.2 and 0.5 and are now 0.2 and 0.7, only the second is set. On
        // the first run the old list is empty, so every value is.
        if (long(i) != kDD_Morph && (i >= mLastValues.size() || !(values[i] == mLastValues[i])))
            SetParameter(long(i), values[i]);
    }
    // Needed although SetParameter records each value, because it cannot lengthen the list.
    mLastValues = values;
}

void YChannel_StripEditor::SetEditorProperty_SampleRate(double)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (mEqGraph)
        mEqGraph->WantUpdate(true);
}

void YChannel_StripEditor::Idle(YEvent*, const YPoint&, long, long, unsigned long)
{
    ZQ_EXPECT_MAIN_THREAD();
    ApplyDeviceChanges();
    auto* storage = dynamic_cast<YM7QParameterStorage*>(GetParameterStorage());
    // A missing storage, or one of another type, counts as not available.
    const bool available = storage && storage->GetAvailable();
    if (available != mAvailable)
        ChangeAvailableDisp(available);
}

// Each flag shuts out the other input device. A release that never arrives, for instance because
// the window lost focus, would leave mouse or keys blocked, hence the calls on every activation
// and deactivation.
void YChannel_StripEditor::ClearCaptureFlag()
{
    mMouseCaptured = false;
    mKeyCaptured = false;
}

void YChannel_StripEditor::Activate()
{
    ZQ_EXPECT_MAIN_THREAD();
    ClearCaptureFlag();
}

void YChannel_StripEditor::Deactivate()
{
    ZQ_EXPECT_MAIN_THREAD();
    ClearCaptureFlag();
    auto* last = dynamic_cast<YControl*>(GetPaneByLastEdit());
    if (!last)
        return;
    // These two dials end an edit by their own method. The static cast holds because last has just
    // been matched to one of them.
    if (last == mDrive || last == mMorphDial) {
        static_cast<YHMX_EditDialImp*>(last)->EditTerminateDial(true);
        return;
    }
    // Ends the highlight as if the user had finished; the graph or text field then drops its own
    // edit state.
    ListenToMessage(kHMX_Msg_EditEnd, last);
    if (last == mEqGraph)
        mEqGraph->ClearCaptureFlag();
    else if (auto* text = dynamic_cast<YHMX_FontTextEdit*>(last))
        text->ClearEditFlag();
}

bool YChannel_StripEditor::DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                       unsigned long time)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (event)
        event->SetDoubleClickTime(500);
    if (mKeyCaptured)
        return false;
    // Read before the base class handles the click, which may change the last edited pane;
    // ChangeControlState needs the old one to compare with.
    YPane* before = GetPaneByLastEdit();
    if (before && before == mEqGraph)
        mEqGraph->KeyEditCancel();
    mMouseCaptured = YGuiEditor::DoMouseDown(event, point, buttons, modifiers, time);
    ChangeControlState(GetPaneByMouseDragged(), before);
    return mMouseCaptured;
}

bool YChannel_StripEditor::DoMouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                          unsigned long time)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (mKeyCaptured)
        return false;
    // The capture follows each drag's result, so a drag nobody handles frees the keyboard.
    mMouseCaptured = YGuiEditor::DoMouseDragged(event, point, buttons, modifiers, time);
    return mMouseCaptured;
}

bool YChannel_StripEditor::DoMouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                     unsigned long time)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (mKeyCaptured)
        return false;
    mMouseCaptured = false;
    return YGuiEditor::DoMouseUp(event, point, buttons, modifiers, time);
}

bool YChannel_StripEditor::DoMouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (mKeyCaptured)
        return false;
    YPane* before = GetPaneByLastEdit();
    const bool handled = YGuiEditor::DoMouseWheel(event, point, delta, time);
    // A wheel turn has no release, so it takes no capture, and the pane under the mouse stands in
    // for a dragged one.
    ChangeControlState(GetPaneByMouseOver(), before);
    return handled;
}

bool YChannel_StripEditor::DoKeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (mMouseCaptured)
        return false;
    // Must precede the base call, which sends the key on: the focus moves to the dialog while it
    // is open and back to the name button once it is closed.
    if (mDialog && mNameButton) {
        if (mDialog->IsShow() && GetFocusPane() == mNameButton)
            SetFocusPane(mDialog);
        else if (!mDialog->IsShow() && GetFocusPane() == mDialog)
            SetFocusPane(mNameButton);
    }
    // Only a handled key captures; an unused one leaves the mouse free.
    mKeyCaptured = YGuiEditor::DoKeyDown(event, ch, modifiers, key, time);
    return mKeyCaptured;
}

bool YChannel_StripEditor::DoKeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (mMouseCaptured)
        return false;
    // Any release ends the capture: with two keys held, letting go of the first already frees the
    // mouse.
    mKeyCaptured = false;
    return YGuiEditor::DoKeyUp(event, ch, modifiers, key, time);
}
