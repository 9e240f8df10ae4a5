/*
 * Runs a plug-in editor: a tree of panes under one root view, fed by host events and a periodic
 * idle call. DoOpen fetches the parameter storage and VU buffer, makes the root, lets Open fill it
 * and pushes the current values; DoClose undoes this. A control's edit goes through
 * ListenToValueChanged to the host and back to the controls, while DoIdle picks up outside changes
 * by comparing the storage with the last values sent. mPanes owns the panes; the control and meter
 * lists and the focus, drag, hover and last-edit pointers merely refer to them.
 */
#include "framework/gui/YGuiEditor.h"

#include "framework/gui/YEvent.h"
#include "framework/gui/YTooltip.h"
#include "framework/model/YVuBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

// Fraction of the remaining distance the meter coefficient moves per tick,
// 1 - e^-0.1, and the fixed step added to each move so that the fade ends.
constexpr float ITP_SPEED = 0.0951625819640405f;
// Once the remaining distance falls below about 1.26e-6 (1.2e-7 / 0.0952) this step outweighs the
// proportional one, so a fade from 1 to 0 takes about 136 ticks.
constexpr float ITP_COEF_RATE = 1.2e-7f;

} // namespace

YGuiEditor::YGuiEditor(YEditorWrapper* wrapper) : mWrapper(wrapper) {}

YGuiEditor::~YGuiEditor()
{
    DoClose();
    // Bitmaps asked for while closed (layout records made before opening).
    mBitmaps.RemoveAllObjects(true);
    // Deleted after DoClose, which still calls the tooltip. It survives closing, so a reopened
    // editor finds it again.
    delete mTooltip;
    mTooltip = nullptr;
}

void YGuiEditor::ListenToValueChanged(long tag, float value) { SetEffectParameter(tag, value); }

void YGuiEditor::SetOffset(const YPoint& point)
{
    if (IsOpen())
        mRootView->SetOffset(point);
}

void YGuiEditor::GetOffset(YPoint& point)
{
    // Without a root view the caller's point stays as it was.
    if (mRootView)
        mRootView->GetOffset(point);
}

void YGuiEditor::SetSize(long width, long height)
{
    // The size is remembered even while closed, but DoOpen replaces it with the size the root view
    // has after its automatic resize.
    mWidth = width;
    mHeight = height;
    if (!IsOpen())
        return;
    YRect r;
    mRootView->GetSize(r);
    // The top-left corner stays and the far edges move: a root at (10, 10) set to 300 x 200 ends
    // at right 310, bottom 210.
    mRootView->SetSize(YRect{r.left, r.top, r.left + width, r.top + height});
    if (mWrapper)
        mWrapper->QRP_SetSize(width, height);
}

void YGuiEditor::GetSize(long& width, long& height)
{
    width = mWidth;
    height = mHeight;
}

