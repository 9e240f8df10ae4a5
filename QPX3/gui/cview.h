// Views: a rectangle that draws itself and takes mouse, wheel, key, focus and
// drag events; attributes by four-character key; the drag data interface.
#pragma once

#include "gui/cbaseobject.h"
#include "gui/cevents.h"
#include "gui/cgeometry.h"

#include <cstdint>

namespace QPXGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class QPXGUIEditorInterface;

// Drag data: items of text (2) or file paths (0); -1 no such item, -2 end.
// [main thread] all methods.
class CDragContainer : public CBaseObject {
public:
    enum { kFile = 0, kUnknown = -1, kError = -2, kText = 2 };
    virtual void* first(int64_t& size, int32_t& type) = 0;
    virtual void* next(int64_t& size, int32_t& type) = 0;
    virtual int32_t getType(int64_t index) const = 0;
    virtual int64_t getCount() const = 0;
};

// Autosize flags.
enum : int64_t {
    // Counts together with kSizeWidth: a parent growing by 10 turns a child at 0..50 into 0..60
    // with this flag and into 10..60 without it. kDontSizeTop does the same for kSizeHeight.
    kDontSizeLeft = 1,
    kDontSizeTop = 2,
    kSizeWidth = 4,
    kSizeHeight = 8,
    // Read from the container's own flags, not the child's: the change in width is shared equally
    // among the children, and their kSizeWidth is then ignored. kRowLayout does the same for
    // height.
    kColumnLayout = 16,
    kRowLayout = 32,
};

// [main thread] all methods.
class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    // Detached, clean and visible; the background gets one more reference and
    // the attributes are copied.
    CView(const CView& view);
    // Assignment would share the background and attributes uncounted.
    CView& operator=(const CView&) = delete;
    ~CView() override;

    virtual void draw(CDrawContext* context);
    // updateRect is in the parent's coordinates, like size. The base version ignores it and draws
    // in full.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // Containers use this to skip children outside the area being redrawn.
    virtual bool checkUpdate(const CRect& updateRect) const { return updateRect.touches(size); }
    virtual bool isDirty() const { return dirty; }
    // Just marks the view; the redraw is requested when a container's invalidateDirtyViews reaches
    // it.
    virtual void setDirty(bool val = true) { dirty = val; }
    virtual void invalidRect(const CRect rect);
    virtual void invalid();
    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }

    virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const long& buttons);
    // Mouseable area with its right and bottom edges.
    virtual bool hitTest(const CPoint& where, const long buttons = -1);
    virtual bool onWheel(const CPoint& where, const float& distance, const long& buttons);
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const long& buttons);

    // The view does not test this itself; the container checks it before passing a mouse press on.
    virtual void setMouseEnabled(bool bEnable = true) { mouseEnabled = bEnable; }
    virtual bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    virtual CRect& getMouseableArea(CRect& rect) const
    {
        rect = mouseableArea;
        return rect;
    }
    virtual const CRect& getMouseableArea() const { return mouseableArea; }

    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer*, const CPoint&) {}
    // A container also sends this right after onDrop, so state kept for a drag can be cleared here
    // in both cases.
    virtual void onDragLeave(CDragContainer*, const CPoint&) {}
    virtual void onDragMove(CDragContainer*, const CPoint&) {}

    virtual int32_t onKeyDown(QpxKeyCode& keyCode);
    virtual int32_t onKeyUp(QpxKeyCode& keyCode);

    // With invalid false the rectangle changes without the view being marked dirty.
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    virtual CRect& getViewSize(CRect& rect) const
    {
        rect = size;
        return rect;
    }
    virtual const CRect& getViewSize() const { return size; }
    // The size bounded by every visible area above the view.
    virtual CRect getVisibleSize() const;
    virtual void parentSizeChanged() {}
    virtual CPoint& frameToLocal(CPoint& point) const;
    virtual CPoint& localToFrame(CPoint& point) const;
    // Takes effect the next time the parent container is resized; setting the flags moves nothing.
    virtual void setAutosizeFlags(int64_t flags) { autosizeFlags = flags; }
    virtual int64_t getAutosizeFlags() const { return autosizeFlags; }

    virtual void looseFocus() {}
    virtual void takeFocus() {}
    // Decides whether advanceNextFocusView stops at this view.
    virtual bool wantsFocus() const { return bWantsFocus; }
    virtual void setWantsFocus(bool state) { bWantsFocus = state; }

    // Takes a reference of its own, so the caller keeps theirs. Null removes the background.
    virtual void setBackground(CBitmap* background);
    virtual CBitmap* getBackground() const { return pBackground; }
    virtual void setTransparency(bool val) { bTransparencyEnabled = val; }
    virtual bool getTransparency() const { return bTransparencyEnabled; }

    virtual bool removed(CView* parent);
    // Returns false and changes nothing when the view is already attached; removed does likewise
    // for a detached one.
    virtual bool attached(CView* parent);
    virtual QPXGUIEditorInterface* getEditor() const;
    virtual bool isTypeOf(const char* name) const;
    // A subclass has to override this, or its copies are cut down to a plain CView.
    virtual CView* newCopy() const { return new CView(*this); }

    // Copies the bytes, so the caller keeps its buffer. A negative size is refused, and with size
    // 0 the buffer is not read.
    bool setAttribute(uint32_t key, int64_t size, const void* buffer);
    bool getAttributeSize(uint32_t key, int64_t& outSize) const;
    bool getAttribute(uint32_t key, int64_t inSize, void* buffer, int64_t& outSize) const;
    bool removeAttribute(uint32_t key);

    // Null for a plain view while it is detached; a container can be given its frame earlier, by
    // its constructor.
    CFrame* getFrame() const { return pParentFrame; }
    CView* getParentView() const { return pParentView; }
    bool isAttached() const { return bIsAttached; }

protected:
    // One node of the attribute list. Node and data are separate malloc blocks, and both are freed
    // when the attribute goes.
    struct Attribute {
        Attribute* next;
        void* data;
        int64_t size;
        uint32_t key;
    };

    // In the coordinates of the parent container.
    CRect size;
    // Same coordinates as size; hitTest looks at this area and not at size.
    CRect mouseableArea;
    // Neither parent pointer holds a reference: containers keep their children alive, not the
    // reverse.
    CFrame* pParentFrame = nullptr;
    CView* pParentView = nullptr;
    bool dirty = false;
    bool mouseEnabled = true;
    bool bTransparencyEnabled = false;
    bool bWantsFocus = false;
    bool bIsAttached = false;
    bool visible = true;
    int64_t autosizeFlags = 0;
    // Holds one counted reference, or is null.
    CBitmap* pBackground = nullptr;
    // Owned list in order of insertion; new keys go to the end.
    Attribute* attributes = nullptr;
};

} // namespace QPXGUI
