// The base of every view that carries a value: range, default, tag, the
// listener told of value changes and edit gestures, and the dirty rule that
// decides when the control is drawn again.
#pragma once

#include "gui/cview.h"

namespace QPXGUI {

class CControl;

// [main thread] all methods.
class CControlListener {
public:
    virtual ~CControlListener() {}
    virtual void valueChanged(CControl* control) = 0;
    // A non-zero answer takes a right-button or modified press away from the control.
    virtual long controlModifierClicked(CControl*, long /*buttons*/) { return 0; }
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

// Controls whose bitmap is a strip of equal frames.
// [main thread] all methods.
class IMultiBitmapControl {
public:
    virtual ~IMultiBitmapControl() {}
    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage = height; }
    virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    // The view's height, when this is a view.
    virtual void autoComputeHeightOfOneImage();

protected:
    CCoord heightOfOneImage = 0;
};

// [main thread] all methods.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& c);
    ~CControl() override;

    void draw(CDrawContext* context) override = 0;
    bool isDirty() const override;
    void setDirty(bool val = true) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override = 0;

    virtual void doIdleStuff();
    virtual void setValue(float val) { value = val; }
    virtual float getValue() const { return value; }
    virtual void setMin(float val) { vmin = val; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val) { vmax = val; }
    virtual float getMax() const { return vmax; }
    virtual void setOldValue(float val) { oldValue = val; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float val) { defaultValue = val; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void bounceValue();
    // Left button with Command alone restores the default.
    virtual bool checkDefaultValue(long buttons);
    virtual void setTag(long val) { tag = val; }
    virtual long getTag() const { return tag; }
    virtual void beginEdit();
    virtual void endEdit();
    virtual CControlListener* getListener() const { return listener; }
    virtual void setListener(CControlListener* l) { listener = l; }
    virtual void setBackOffset(const CPoint& offset) { backOffset = offset; }
    virtual void copyBackOffset() { backOffset = CPoint(size.left, size.top); }
    virtual void setWheelInc(float val) { wheelInc = val; }
    virtual float getWheelInc() const { return wheelInc; }

    const CPoint& getBackOffset() const { return backOffset; }

protected:
    // Draws the background strip at a source offset, keyed when transparent.
    void drawBackgroundAt(CDrawContext* context, const CPoint& offset);
    // A move that left the control dirty: tell the listener, then invalidate.
    void notifyIfDirty();
    // Wheel and arrow keys of the knob and slider: steps of wheelInc, a tenth
    // with shift, clamped, each with a bracketed notification.
    bool stepByWheel(float distance, long buttons);
    int32_t stepByArrowKey(const QpxKeyCode& keyCode);
    void stepValue(float step);

    CControlListener* listener;
    long tag;
    float oldValue = 1;
    float defaultValue = 0.5f;
    float value = 0;
    float vmin = 0;
    float vmax = 1;
    float wheelInc = 0.1f;
    CPoint backOffset;
};

} // namespace QPXGUI