void YGuiEditor::DoOpen(const YPoint& point)
{
    if (IsOpen())
        return;
    // Null beforehand, because a property that is not answered leaves its target unchanged; the
    // editor then runs without storage or meters.
    YParameterStorageBase* storage = nullptr;
    YVuBuffer* vu = nullptr;
    GetEffectProperty(kQRP_EffectProperty_ParameterStorage, &storage);
    GetEffectProperty(kQRP_EffectProperty_VuBuffer, &vu);
    mStorage = storage;
    mVuBuffer = vu;

    // The root must exist and be owned before Open runs, since AddControl, AddView and AddVuMeter
    // attach to it by default and AddPane refuses a null view. The storage is set earlier still,
    // because AddControl hands it to each new control.
    mRootView = new YView(this, kQRP_Rect0000);
    mPanes.AddObject(mRootView);

    Open();

    mRootView->AutoResize();
    mRootView->SetOffset(point);
    YRect r;
    mRootView->GetSize(r);
    mWidth = r.right - r.left;
    mHeight = r.bottom - r.top;

    if (mStorage) {
        // Both lists start as the same snapshot, so the first idle tick finds a difference only if
        // a value has changed since. The loop then sends the values to the controls without going
        // through the host.
        mStorage->GetNormalizedValueList(mCurrentValues);
        mLastValues = mCurrentValues;
        const long count = mStorage->GetNumParameters();
        for (long i = 0; i < count; ++i)
            SetParameter(i, mStorage->GetNormalizedValue(i));
    }

    // These defaults reach the editor when the host does not answer the matching property.
    double sampleRate = 44100.0;
    long blockSize = 1024;
    bool bypass = false;
    long latency = 0;
    GetEffectProperty(kQRP_EffectProperty_SampleRate, &sampleRate);
    SetEditorProperty_SampleRate(sampleRate);
    GetEffectProperty(kQRP_EffectProperty_BlockSize, &blockSize);
    SetEditorProperty_BlockSize(blockSize);
    GetEffectProperty(kQRP_EffectProperty_Bypass, &bypass);
    SetEditorProperty_Bypass(bypass);
    GetEffectProperty(kQRP_EffectProperty_OutputLatency, &latency);
    SetEditorProperty_OutputLatencyFrame(latency);

    mOpen = true;
    WantUpdate(true);
}

void YGuiEditor::DoClose()
{
    // Testing the root as well lets an opening that stopped before mOpen was set still be cleaned
    // up.
    if (!mOpen && !mRootView)
        return;
    mOpen = false;
    HideTooltip(nullptr);
    // Close runs while the panes, storage and root are still in place, so it can read from them.
    Close();

    mRootView = nullptr;
    mStorage = nullptr;
    mVuBuffer = nullptr;
    mFocusPane = nullptr;
    mDragPane = nullptr;
    mHoverPane = nullptr;
    mLastEditPane = nullptr;
    if (mTooltip)
        mTooltip->onMouseExited(nullptr);

    // These two lists drop their references without deleting, as the same objects are deleted once
    // through mPanes below. Bitmaps go last, after the panes that may draw with them.
    mControls.RemoveAllObjects(false);
    mVuMeters.RemoveAllObjects(false);
    mPanes.RemoveAllObjects(true);
    mBitmaps.RemoveAllObjects(true);
}

bool YGuiEditor::SetEditorProperty(long id, const void* data)
{
    // For the ids in this first switch data is the object pointer itself, or unused, so null is
    // accepted: a null storage detaches the current one. The second switch reads a value through
    // data, which is why the null test stands between them.
    switch (id) {
    case kQRP_EditorProperty_PluginCore:
        SetEditorProperty_PluginCore(static_cast<YPluginCore*>(const_cast<void*>(data)));
        return true;
    case kQRP_EditorProperty_ParameterStorage:
        SetEditorProperty_ParameterStorage(static_cast<YParameterStorageBase*>(const_cast<void*>(data)));
        return true;
    case kQRP_EditorProperty_VuBuffer:
        SetEditorProperty_VuBuffer(static_cast<YVuBuffer*>(const_cast<void*>(data)));
        return true;
    case kQRP_EditorProperty_MidiEvent:
        SetEditorProperty_MidiEvent(static_cast<YMidiEvent*>(const_cast<void*>(data)));
        return true;
    case kQRP_EditorProperty_StartProcess:
        SetEditorProperty_StartProcess();
        return true;
    case kQRP_EditorProperty_StopProcess:
        SetEditorProperty_StopProcess();
        return true;
    default:
        break;
    }
    if (!data)
        return false;
    switch (id) {
    case kQRP_EditorProperty_SampleRate:
        SetEditorProperty_SampleRate(*static_cast<const double*>(data));
        return true;
    case kQRP_EditorProperty_BlockSize:
        SetEditorProperty_BlockSize(*static_cast<const long*>(data));
        return true;
    case kQRP_EditorProperty_Bypass:
        SetEditorProperty_Bypass(*static_cast<const bool*>(data));
        return true;
    case kQRP_EditorProperty_OutputLatency:
        SetEditorProperty_OutputLatencyFrame(*static_cast<const long*>(data));
        return true;
    case kQRP_EditorProperty_ParameterInfoChanged:
        SetEditorProperty_ParameterInfoChanged(*static_cast<const long*>(data));
        return true;
    case kQRP_EditorProperty_NumChannels:
        SetEditorProperty_NumChannels(*static_cast<const long*>(data));
        return true;
    default:
        return false;
    }
}

