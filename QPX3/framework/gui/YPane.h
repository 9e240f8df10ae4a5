// Panes and views: the element tree of an editor. A pane's rectangle is in
// its superview's coordinates; operations named Do... take editor
// coordinates and call the handlers with superview coordinates.
#pragma once

#include "framework/gui/YGeometry.h"
#include "framework/gui/YTemplateCollection.h"

#include <string>

class YCanvas;
class YEvent;
class YGuiEditor;
class YView;

// A pane's tag when none is given; -1 in an operation by tag means every pane.
enum : long {
    // An operation given this value reaches the panes that were left without a tag, since it is
    // compared like any other.
    kQRP_DefaultTag = -2,
    kQRP_AllTags = -1,
};

// One element of the tree. The Do... methods are the entry points: they check state, convert
// coordinates and then call the plain handlers that subclasses override. Enabled, shown and update
// states have a stored value per pane, while their getters also ask the superviews, so a setter's
// value and the getter's answer can differ. A pane belongs to neither its editor nor its superview
// by construction alone; it joins a view through AddSubPane.
class YPane {
public:
    explicit YPane(YGuiEditor* editor);
    // Views and the editor refer to a pane by its address, so a copy would share links that nobody
    // registered.
    YPane(const YPane&) = delete;
    YPane& operator=(const YPane&) = delete;
    virtual ~YPane();

    virtual void SetGuiEditor(YGuiEditor*) {}  // the editor is fixed at construction
    virtual YGuiEditor* GetGuiEditor() const { return mEditor; }
    // Sets just the back pointer. AddSubPane and RemoveSubPane call it to match their list; called
    // alone, it leaves the two out of step.
    virtual void SetSuperView(YView* view) { mSuperView = view; }
    virtual YView* GetSuperView() const { return mSuperView; }
    virtual void SetSize(const YRect& rect);
    virtual void GetSize(YRect& rect) const { rect = mRect; }
    virtual void SetOffset(const YPoint& point);
    virtual void GetOffset(YPoint& point) const { point = YPoint{mRect.left, mRect.top}; }
    virtual void GetEditorOffset(YPoint& point) const;
    virtual void SetTag(long tag) { mTag = tag; }
    virtual long GetTag() const { return mTag; }

    // Draws if there is a need, whereas DoDraw draws whenever the pane is shown.
    virtual void DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect);
    virtual void DoDraw(YCanvas* canvas, unsigned long time);
    virtual bool DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool DoMouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time);
    virtual bool DoMouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool DoMouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time);
    virtual bool DoKeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time);
    virtual bool DoKeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time);
    virtual bool DoKeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time);
    // When TakeFocus answers true the editor is told to focus this pane, and DoMouseDown stops
    // there.
    virtual bool DoTakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool DoLooseFocus(bool commit);
    virtual void DoBeginMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time);
    virtual void DoEndMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time);
    virtual void DoIdleStuff();
    virtual void DoIdle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);
    virtual bool DoUpdateRect(YCanvas* canvas, unsigned long time, const YRect& rect);
    // Answers the pane that was hit, or null. A plain pane can answer itself; a view answers one
    // of the panes below it.
    virtual YPane* DoHitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);

    virtual void Show();
    virtual void Hide();
    virtual void ShowByTag(long tag);
    virtual void HideByTag(long tag);
    virtual bool IsShow() const;
    // Changes this pane's own flag. Passing false does not cancel a request inherited from a
    // superview.
    virtual void WantUpdate(bool want);
    virtual void WantUpdateByTag(long tag, bool want);
    virtual bool GetUpdateFlag() const;
    virtual void SetCanvasEnabled(bool enabled);
    virtual void SetCanvasEnabledByTag(long tag, bool enabled);
    virtual bool GetCanvasEnabled() const;
    // The rectangle is relative to the pane's top left and serves as the clip for drawing and as
    // the area compared with updates. Setting it asks for no redraw, so a caller that needs one
    // must call WantUpdate.
    virtual void SetCanvasEnableRect(const YRect& rect) { mCanvasRect = rect; }
    virtual void GetCanvasEnableRect_SuperViewOrigin(YRect& rect) const;
    // Enabling a pane below a disabled view has no effect until the view is enabled as well. The
    // wheel and key switches work the same way.
    virtual void SetMouseEnabled(bool enabled) { mMouseEnabled = enabled; }
    virtual void SetMouseEnabledByTag(long tag, bool enabled);
    virtual bool GetMouseEnabled() const;
    // Relative to the pane's top left, like the canvas rectangle, and used by the default HitTest.
    virtual void SetMouseEnableRect(const YRect& rect) { mMouseRect = rect; }
    virtual void GetMouseEnableRect_SuperViewOrigin(YRect& rect) const;
    virtual void SetWheelEnabled(bool enabled) { mWheelEnabled = enabled; }
    virtual void SetWheelEnabledByTag(long tag, bool enabled);
    virtual bool GetWheelEnabled() const;
    virtual void SetKeyEnabled(bool enabled) { mKeyEnabled = enabled; }
    virtual void SetKeyEnabledByTag(long tag, bool enabled);
    virtual bool GetKeyEnabled() const;
    virtual void SetTooltipString(const char* text);
    // The pointer is into the stored string, so it holds until the next SetTooltipString or the
    // end of the pane.
    virtual const char* GetTooltipString() const { return mTooltip.c_str(); }

    // Handlers; points in superview coordinates.
    virtual void Draw(YCanvas*, unsigned long) {}
    // Called in place of Draw while the pane or a superview is canvas disabled. A pane that does
    // not override it then draws nothing.
    virtual void DisableDraw(YCanvas*, unsigned long) {}
    // The input handlers answer false by default, meaning the event was not used.
    virtual bool MouseDown(YEvent*, const YPoint&, long, long, unsigned long) { return false; }
    virtual bool MouseDragged(YEvent*, const YPoint&, long, long, unsigned long) { return false; }
    virtual bool MouseUp(YEvent*, const YPoint&, long, long, unsigned long) { return false; }
    virtual bool MouseWheel(YEvent*, const YPoint&, long, unsigned long) { return false; }
    virtual bool KeyDown(YEvent*, char, long, long, unsigned long) { return false; }
    virtual bool KeyRepeat(YEvent*, char, long, long, unsigned long) { return false; }
    virtual bool KeyUp(YEvent*, char, long, long, unsigned long) { return false; }
    virtual bool TakeFocus(YEvent*, const YPoint&, long, long, unsigned long) { return false; }
    // The argument is the commit flag given to DoLooseFocus, and the answer goes back to that
    // caller.
    virtual bool LooseFocus(bool) { return false; }
    virtual void BeginMouseOver(YEvent*, const YPoint&, long, long, unsigned long) {}
    virtual void EndMouseOver(YEvent*, const YPoint&, long, long, unsigned long) {}
    virtual void Idle(YEvent*, const YPoint&, long, long, unsigned long) {}
    // Override this to change which update areas make the pane draw; the rectangle is already in
    // superview coordinates.
    virtual bool UpdateRect(YCanvas* canvas, unsigned long time, const YRect& rect);
    // Override this for a shape other than a rectangle. PlainHit has by then checked that the pane
    // is shown and mouse enabled.
    virtual bool HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);

