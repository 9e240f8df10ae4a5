// A view that owns an ordered list of child views (first = back-most), draws
// them back to front (optionally through an offscreen), passes events to them
// front to back and lays them out again when its size changes.
#pragma once

#include "gui/cview.h"

#include <vector>

namespace QPXGUI {

class COffscreenContext;
class CControl;

// [main thread] all methods.
class CViewContainer : public CView {
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    int32_t notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isDirty() const override;
    void invalidRect(const CRect rect) override;
    void invalid() override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool hitTest(const CPoint& where, const long buttons = -1) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const long& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    int32_t onKeyDown(QpxKeyCode& keyCode) override;
    int32_t onKeyUp(QpxKeyCode& keyCode) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void parentSizeChanged() override;
    CPoint& frameToLocal(CPoint& point) const override;
    CPoint& localToFrame(CPoint& point) const override;
    void looseFocus() override;
    void takeFocus() override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CViewContainer(*this); }

    virtual bool addView(CView* view);
    virtual bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
    virtual bool addView(CView* view, CView* before);
    virtual bool removeView(CView* view, const bool& withForget = true);
    virtual bool removeAll(const bool& withForget = true);
    virtual bool isChild(CView* view) const;
    virtual int64_t getNbViews() const { return int64_t(children.size()); }
    virtual CView* getView(int64_t index) const;
    // where in the parent's coordinates; closed mouseable areas.
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;
    virtual CViewContainer* getContainerAt(const CPoint& where, bool deep = true) const;
    virtual void setBackgroundColor(const CColor& color);
    virtual CColor getBackgroundColor() const { return backgroundColor; }
    virtual void setBackgroundOffset(const CPoint& p) { backgroundOffset = p; }
    virtual const CPoint& getBackgroundOffset() const { return backgroundOffset; }
    virtual void drawBackgroundRect(CDrawContext* context, CRect& rect);
    virtual void useOffscreen(bool b);
    virtual bool advanceNextFocusView(CView* oldFocus, bool reverse = false);
    virtual bool invalidateDirtyViews();
    // rect in the container's local coordinates.
    virtual CRect getVisibleSize(const CRect rect) const;
    using CView::getVisibleSize;
    virtual bool checkUpdateRect(CView* view, const CRect& rect);
    virtual bool hitTestSubViews(const CPoint& where, const long buttons = -1);

    void drawBackToFront(CDrawContext* context, const CRect& rect);
    void modifyDrawContext(CCoord save[4], CDrawContext* context);
    void restoreDrawContext(CDrawContext* context, CCoord save[4]);

    CView* getMouseDownView() const { return mouseDownView; }

protected:
    // Drops the view from the children; the caller handles the rest.
    void unlink(CView* view);
    void drawChildren(CDrawContext* target, const CRect& localArea, bool visibleOnly);
    // Background and children over the update rectangle, through the offscreen
    // context when `offscreen`.
    void drawArea(CDrawContext* context, const CRect& updateRect, bool offscreen, bool visibleOnly);
    // The same on the offscreen context (then copied to context), or on
    // context itself when offscreen is null.
    void drawAreaOn(COffscreenContext* offscreen, CDrawContext* context, const CRect& updateRect, bool visibleOnly);

    std::vector<CView*> children;
    COffscreenContext* pOffscreenContext = nullptr;
    CColor backgroundColor;
    CPoint backgroundOffset;
    bool bDrawInOffscreen = false;
    CView* currentDragView = nullptr;
    CView* mouseDownView = nullptr;
};

} // namespace QPXGUI