bool YGuiEditor::GetEditorProperty(long id, void* data)
{
    // The one property answered here is the editor itself; data must point to a YGuiEditor
    // pointer.
    if (id != kQRP_EditorProperty_Editor || !data)
        return false;
    *static_cast<YGuiEditor**>(data) = this;
    return true;
}

bool YGuiEditor::SetEffectProperty(long id, const void* data)
{
    return mWrapper ? mWrapper->QRP_SetEffectProperty(id, data) : false;
}

bool YGuiEditor::GetEffectProperty(long id, void* data)
{
    // Without a wrapper the result is false and data is untouched, which keeps the defaults in
    // DoOpen valid.
    return mWrapper ? mWrapper->QRP_GetEffectProperty(id, data) : false;
}

void YGuiEditor::DoIdleStuff()
{
    if (mWrapper)
        mWrapper->QRP_DoIdleStuff();
}

void YGuiEditor::TrackMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    // Hovering is followed only while no pane has the focus or a drag. When either begins, the
    // next call ends the current hover and starts no new one.
    if (!mFocusPane && !mDragPane) {
        YPane* hit = mRootView->DoHitTest(event, point, buttons, modifiers, time);
        if (hit == mHoverPane)
            return;
        YPane* old = mHoverPane;
        // Cleared before the handler runs, so that whatever the handler calls no longer finds the
        // old pane here, even if it removes that pane.
        mHoverPane = nullptr;
        if (old)
            old->DoEndMouseOver(event, point, buttons, modifiers, time);
        // The old pane's handler may have removed the new one.
        if (hit && mPanes.HasObject(hit)) {
            mHoverPane = hit;
            hit->DoBeginMouseOver(event, point, buttons, modifiers, time);
        }
    } else if (mHoverPane) {
        YPane* old = mHoverPane;
        mHoverPane = nullptr;
        old->DoEndMouseOver(event, point, buttons, modifiers, time);
    }
}

void YGuiEditor::DoIdle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!mRootView)
        return;
    // Values come before focus and hover, so the handlers and idle calls further down see controls
    // that already match the storage.
    UpdateVuValue();
    UpdateControlValue();
    // SetParameter only raises this flag; the focus is given up here, in the tick, and not in the
    // middle of a value change. An edit made by the focus pane itself raises it too.
    if (mDropFocus) {
        if (mFocusPane) {
            YPane* focus = mFocusPane;
            mFocusPane = nullptr;
            focus->DoLooseFocus(false);
        }
        mFocusPane = nullptr;
        mDropFocus = false;
    }
    // Tested again because a handler called above may have closed the editor or removed the root.
    if (mRootView)
        TrackMouseOver(event, point, buttons, modifiers, time);
    Idle(event, point, buttons, modifiers, time);
    // By index: an idle handler may remove panes.
    for (long i = 0; i < mPanes.GetNumObjects(); ++i)
        mPanes.GetObjectByIndex(i)->DoIdle(event, point, buttons, modifiers, time);
}

