/*
 * Implements the element tree: panes that draw and take input, and views that pass drawing and hit
 * tests on to their sub-panes. Input arrives in editor coordinates; a Do... method checks the
 * pane's state where needed, sets the event's origin to the superview and calls the matching
 * handler. Drawing goes down the tree instead, each view shifting the canvas origin by its own
 * offset before its sub-panes run. Visibility, enabling and update requests are stored per pane
 * but read together with those of the superviews, so changing a view affects all below it.
 */
#include "framework/gui/YPane.h"

#include "framework/gui/YCanvas.h"
#include "framework/gui/YEvent.h"
#include "framework/gui/YGuiEditor.h"

namespace {

// Runs a handler with the event's origin at the pane's superview and the point
// in superview coordinates; the origin is the caller's again afterwards. The
// pane itself is not touched after the handler, which may remove it.
template <typename Handler>
auto WithLocalPoint(YEvent* event, const YPoint& editorOrigin, const YPoint& point, Handler handler)
{
    YPoint local = point;
    // Without an event the conversion is a plain subtraction: point {150, 90} with origin {100,
    // 50} gives {50, 40}.
    if (!event) {
        local.h -= editorOrigin.h;
        local.v -= editorOrigin.v;
        return handler(local);
    }
    YEventStateSt guard(event);
    event->SetOrigin(editorOrigin);
    event->ConvertGlobalToLocalPoint(local);
    return handler(local);
}

// The counterpart for keys: there is no point to convert, so only the event's origin is set while
// the handler runs.
template <typename Handler>
auto WithOrigin(YEvent* event, const YPoint& editorOrigin, Handler handler)
{
    if (!event)
        return handler();
    YEventStateSt guard(event);
    event->SetOrigin(editorOrigin);
    return handler();
}

YRect EnableRectInSuperView(const YRect& own, const YRect& stored)
{
    // An all-zero rectangle stands for the whole pane. Any other is relative to the pane's top
    // left: {5, 5, 20, 15} in a pane at {10, 20, 110, 70} becomes {15, 25, 30, 35}.
    if (stored == kQRP_Rect0000)
        return own;
    return QRP_Offset(stored, YPoint{own.left, own.top});
}

} // namespace

YPane::YPane(YGuiEditor* editor) : mEditor(editor) {}

YPane::~YPane()
{
    // Detaching keeps the superview from holding a pointer to a deleted pane. RemoveSubPane calls
    // back into SetSuperView, which still works here because the YPane part is alive.
    mEditor = nullptr;
    if (mSuperView)
        mSuperView->RemoveSubPane(this);
}

void YPane::SetSize(const YRect& rect)
{
    // An unchanged rectangle asks for no redraw, so callers may set sizes repeatedly at no cost.
    if (rect == mRect)
        return;
    mRect = rect;
    WantUpdate(true);
}

void YPane::SetOffset(const YPoint& point)
{
    // Moves the pane and keeps its extent: {10, 10, 60, 40} moved to {100, 5} becomes {100, 5,
    // 150, 35}.
    SetSize(YRect{point.h, point.v, point.h + (mRect.right - mRect.left), point.v + (mRect.bottom - mRect.top)});
}

// Answers where the superview's top left lies in the editor, not the pane's own. For a control at
// {5, 5} on a page at {20, 30} under a root at {0, 0} the result is {20, 30}, the origin its
// handlers need.
void YPane::GetEditorOffset(YPoint& point) const
{
    point = YPoint{0, 0};
    if (!mSuperView)
        return;
    YPoint above, offset;
    mSuperView->GetEditorOffset(above);
    mSuperView->GetOffset(offset);
    point = YPoint{above.h + offset.h, above.v + offset.v};
}

void YPane::DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    if (!IsShow())
        return;
    // Either reason is enough: a request on this pane or a superview, or an overlap with the
    // rectangle to update.
    if (GetUpdateFlag() || DoUpdateRect(canvas, time, rect))
        DoDraw(canvas, time);
}

