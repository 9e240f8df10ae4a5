// The top view container of an editor: it lives inside a native parent view
// supplied by the host, owns one native child view that paints it and brings
// it the pointer, wheel and keys, keeps the focus, modal and hovered views,
// and passes edit notifications and idle calls to its editor interface.
#pragma once

#include "gui/cviewcontainer.h"

namespace QPXGUI {

class QPXGUIEditorInterface;
class CFrame;

// Watches the pointer over a frame's views (nothing in the system sets one).
// [main thread] all methods.
class IMouseObserver {
public:
    virtual ~IMouseObserver() {}
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    virtual void onMouseMoved(CFrame* frame, const CPoint& where) = 0;
    virtual void onMouseDown(CFrame* frame, const CPoint& where) = 0;
};

enum CCursorType : int32_t {
    kCursorDefault = 0,
    kCursorWait,
    kCursorHSize,
    kCursorVSize,
    kCursorSizeAll,
    kCursorNESWSize,
    kCursorNWSESize,
    kCursorCopy,
    kCursorNotAllowed,
    kCursorHand,
};

// [main thread] all methods.
class CFrame : public CViewContainer {
public:
    // With a parent view the frame makes its native view there and moves its
    // size to the origin (keeping width and height); without one it has no
    // native view.
    CFrame(const CRect& size, void* parentView, QPXGUIEditorInterface* editor);
    ~CFrame() override;

    virtual bool isOpen() const { return openFlag; }
    // Turns dirty views into invalid rectangles of the native view.
    virtual void idle();
    // Flushes the cached context, then the editor's idle work.
    virtual void doIdleStuff();
    // Milliseconds since system start (wrapping).
    virtual uint32_t getTicks() const;
    // The editor's knob mode (0 without an editor).
    virtual long getKnobMode() const;
    virtual bool setPosition(CCoord x, CCoord y);
    virtual bool getPosition(CCoord& x, CCoord& y) const;
    // While open and when the size differs, resizes the frame and its native
    // view; true when it changed.
    virtual bool setSize(CCoord width, CCoord height);
    // The native view's frame; false when not open (rect unchanged without a
    // native view).
    virtual bool getSize(CRect* rect) const;
    virtual bool getSize(CRect& rect) const;
    // Refused while another modal view is set or when the view is attached.
    virtual bool setModalView(CView* view);
    virtual CView* getModalView() const { return modalView; }
    virtual void beginEdit(long index);
    virtual void endEdit(long index);
    // The mouse position in frame coordinates; false (point untouched)
    // without a native view.
    virtual bool getCurrentMouseLocation(CPoint& where) const;
    // The current mouse buttons and modifier keys as button bits.
    virtual long getCurrentMouseButtons() const;
    virtual void setCursor(CCursorType type);
    virtual void setFocusView(CView* view);
    virtual CView* getFocusView() const { return focusView; }
    virtual void onViewRemoved(CView* view);
    virtual bool setDropActive(bool val);
    virtual bool isDropActive() const { return dropActive; }
    virtual void setOpenFlag(bool flag) { openFlag = flag; }
    virtual bool getOpenFlag() const { return openFlag; }
    // Marks every direct child touching rect dirty.
    virtual void invalidate(const CRect& rect);
    virtual IMouseObserver* getMouseObserver() const { return mouseObserver; }
    virtual void setMouseObserver(IMouseObserver* observer) { mouseObserver = observer; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void invalidRect(const CRect rect) override;
    void invalid() override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const long& buttons) override;
    // Offer a wheel movement at a frame position; true when a view used it.
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const long& buttons) override;
    // Offer a key to the focus view, then the modal view: 1 when one took it,
    // -1 when not; an untaken Tab moves the focus.
    int32_t onKeyDown(QpxKeyCode& keyCode) override;
    int32_t onKeyUp(QpxKeyCode& keyCode) override;
    bool removeView(CView* view, const bool& withForget = true) override;
    bool removeAll(const bool& withForget = true) override;
    QPXGUIEditorInterface* getEditor() const override { return editor; }
    bool isTypeOf(const char* name) const override;
    // Frames are not copied: a copy would share the native view and editor.
    CView* newCopy() const override { return nullptr; }
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false) override;

    // The cached context remembered once more, or a new one without Cairo
    // context.
    CDrawContext* createDrawContext();
    void scrollRect(const CRect& rect, const CPoint& distance);

    // The host's parent view and the frame's own native view.
    void* getSystemWindow() const { return parentView; }
    void* getPlatformView() const { return nsView; }
    CView* getMouseOverView() const { return mouseOverView; }

private:
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;
    // Tells the view under the mouse, and the observer, that the mouse left it.
    void exitMouseOverView(const CPoint& where, long buttons);

    QPXGUIEditorInterface* editor;
    IMouseObserver* mouseObserver = nullptr;
    void* parentView;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    CView* mouseOverView = nullptr;
    bool bFirstDraw = true;
    bool openFlag = true;
    bool dropActive = false;
    void* nsView = nullptr;
    CDrawContext* pFrameContext = nullptr;
};

} // namespace QPXGUI