// Draws the tree with the focus pane on top. On a direct canvas the tree goes to an offscreen
// canvas first and is copied around the focus pane, so the area under that pane is never painted
// over it.
void YGuiEditor::DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    if (!mRootView || !canvas)
        return;
    YCanvasStateSt state(canvas);
    if (!mFocusPane) {
        mRootView->DoUpdate(canvas, time, rect);
        return;
    }
    YPane* focus = mFocusPane;
    YPoint origin, focusOffset;
    canvas->GetOrigin(origin);
    focus->GetEditorOffset(focusOffset);
    // The focus pane sits on top of everything, at its true place.
    auto drawFocus = [&] {
        YCanvasStateSt focusState(canvas);
        canvas->SetOrigin(YPoint{origin.h + focusOffset.h, origin.v + focusOffset.v});
        focus->DoDraw(canvas, time);
    };
    // An offscreen target needs no second buffer: the tree is drawn and the focus pane goes over
    // it.
    if (canvas->IsOffscreen()) {
        mRootView->DoUpdate(canvas, time, rect);
        drawFocus();
        return;
    }
    YRect R, F;
    mRootView->GetSize(R);
    // The rectangle comes relative to the parent view's origin, so the pane's editor offset is
    // added to make it comparable with R.
    focus->GetCanvasEnableRect_SuperViewOrigin(F);
    F = QRP_Offset(F, focusOffset);
    YOffscreenCanvas offscreen(canvas, R);
    {
        YCanvasStateSt offState(&offscreen);
        mRootView->DoUpdate(&offscreen, time, rect);
    }
    drawFocus();
    if (offscreen.GetDrawingFlag()) {
        // Four strips cover R without F. With R (0, 0, 100, 80) and F (20, 30, 60, 50) they are
        // the full width from 0 to 30, then 0 to 20 and 60 to 100 beside F, then the full width
        // from 50 to 80.
        const YRect strips[4] = {
            {R.left, R.top, R.right, F.top},
            {R.left, F.top, F.left, F.bottom},
            {F.right, F.top, R.right, F.bottom},
            {R.left, F.bottom, R.right, R.bottom},
        };
        for (const YRect& s : strips) {
            canvas->SetClipRect(s);
            canvas->DrawCanvas(&offscreen, s, YPoint{s.left, s.top});
        }
        // The last strip's clip would otherwise stay set for later drawing on this canvas.
        canvas->ResetClip();
    }
}

void YGuiEditor::DoDraw(YCanvas* canvas, unsigned long time)
{
    if (!mRootView)
        return;
    // Marks the root before the update, so a draw request is not skipped merely because nothing
    // has changed.
    mRootView->WantUpdate(true);
    DoUpdate(canvas, time, kQRP_Rect0000);
}

YPane* YGuiEditor::DoHitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    return mRootView ? mRootView->DoHitTest(event, point, buttons, modifiers, time) : nullptr;
}

// Gives the press to the pane under the pointer and returns true if that pane keeps the mouse for
// a drag. While mBusy is set, a press, drag or release arriving from inside a handler is refused.
bool YGuiEditor::DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (mBusy)
        return false;
    const bool saved = mBusy;
    mBusy = true;
    // A drag pane still set here never got its release, so it gets one now, before the new press
    // is handled.
    if (mDragPane) {
        YPane* missed = mDragPane;
        mDragPane = nullptr;
        missed->DoMouseUp(event, point, buttons, modifiers, time);
    }
    if (mRootView) {
        YPane* hit = mRootView->DoHitTest(event, point, buttons, modifiers, time);
        if (hit != mFocusPane && mFocusPane) {
            YPane* focus = mFocusPane;
            mFocusPane = nullptr;
            // The flag tells the pane whether the primary button ended its focus: buttons 1 or 9
            // (primary with double click) pass true, 4 (secondary) passes false.
            focus->DoLooseFocus((buttons & kQRP_ButtonPrimary) != 0);
            mFocusPane = nullptr;
        }
        // Losing the focus may have removed the pane that was hit.
        if (hit && mPanes.HasObject(hit)) {
            // Set before the handler runs, so that ForgetPane can clear it if the handler removes
            // the pane.
            mLastEditPane = hit;
            // The ownership test comes after the handler: a pane that removed itself must not
            // become the drag pane, even if it returned true.
            if (hit->DoMouseDown(event, point, buttons, modifiers, time) && mPanes.HasObject(hit))
                mDragPane = hit;
        }
    }
    mBusy = saved;
    return mDragPane != nullptr;
}