void YPane::DoDraw(YCanvas* canvas, unsigned long time)
{
    if (IsShow()) {
        YCanvasStateSt state(canvas);
        YRect clip;
        GetCanvasEnableRect_SuperViewOrigin(clip);
        canvas->SetClipRect(clip);
        if (GetCanvasEnabled())
            Draw(canvas, time);
        else
            DisableDraw(canvas, time);
    }
    // Cleared for a hidden pane as well. This touches the pane's own flag, not one inherited from
    // a superview.
    WantUpdate(false);
}

bool YPane::DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return false;
    // The press after a double click starts afresh, so three quick presses count as single,
    // double, single. Its buttons are passed on as they came.
    if (mLastWasDoubleClick) {
        mLastWasDoubleClick = false;
        mLastClickTime = time;
    } else {
        const unsigned long window = event ? event->GetDoubleClickTime() : 0;
        // The point must match exactly and the time lie within the event's window: with a window
        // of 500 and a last press at 1000, a press at 1400 is double and one at 1600 is not.
        // Without an event the window is 0.
        const bool isDouble = time <= mLastClickTime + window && point == mLastClickPoint;
        mLastWasDoubleClick = isDouble;
        mLastClickTime = time;
        // The pane's own finding replaces whatever double-click bit the caller sent.
        buttons = isDouble ? (buttons | kQRP_ButtonDoubleClick) : (buttons & ~kQRP_ButtonDoubleClick);
    }
    mLastClickPoint = point;
    // Focus is offered first. A pane that takes it has used up the press, and MouseDown is not
    // called.
    if (DoTakeFocus(event, point, buttons, modifiers, time))
        return true;
    YPoint origin;
    GetEditorOffset(origin);
    return WithLocalPoint(event, origin, point, [&](const YPoint& local) {
        return MouseDown(event, local, buttons, modifiers, time);
    });
}

bool YPane::DoMouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // A pane hidden or disabled during a drag gets a mouse up instead, so that it can finish what
    // the press began.
    if (!IsShow() || !GetMouseEnabled())
        return DoMouseUp(event, point, buttons, modifiers, time);
    buttons = mLastWasDoubleClick ? (buttons | kQRP_ButtonDoubleClick) : (buttons & ~kQRP_ButtonDoubleClick);
    YPoint origin;
    GetEditorOffset(origin);
    return WithLocalPoint(event, origin, point, [&](const YPoint& local) {
        return MouseDragged(event, local, buttons, modifiers, time);
    });
}

bool YPane::DoMouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // There is no test for shown or enabled here, so a gesture already begun can end. The
    // double-click bit repeats what the last press was found to be.
    buttons = mLastWasDoubleClick ? (buttons | kQRP_ButtonDoubleClick) : (buttons & ~kQRP_ButtonDoubleClick);
    YPoint origin;
    GetEditorOffset(origin);
    return WithLocalPoint(event, origin, point, [&](const YPoint& local) {
        return MouseUp(event, local, buttons, modifiers, time);
    });
}

bool YPane::DoMouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time)
{
    // The wheel has its own switch; a pane with the mouse disabled still gets wheel events.
    if (!IsShow() || !GetWheelEnabled())
        return false;
    YPoint origin;
    GetEditorOffset(origin);
    return WithLocalPoint(event, origin, point,
                          [&](const YPoint& local) { return MouseWheel(event, local, delta, time); });
}

bool YPane::DoKeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (!IsShow() || !GetKeyEnabled())
        return false;
    YPoint origin;
    GetEditorOffset(origin);
    return WithOrigin(event, origin, [&] { return KeyDown(event, ch, modifiers, key, time); });
}

bool YPane::DoKeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (!IsShow() || !GetKeyEnabled())
        return false;
    YPoint origin;
    GetEditorOffset(origin);
    return WithOrigin(event, origin, [&] { return KeyRepeat(event, ch, modifiers, key, time); });
}

