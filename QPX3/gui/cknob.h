// Rotary controls: the knob drawn as a hand or a handle bitmap over its
// background, and the animated knob that picks one frame of a film strip.
#pragma once

#include "gui/ccontrol.h"

namespace QPXGUI {

// [main thread] all methods.
class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint(0, 0));
    // newCopy() builds its result through this constructor, so a field added to the class has to
    // be carried over here as well.
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    // Declaring this overload hides the functions of the same name in CControl; the
    // using-declaration below makes them visible again.
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    using CControl::onWheel;
    int32_t onKeyDown(QpxKeyCode& keyCode) override;
    bool isTypeOf(const char* name) const override;
    // Gives the caller a new object made by the copy constructor. A derived class has to override
    // this, as CAnimKnob does, or its copies come out as plain CKnob objects.
    CView* newCopy() const override { return new CKnob(*this); }

    virtual void setStartAngle(float val);
    virtual float getStartAngle() const { return startAngle; }
    virtual void setRangeAngle(float val);
    virtual float getRangeAngle() const { return rangeAngle; }
    // Points relative to the control's top-left corner.
    virtual void valueToPoint(CPoint& point) const;
    // The point is a non-const reference, so callers must pass a variable rather than a temporary.
    virtual float valueFromPoint(CPoint& point) const;
    virtual CCoord getInsetValue() const { return inset; }
    // Stores the number and nothing more: neither compute() nor a redraw is triggered from here.
    virtual void setInsetValue(CCoord val) { inset = val; }
    virtual CColor getColorShadowHandle() const { return colorShadowHandle; }
    virtual void setColorShadowHandle(CColor color);
    virtual CColor getColorHandle() const { return colorHandle; }
    virtual void setColorHandle(CColor color);
    // Hands out the stored pointer without adding a reference, so a caller that keeps the bitmap
    // must take its own.
    virtual CBitmap* getHandleBitmap() const { return pHandle; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    // As with the inset, the factor is stored without recomputing or redrawing anything.
    virtual void setZoomFactor(float val) { zoomFactor = val; }
    virtual float getZoomFactor() const { return zoomFactor; }
    virtual void drawHandle(CDrawContext* context);

protected:
    void compute();

    CPoint offset;
    CColor colorHandle;
    CColor colorShadowHandle;
    CBitmap* pHandle = nullptr;
    CCoord inset = 3;
    float startAngle = 0;
    float rangeAngle = 0;
    float halfAngle = 0;
    float aCoef = 0;
    float bCoef = 0;
    float radius = 0;
    float zoomFactor = 1.5f;
    CPoint firstPoint;
    CPoint lastPoint;
    float startValue = 0;
    float fEntryState = 0;
    float range = 0;
    float coef = 0;
    long oldButton = 0;
    bool modeLinear = false;
};

// [main thread] all methods.
class CAnimKnob : public CKnob, public IMultiBitmapControl {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));
    // The frame count and the height of one frame come from the caller here; the constructor above
    // has no parameters for them.
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint(0, 0));
    CAnimKnob(const CAnimKnob& other);

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    bool isTypeOf(const char* name) const override;
    // Copying through a CKnob pointer lands here, so the copy keeps its frame count and inverse
    // flag.
    CView* newCopy() const override { return new CAnimKnob(*this); }
    void setHeightOfOneImage(const CCoord& height) override;
    long getFrameCount() const { return subPixmaps; }
    // Sets the flag only; the control is not marked for redrawing here.
    void setInverseBitmap(bool b) { bInverseBitmap = b; }

private:
    long subPixmaps = 0;
    bool bInverseBitmap = false;
    CPoint lastDrawnPoint;
};

} // namespace QPXGUI