bool YGuiEditor::DoMouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    if (mBusy)
        return false;
    mBusy = true;
    if (mDragPane) {
        YPane* drag = mDragPane;
        const bool keep = drag->DoMouseDragged(event, point, buttons, modifiers, time);
        // The handler may already have changed or cleared mDragPane, for instance by removing the
        // pane; only the pane that was asked is let go.
        if (!keep && mDragPane == drag)
            mDragPane = nullptr;
    }
    mBusy = false;
    return mDragPane != nullptr;
}

bool YGuiEditor::DoMouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (mBusy)
        return false;
    mBusy = true;
    if (mDragPane) {
        YPane* drag = mDragPane;
        // Cleared first, so the pane's release handler already runs outside the drag.
        mDragPane = nullptr;
        drag->DoMouseUp(event, point, buttons, modifiers, time);
    }
    // Hovering was suspended during the drag, so it is brought up to date at once instead of at
    // the next tick.
    if (!mFocusPane && mRootView)
        TrackMouseOver(event, point, buttons, modifiers, time);
    mBusy = false;
    return false;
}

bool YGuiEditor::DoMouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time)
{
    // A control steps from the value its parameter holds now, also when
    // that came after the last tick (a strip bound to its block just now).
    UpdateControlValue();
    if (mFocusPane && mFocusPane->DoMouseWheel(event, point, delta, time))
        return true;
    // The wheel turns what is under the pointer, also before a motion or a
    // tick has said where that is (a window shown under a still pointer).
    if (mRootView && !mFocusPane && !mDragPane)
        TrackMouseOver(event, point, 0, 0, time);
    if (mHoverPane) {
        YPane* hover = mHoverPane;
        if (hover->DoMouseWheel(event, point, delta, time)) {
            // Turning the wheel makes the pane the target of later keys, as a press does, unless
            // its handler removed it.
            if (mPanes.HasObject(hover))
                mLastEditPane = hover;
            return true;
        }
    }
    return MouseWheel(event, point, delta, time);
}

bool YGuiEditor::DoKeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    // Keys go to the focus pane, then to the pane last pressed or wheeled, then to the editor's
    // own KeyDown, stopping at the first that returns true. The update comes first so that a step
    // starts from the current value.
    UpdateControlValue();
    if (mFocusPane && mFocusPane->DoKeyDown(event, ch, modifiers, key, time))
        return true;
    if (mLastEditPane && mLastEditPane->DoKeyDown(event, ch, modifiers, key, time))
        return true;
    return KeyDown(event, ch, modifiers, key, time);
}

bool YGuiEditor::DoKeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    // A held key steps from the value of now too (changed elsewhere while held).
    UpdateControlValue();
    if (mFocusPane && mFocusPane->DoKeyRepeat(event, ch, modifiers, key, time))
        return true;
    if (mLastEditPane && mLastEditPane->DoKeyRepeat(event, ch, modifiers, key, time))
        return true;
    return KeyRepeat(event, ch, modifiers, key, time);
}

bool YGuiEditor::DoKeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    // Same order as for a key press: focus pane, last edited pane, editor.
    if (mFocusPane && mFocusPane->DoKeyUp(event, ch, modifiers, key, time))
        return true;
    if (mLastEditPane && mLastEditPane->DoKeyUp(event, ch, modifiers, key, time))
        return true;
    return KeyUp(event, ch, modifiers, key, time);
}

void YGuiEditor::DoActivate()
{
    // The focus does not outlast a change of activation in either direction. False tells the pane
    // that no primary press ended it.
    if (mFocusPane) {
        YPane* focus = mFocusPane;
        mFocusPane = nullptr;
        focus->DoLooseFocus(false);
    }
    mFocusPane = nullptr;
    Activate();
}

void YGuiEditor::DoDeactivate()
{
    if (mFocusPane) {
        YPane* focus = mFocusPane;
        mFocusPane = nullptr;
        focus->DoLooseFocus(false);
    }
    mFocusPane = nullptr;
    Deactivate();
}