bool YPane::DoKeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    // Key up skips the shown and enabled tests that key down makes, so a pane disabled while a key
    // is held still learns of its release.
    YPoint origin;
    GetEditorOffset(origin);
    return WithOrigin(event, origin, [&] { return KeyUp(event, ch, modifiers, key, time); });
}

bool YPane::DoTakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return false;
    YGuiEditor* editor = mEditor;  // the handler may remove this pane
    YPoint origin;
    GetEditorOffset(origin);
    const bool taken = WithLocalPoint(event, origin, point, [&](const YPoint& local) {
        return TakeFocus(event, local, buttons, modifiers, time);
    });
    if (taken && editor)
        editor->SetFocusPane(this);  // ignored for a pane the editor no longer has
    return taken;
}

bool YPane::DoLooseFocus(bool commit)
{
    // Copied before the handler runs, as in DoTakeFocus, so that no member is read afterwards.
    YGuiEditor* editor = mEditor;
    const bool result = LooseFocus(commit);
    // The focus is dropped whatever LooseFocus answers; the answer is just passed on to the
    // caller.
    if (editor)
        editor->SetFocusPane(nullptr);
    return result;
}

void YPane::DoBeginMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return;
    if (mEditor)
        mEditor->ShowTooltip(this);
    YPoint origin;
    GetEditorOffset(origin);
    WithLocalPoint(event, origin, point, [&](const YPoint& local) {
        BeginMouseOver(event, local, buttons, modifiers, time);
        return 0;
    });
}

void YPane::DoEndMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Runs even for a hidden or disabled pane, so a tooltip shown at the start of the mouse-over
    // is taken down again.
    if (mEditor)
        mEditor->HideTooltip(this);
    YPoint origin;
    GetEditorOffset(origin);
    WithLocalPoint(event, origin, point, [&](const YPoint& local) {
        EndMouseOver(event, local, buttons, modifiers, time);
        return 0;
    });
}

void YPane::DoIdleStuff()
{
    if (mEditor)
        mEditor->DoIdleStuff();
}

// Idle reaches hidden and disabled panes too; a handler that cares must test for itself.
void YPane::DoIdle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    YPoint origin;
    GetEditorOffset(origin);
    WithLocalPoint(event, origin, point, [&](const YPoint& local) {
        Idle(event, local, buttons, modifiers, time);
        return 0;
    });
}

bool YPane::DoUpdateRect(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    // A zero rectangle means no area needs updating, which leaves the update flags to decide.
    if (!IsShow() || rect == kQRP_Rect0000)
        return false;
    YCanvasStateSt state(canvas);
    YRect local = rect;
    // The conversion relies on the canvas origin being at the superview, as UpdateSubPane sets it
    // up. The result can then be compared with the pane's rectangle.
    canvas->ConvertGlobalToLocalRect(local);
    return UpdateRect(canvas, time, local);
}

YPane* YPane::DoHitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    return PlainHit(event, point, buttons, modifiers, time) ? this : nullptr;
}

// Kept apart from DoHitTest so that a view can test its own area before asking its sub-panes.
bool YPane::PlainHit(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return false;
    YPoint origin;
    GetEditorOffset(origin);
    return WithLocalPoint(event, origin, point, [&](const YPoint& local) {
        return HitTest(event, local, buttons, modifiers, time);
    });
}

void YPane::Show()
{
    if (mShown)
        return;
    mShown = true;
    WantUpdate(true);
}

void YPane::Hide()
{
    if (!mShown)
        return;
    mShown = false;
    // A hidden pane cannot draw, so its request is dropped. Redrawing what it covered is up to the
    // caller, as in YOldGuiEditor::ShowMain.
    mWantsUpdate = false;
}

void YPane::ShowByTag(long tag)
{
    if (AppliesToTag(tag))
        Show();
}

void YPane::HideByTag(long tag)
{
    if (AppliesToTag(tag))
        Hide();
}

bool YPane::IsShow() const { return mShown && (!mSuperView || mSuperView->IsShow()); }