protected:
    // With a tag of 5, the pane reacts to 5 and to -1 but not to 3.
    bool AppliesToTag(long tag) const { return tag == kQRP_AllTags || tag == mTag; }
    // The plain pane test: shown, mouse enabled, point in the mouse rectangle.
    bool PlainHit(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);

private:
    // Not owned, and may be null; the code tests it before use.
    YGuiEditor* mEditor;
    // Null while the pane is in no view. States are then the pane's own, and its editor offset is
    // {0, 0}.
    YView* mSuperView = nullptr;
    YRect mRect = {0, 0, 0, 0};
    long mTag = kQRP_DefaultTag;
    bool mShown = true;
    // Starts true so that a new pane draws at its first update.
    bool mWantsUpdate = true;
    bool mCanvasEnabled = true;
    // All zero means the whole pane, so it follows later size changes; mMouseRect works the same
    // way.
    YRect mCanvasRect = {0, 0, 0, 0};
    bool mMouseEnabled = true;
    YRect mMouseRect = {0, 0, 0, 0};
    bool mWheelEnabled = true;
    bool mKeyEnabled = true;
    unsigned long mLastClickTime = 0;
    // Drags and releases read this to repeat the double-click bit of the press they belong to.
    bool mLastWasDoubleClick = false;
    // Kept in editor coordinates, as the point came in, so a pane that moves between two presses
    // does not disturb the comparison.
    YPoint mLastClickPoint = {0, 0};
    std::string mTooltip;
};

// A pane with sub-panes, drawn in order (first added lowest) and hit-tested
// the other way. The view does not own its sub-panes.
class YView : public YPane {
public:
    YView(YGuiEditor* editor, const YRect& rect);
    ~YView() override;

    void DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect) override;
    void DoDraw(YCanvas* canvas, unsigned long time) override;
    YPane* DoHitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual bool AddSubPane(YPane* pane);
    // Answers false for a pane this view does not hold. The pane is not deleted and is again the
    // caller's concern.
    virtual bool RemoveSubPane(YPane* pane);
    virtual void RemoveAllSubPane();
    virtual bool HasSubPane(YPane* pane) const { return mSubPanes.HasObject(pane); }
    virtual long GetNumSubPanes() const { return mSubPanes.GetNumObjects(); }
    // Must be called after adding or moving sub-panes; nothing in the view calls it by itself.
    virtual void AutoResize();
    virtual void UpdateSubPane(YPane* pane, YCanvas* canvas, unsigned long time, const YRect& rect);
    virtual void UpdateAllSubPane(YCanvas* canvas, unsigned long time, const YRect& rect);
    virtual void DrawSubPane(YPane* pane, YCanvas* canvas, unsigned long time);
    virtual void DrawAllSubPane(YCanvas* canvas, unsigned long time);

private:
    // Order is drawing order, lowest first. Each pane in it has this view as its superview, which
    // its destructor uses to take itself out.
    YTemplatePaneCollection<YPane> mSubPanes;
};