// Shows a value in the controls without telling the host; SetEffectParameter is the path that does
// both.
void YGuiEditor::SetParameter(long index, float value)
{
    SetValueByTag(index, value);
    // Recorded so that the next comparison does not report this value as new. If the storage still
    // holds something else, say 0.5 after 0.7 was set here, the next update puts the controls back
    // to 0.5.
    if (index >= 0 && index < static_cast<long>(mLastValues.size()))
        mLastValues[static_cast<size_t>(index)] = value;
    mDropFocus = true;
}

void YGuiEditor::WantUpdate(bool want)
{
    if (mRootView)
        mRootView->WantUpdate(want);
}

// True if a shown pane wants drawing; a pane that is itself hidden does not count, even with its
// flag set.
bool YGuiEditor::GetUpdateFlag()
{
    if (mRootView && mRootView->IsShow() && mRootView->GetUpdateFlag())
        return true;
    for (long i = 0; i < mPanes.GetNumObjects(); ++i) {
        YPane* pane = mPanes.GetObjectByIndex(i);
        if (pane->IsShow() && pane->GetUpdateFlag())
            return true;
    }
    return false;
}

void YGuiEditor::SetFocusPane(YPane* pane)
{
    // Null is allowed and clears the focus; a pane the editor does not own is ignored. The
    // previous focus pane gets no DoLooseFocus call from here.
    if (pane && !mPanes.HasObject(pane))
        return;
    mFocusPane = pane;
}

// Offers the value to each control and leaves the tag matching to it. VU meters are not in
// mControls, so parameter values do not reach them.
void YGuiEditor::SetValueByTag(long tag, float value)
{
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        mControls.GetObjectByIndex(i)->SetValueByTag(tag, value);
}

void YGuiEditor::ShowByTag(long tag)
{
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        mControls.GetObjectByIndex(i)->ShowByTag(tag);
}

void YGuiEditor::HideByTag(long tag)
{
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        mControls.GetObjectByIndex(i)->HideByTag(tag);
}

void YGuiEditor::WantUpdateByTag(long tag, bool want)
{
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        mControls.GetObjectByIndex(i)->WantUpdateByTag(tag, want);
}

void YGuiEditor::SetCanvasEnabledByTag(long tag, bool enabled)
{
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        mControls.GetObjectByIndex(i)->SetCanvasEnabledByTag(tag, enabled);
}

void YGuiEditor::SetMouseEnabledByTag(long tag, bool enabled)
{
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        mControls.GetObjectByIndex(i)->SetMouseEnabledByTag(tag, enabled);
}

long YGuiEditor::GetNumChannels(long* channels) const
{
    // The count is passed back through the pointer, which may be null; the return value does not
    // carry it.
    if (channels)
        *channels = mNumChannels;
    return 0;
}

void YGuiEditor::CreateTooltip()
{
    // Repeated calls keep the existing tooltip. Until the first one, ShowTooltip and HideTooltip
    // do nothing.
    if (!mTooltip)
        mTooltip = new YTooltip(this, 1000);
}

void YGuiEditor::ShowTooltip(YPane* pane)
{
    if (mTooltip)
        mTooltip->onMouseEntered(pane);
}

void YGuiEditor::HideTooltip(YPane* pane)
{
    if (mTooltip)
        mTooltip->onMouseExited(pane);
}

void YGuiEditor::SetPluginPower(bool on)
{
    if (on == mPluginPower)
        return;
    mPluginPower = on;
    // While closed just the flag is kept, and no fade is started or ended.
    if (!IsOpen())
        return;
    if (on)
        EndDecay();
    else
        StartDecay();
}

// Moves the coefficient one tick towards its target. Starting at 1 with target 0, the first tick
// gives about 0.9048 and the second about 0.8187; min and max stop it from passing the target.
void YGuiEditor::CalcVuDecay()
{
    if (!mDecaying)
        return;
    const float d = (mVuTarget - mVuCoef) * ITP_SPEED;
    if (d > 0.0f)
        mVuCoef = std::min(mVuCoef + d + ITP_COEF_RATE, mVuTarget);
    else
        mVuCoef = std::max(mVuCoef + d - ITP_COEF_RATE, mVuTarget);
}