void YPane::WantUpdate(bool want) { mWantsUpdate = want; }

void YPane::WantUpdateByTag(long tag, bool want)
{
    if (AppliesToTag(tag))
        WantUpdate(want);
}

// A request on a superview counts for every pane below it, because redrawing the view paints over
// them.
bool YPane::GetUpdateFlag() const { return mWantsUpdate || (mSuperView && mSuperView->GetUpdateFlag()); }

void YPane::SetCanvasEnabled(bool enabled)
{
    if (enabled == mCanvasEnabled)
        return;
    mCanvasEnabled = enabled;
    WantUpdate(true);
}

void YPane::SetCanvasEnabledByTag(long tag, bool enabled)
{
    if (AppliesToTag(tag))
        SetCanvasEnabled(enabled);
}

bool YPane::GetCanvasEnabled() const
{
    return mCanvasEnabled && (!mSuperView || mSuperView->GetCanvasEnabled());
}

void YPane::GetCanvasEnableRect_SuperViewOrigin(YRect& rect) const
{
    rect = EnableRectInSuperView(mRect, mCanvasRect);
}

void YPane::SetMouseEnabledByTag(long tag, bool enabled)
{
    if (AppliesToTag(tag))
        SetMouseEnabled(enabled);
}

bool YPane::GetMouseEnabled() const { return mMouseEnabled && (!mSuperView || mSuperView->GetMouseEnabled()); }

void YPane::GetMouseEnableRect_SuperViewOrigin(YRect& rect) const
{
    rect = EnableRectInSuperView(mRect, mMouseRect);
}

void YPane::SetWheelEnabledByTag(long tag, bool enabled)
{
    if (AppliesToTag(tag))
        SetWheelEnabled(enabled);
}

bool YPane::GetWheelEnabled() const { return mWheelEnabled && (!mSuperView || mSuperView->GetWheelEnabled()); }

void YPane::SetKeyEnabledByTag(long tag, bool enabled)
{
    if (AppliesToTag(tag))
        SetKeyEnabled(enabled);
}

bool YPane::GetKeyEnabled() const { return mKeyEnabled && (!mSuperView || mSuperView->GetKeyEnabled()); }

void YPane::SetTooltipString(const char* text)
{
    // Null clears the text, since a std::string cannot be built from a null pointer.
    mTooltip = text ? text : "";
    if (mEditor)
        mEditor->CreateTooltip();
}

bool YPane::UpdateRect(YCanvas*, unsigned long, const YRect& rect)
{
    YRect own;
    GetCanvasEnableRect_SuperViewOrigin(own);
    // The comparisons are strict, so rectangles that merely touch do not overlap: {0, 0, 10, 10}
    // against {10, 0, 20, 10} answers false.
    return own.left < rect.right && own.top < rect.bottom && own.right > rect.left && own.bottom > rect.top;
}

bool YPane::HitTest(YEvent*, const YPoint& point, long, long, unsigned long)
{
    YRect mouse;
    GetMouseEnableRect_SuperViewOrigin(mouse);
    return QRP_RectContains(mouse, point);
}

YView::YView(YGuiEditor* editor, const YRect& rect) : YPane(editor)
{
    SetSize(rect);
}

// Detaches the sub-panes without deleting them. Otherwise their superview pointers would outlive
// the view, and their destructors would call into it.
YView::~YView() { RemoveAllSubPane(); }

void YView::DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    if (!IsShow())
        return;
    // A view that must draw redraws with all its sub-panes. If it need not, each sub-pane still
    // gets the chance to draw for its own request.
    if (GetUpdateFlag() || DoUpdateRect(canvas, time, rect))
        DoDraw(canvas, time);
    else
        UpdateAllSubPane(canvas, time, rect);
}

// A hidden view clears its own request and leaves those of its sub-panes standing.
void YView::DoDraw(YCanvas* canvas, unsigned long time)
{
    if (IsShow()) {
        YPane::DoDraw(canvas, time);
        // The pane drawing cleared the view's own request; the sub-panes still
        // draw, whatever they want.
        DrawAllSubPane(canvas, time);
    }
    WantUpdate(false);
}

