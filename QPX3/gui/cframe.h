// The top view of an editor: it lives inside a native parent view supplied by
// the host, owns one native child view, and passes keys, wheel movements and
// idle calls on. This is the frame's least form: it holds no views yet, so
// keys and wheel movements are not taken unless a subclass takes them.
#pragma once

#include "gui/cbaseobject.h"
#include "gui/cevents.h"
#include "gui/cgeometry.h"

namespace QPXGUI {

class QPXGUIEditorInterface;

class CFrame : public CBaseObject {
public:
    // With a parent view the frame makes its native view there and moves its
    // size to the origin (keeping width and height); without one it has no
    // native view.
    CFrame(const CRect& size, void* parentView, QPXGUIEditorInterface* editor);
    ~CFrame() override;

    virtual bool isOpen() const { return openFlag; }
    // The frame's periodic work while it is open.
    virtual void idle();
    // The editor's idle work.
    virtual void doIdleStuff();
    // The editor's knob mode (0 without an editor).
    virtual long getKnobMode() const;
    // While open and when the size differs, resizes the frame and its native
    // view; true when it changed.
    virtual bool setSize(CCoord width, CCoord height);
    // The native view's frame; false when not open (rect unchanged without a
    // native view).
    virtual bool getSize(CRect& rect) const;
    virtual void beginEdit(long index);
    virtual void endEdit(long index);
    // The mouse position in frame coordinates; false (point untouched)
    // without a native view.
    virtual bool getCurrentMouseLocation(CPoint& where) const;
    // The current mouse buttons and modifier keys as button bits.
    virtual long getCurrentMouseButtons() const;
    // Offer a key to the frame's views: 1 when one took it, -1 when not.
    virtual int32_t onKeyDown(QpxKeyCode& keyCode);
    virtual int32_t onKeyUp(QpxKeyCode& keyCode);
    // Offer a wheel movement at a frame position; true when a view used it.
    virtual bool onWheel(const CPoint& where, const float& distance, const long& buttons);
    virtual void setOpenFlag(bool flag) { openFlag = flag; }

    const CRect& getViewSize() const { return size; }
    void getViewSize(CRect& rect) const { rect = size; }
    QPXGUIEditorInterface* getEditor() const { return editor; }
    // The host's parent view and the frame's own native view.
    void* getSystemWindow() const { return parentView; }
    void* getPlatformView() const { return nsView; }

protected:
    CRect size;

private:
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    QPXGUIEditorInterface* editor;
    void* parentView;
    void* nsView = nullptr;
    bool openFlag = true;
};

} // namespace QPXGUI