// With the power on the meters get full level, whatever the fade has left in mVuCoef.
float YGuiEditor::GetVuCoef() { return mPluginPower ? 1.0f : mVuCoef; }

void YGuiEditor::StartDecay()
{
    mDecaying = true;
    // The fade starts from the same 1.0 that GetVuCoef returned while the power was on, so the
    // meters do not jump.
    mVuCoef = 1.0f;
    mVuTarget = 0.0f;
}

void YGuiEditor::EndDecay()
{
    mDecaying = false;
    mVuCoef = 0.0f;
    mVuTarget = 1.0f;
}

// The host is told only for an index the storage knows. Any other tag still reaches the controls
// through SetParameter, with its value unclamped, which lets controls share a tag that is no
// parameter.
void YGuiEditor::SetEffectParameter(long index, float value)
{
    if (mStorage && index >= 0 && index < mStorage->GetNumParameters()) {
        // Limits to 0..1, so 1.3 becomes 1.0. The argument order matters for a NaN: max(0, NaN)
        // compares false and yields 0.
        value = std::min(1.0f, std::max(0.0f, value));
        if (mWrapper)
            mWrapper->QRP_SetEffectParameter(index, value);
    }
    SetParameter(index, value);
}

void YGuiEditor::NotifyParameterChange(long index)
{
    if (mWrapper)
        mWrapper->QRP_NotifyParameterChange(index);
}

// Fails before DoOpen has made the root, because AddPane refuses a null view.
bool YGuiEditor::AddControl(YControl* control) { return AddControl(mRootView, control); }

bool YGuiEditor::AddControl(YView* view, YControl* control)
{
    if (!AddPane(view, control))
        return false;
    // Storage and listener are attached only once the pane is owned, so a refused control is left
    // untouched.
    control->SetParameterStorage(mStorage);
    control->AddListener(this);
    return mControls.AddObject(control);
}

bool YGuiEditor::RemoveControl(YControl* control, bool destroy)
{
    // Taken off the list before RemovePane, which may delete the object. With destroy false the
    // control is not deleted.
    mControls.RemoveObject(control, false);
    return RemovePane(control, destroy);
}

bool YGuiEditor::AddView(YView* view) { return AddView(mRootView, view); }

bool YGuiEditor::AddView(YView* parent, YView* view) { return AddPane(parent, view); }

bool YGuiEditor::RemoveView(YView* view, bool destroy) { return RemovePane(view, destroy); }

bool YGuiEditor::AddVuMeter(YControl* meter) { return AddVuMeter(mRootView, meter); }

bool YGuiEditor::AddVuMeter(YView* view, YControl* meter)
{
    if (!AddPane(view, meter))
        return false;
    // A meter takes no mouse input and gets neither storage nor listener: its tag is a channel
    // number, and UpdateVuValue supplies its value.
    meter->SetMouseEnabled(false);
    return mVuMeters.AddObject(meter);
}

bool YGuiEditor::RemoveVuMeter(YControl* meter, bool destroy)
{
    mVuMeters.RemoveObject(meter, false);
    return RemovePane(meter, destroy);
}

bool YGuiEditor::AddPane(YView* view, YPane* pane)
{
    // A pane goes into the tree only together with the editor's ownership.
    if (!view || !pane || mPanes.HasObject(pane) || !view->AddSubPane(pane))
        return false;
    return mPanes.AddObject(pane);
}