YPane* YView::DoHitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // A point outside the view's mouse rectangle reaches no sub-pane, even one that extends past
    // the view.
    if (!PlainHit(event, point, buttons, modifiers, time))
        return nullptr;
    // Counts down because the pane added last is drawn on top and should be hit first.
    for (long i = GetNumSubPanes() - 1; i >= 0; --i) {
        YPane* pane = mSubPanes.GetObjectByIndex(i);
        if (!pane)
            continue;
        if (YPane* hit = pane->DoHitTest(event, point, buttons, modifiers, time))
            return hit;
    }
    // The view does not answer itself: an empty spot in it is no hit, and the search goes on with
    // the panes below.
    return nullptr;
}

bool YView::AddSubPane(YPane* pane)
{
    if (!pane || pane == this || !mSubPanes.AddObject(pane))
        return false;
    // Set once the collection has accepted the pane, so a refused pane keeps its former superview.
    pane->SetSuperView(this);
    return true;
}

bool YView::RemoveSubPane(YPane* pane)
{
    if (!mSubPanes.RemoveObject(pane, false))
        return false;
    // The pane is still used after leaving the collection; it is detached here, not destroyed.
    pane->SetSuperView(nullptr);
    return true;
}

void YView::RemoveAllSubPane()
{
    // Taking the last one each time avoids shifting indexes. The loop ends because each removal
    // lowers the count, which an override of RemoveSubPane must preserve.
    while (GetNumSubPanes() > 0)
        RemoveSubPane(mSubPanes.GetObjectByIndex(GetNumSubPanes() - 1));
}

// Grows the view to hold its sub-panes and does not shrink it. Their edges are relative to the
// view, so they are compared with its width and height: a view at {10, 10, 110, 60} with a
// sub-pane reaching 150 gets the right edge 160.
void YView::AutoResize()
{
    YRect r;
    GetSize(r);
    for (long i = 0; i < GetNumSubPanes(); ++i) {
        YRect sub;
        mSubPanes.GetObjectByIndex(i)->GetSize(sub);
        if (r.right - r.left < sub.right)
            r.right = r.left + sub.right;
        if (r.bottom - r.top < sub.bottom)
            r.bottom = r.top + sub.bottom;
    }
    SetSize(r);
}

void YView::UpdateSubPane(YPane* pane, YCanvas* canvas, unsigned long time, const YRect& rect)
{
    YCanvasStateSt state(canvas);
    YPoint origin, offset;
    canvas->GetOrigin(origin);
    GetOffset(offset);
    // Sub-pane rectangles are relative to this view, so the origin moves by its offset: {20, 30}
    // with an offset of {5, 5} gives {25, 35}. The update rectangle is passed on unshifted,
    // because DoUpdateRect converts it.
    canvas->SetOrigin(YPoint{origin.h + offset.h, origin.v + offset.v});
    pane->DoUpdate(canvas, time, rect);
}

void YView::UpdateAllSubPane(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    for (long i = 0; i < GetNumSubPanes(); ++i)
        UpdateSubPane(mSubPanes.GetObjectByIndex(i), canvas, time, rect);
}

void YView::DrawSubPane(YPane* pane, YCanvas* canvas, unsigned long time)
{
    YCanvasStateSt state(canvas);
    YPoint origin, offset;
    canvas->GetOrigin(origin);
    GetOffset(offset);
    // The same shift as in UpdateSubPane, but the sub-pane is told to draw without being asked
    // whether it needs to.
    canvas->SetOrigin(YPoint{origin.h + offset.h, origin.v + offset.v});
    pane->DoDraw(canvas, time);
}

void YView::DrawAllSubPane(YCanvas* canvas, unsigned long time)
{
    for (long i = 0; i < GetNumSubPanes(); ++i)
        DrawSubPane(mSubPanes.GetObjectByIndex(i), canvas, time);
}