// Clears the editor's single pointers to a pane about to go. No end-of-hover, release or focus
// handler is called; removing the root leaves mRootView null, which the event and drawing methods
// check for.
void YGuiEditor::ForgetPane(YPane* pane)
{
    if (mFocusPane == pane)
        mFocusPane = nullptr;
    if (mDragPane == pane)
        mDragPane = nullptr;
    if (mHoverPane == pane)
        mHoverPane = nullptr;
    if (mLastEditPane == pane)
        mLastEditPane = nullptr;
    if (mTooltip && mTooltip->GetPane() == pane)
        mTooltip->onMouseExited(pane);
    if (mRootView == pane)
        mRootView = nullptr;
}

bool YGuiEditor::RemovePane(YPane* pane, bool destroy)
{
    if (!pane || !mPanes.HasObject(pane))
        return false;
    ForgetPane(pane);
    if (destroy) {
        // A control can also arrive here through RemoveView or as a plain pane, so before deletion
        // it is taken off both lists, which would otherwise keep a dangling pointer.
        if (YControl* control = dynamic_cast<YControl*>(pane)) {
            mControls.RemoveObject(control, false);
            mVuMeters.RemoveObject(control, false);
        }
    }
    return mPanes.RemoveObject(pane, destroy);
}

// Returns one shared bitmap per name, made at the first request. The editor owns it and deletes it
// in DoClose, so a pointer must not be kept across closing. Without a name or wrapper the bitmap
// has no back-end object.
YBitmap* YGuiEditor::GetBitmap(const char* name)
{
    if (YBitmap* known = mBitmaps.GetObjectByName(name))
        return known;
    YBitmap* bitmap = new YBitmap(mWrapper && name ? mWrapper->QRP_CreateBitmapImp(name) : nullptr);
    mBitmaps.AddObject(bitmap);
    return bitmap;
}

void YGuiEditor::UpdateControlValue()
{
    if (mControls.GetNumObjects() == 0 || !mStorage)
        return;
    // The storage compares in place: an unchanged tick copies nothing.
    if (mStorage->CompareNormalizedValueList(mLastValues))
        return;
    mStorage->GetNormalizedValueList(mCurrentValues);
    for (size_t i = 0; i < mCurrentValues.size(); ++i) {
        const float v = mCurrentValues[i];
        // Sends just the values that differ, plus those past the end of a shorter old list.
        // Written as a negated equality so that a NaN counts as changed.
        if (i >= mLastValues.size() || !(v == mLastValues[i]))
            SetParameter(static_cast<long>(i), v);
    }
    mLastValues = mCurrentValues;
}

void YGuiEditor::UpdateVuValue()
{
    if (!mVuBuffer || mVuMeters.GetNumObjects() == 0)
        return;
    // The fade advances once per tick, before the loop, so that the channels share one
    // coefficient. A level of 0.5 at coefficient 0.9048 is shown as about 0.4524.
    CalcVuDecay();
    const float coef = GetVuCoef();
    const long channels = mVuBuffer->GetNumVuChannels();
    for (long c = 0; c < channels; ++c) {
        const float v = mVuBuffer->GetValue(c) * coef;
        // The channel number serves as the tag, so meters are matched by channel and not by
        // parameter index.
        for (long i = 0; i < mVuMeters.GetNumObjects(); ++i)
            mVuMeters.GetObjectByIndex(i)->SetValueByTag(c, v);
    }
}

void YGuiEditor::SetEditorProperty_ParameterStorage(YParameterStorageBase* storage)
{
    // Replaces the storage here and in the controls but sends no values; the next
    // UpdateControlValue finds what differs from mLastValues. With null, that polling stops.
    mStorage = storage;
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        mControls.GetObjectByIndex(i)->SetParameterStorage(storage);
}

void YGuiEditor::SetEditorProperty_ParameterInfoChanged(long index)
{
    // Controls refresh their parameter information before the value is sent, so the value is shown
    // under the new information. An index outside the storage still reaches the controls, but no
    // value follows.
    for (long i = 0; i < mControls.GetNumObjects(); ++i)
        mControls.GetObjectByIndex(i)->UpdateParameterInfo(index);
    if (mStorage && index >= 0 && index < mStorage->GetNumParameters())
        SetParameter(index, mStorage->GetNormalizedValue(index));
}
