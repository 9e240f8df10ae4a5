// Sliders: a handle bitmap moving over a background along one axis.
#pragma once

#include "gui/ccontrol.h"

namespace QPXGUI {

// [main thread] all methods.
class CSlider : public CControl {
public:
    enum : long {
        // horizontal() tests kHorizontal alone, so a style without it is laid out vertically
        // whether or not kVertical is set.
        kHorizontal = 1,
        kVertical = 2,
        // Direction flags. drawFraction looks at kLeft and kTop, onMouseMoved at kRight and
        // kBottom; drawing and dragging agree when the style holds a flag from one pair and none
        // from the other.
        kLeft = 8,
        kRight = 16,
        kTop = 32,
        kBottom = 64,
    };

    // Takes the travel as two positions in the parent's coordinates; their difference sets how far
    // the handle moves.
    CSlider(const CRect& size, CControlListener* listener, long tag, long minPosition, long maxPosition,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0), long style = kLeft | kHorizontal);
    // Takes the travel as a start inside the view and a total length that includes the handle.
    CSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& offsetHandle, long travelLength,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0), long style = kLeft | kHorizontal);
    CSlider(const CSlider& other);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    using CControl::onWheel;
    int32_t onKeyDown(QpxKeyCode& keyCode) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    bool isTypeOf(const char* name) const override;
    // The two subclasses below inherit this, so copying one yields a plain CSlider. It acts alike,
    // since the orientation sits in the copied style.
    CView* newCopy() const override { return new CSlider(*this); }

    virtual void setDrawTransparentHandle(bool val) { bDrawTransparentEnabled = val; }
    // With free click off, a press outside the handle is refused as not handled.
    virtual void setFreeClick(bool val) { bFreeClick = val; }
    virtual bool getFreeClick() const { return bFreeClick; }
    virtual void setOffsetHandle(const CPoint& val);
    virtual CPoint getOffsetHandle() const { return offsetHandle; }
    virtual void setOffset(const CPoint& val) { offset = val; }
    virtual CPoint getOffset() const { return offset; }
    virtual long getStyle() const { return style; }
    virtual void setHandle(CBitmap* handle);
    virtual CBitmap* getHandle() const { return pHandle; }
    // Divides the movement while Shift is held, so larger values are finer and zero must not be
    // passed.
    virtual void setZoomFactor(float val) { zoomFactor = val; }
    virtual float getZoomFactor() const { return zoomFactor; }

protected:
    float drawFraction() const;
    bool horizontal() const { return (style & kHorizontal) != 0; }

    // Handed to the background bitmap when it is drawn; it does not move the handle, which
    // offsetHandle does.
    CPoint offset;
    CPoint offsetHandle;
    // Holds one counted reference, given back in the destructor and on replacement.
    CBitmap* pHandle = nullptr;
    long style;
    CCoord widthOfSlider = 1;
    CCoord heightOfSlider = 1;
    // Distance the handle's leading edge can move, without the handle's own length.
    CCoord rangeHandle = 0;
    // Limits of the handle rectangle along the axis, relative to the view.
    CCoord minTmp = 0;
    CCoord maxTmp = 0;
    CCoord minPos = 0;
    CCoord widthControl = 0;
    CCoord heightControl = 0;
    float zoomFactor = 10.f;
    bool bDrawTransparentEnabled = true;
    bool bFreeClick = true;
    // Drag state: set by onMouseDown, read by the moves that follow and meaningless between drags.
    CCoord delta = 0;
    float oldVal = 0;
    long oldButton = 0;
};

// [main thread] all methods.
class CHorizontalSlider : public CSlider {
public:
    // Adds kHorizontal to the style passed in, so callers give just the direction flag.
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long minPosition, long maxPosition,
                      CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0), long style = kLeft)
        : CSlider(size, listener, tag, minPosition, maxPosition, handle, background, offset, style | kHorizontal)
    {
    }
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& offsetHandle,
                      long travelLength, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                      long style = kLeft)
        : CSlider(size, listener, tag, offsetHandle, travelLength, handle, background, offset, style | kHorizontal)
    {
    }
};

// [main thread] all methods.
class CVerticalSlider : public CSlider {
public:
    // The default kBottom puts value 0 at the lower end. A style that includes kHorizontal would
    // still lay the slider out horizontally.
    CVerticalSlider(const CRect& size, CControlListener* listener, long tag, long minPosition, long maxPosition,
                    CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0), long style = kBottom)
        : CSlider(size, listener, tag, minPosition, maxPosition, handle, background, offset, style | kVertical)
    {
    }
    CVerticalSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& offsetHandle,
                    long travelLength, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                    long style = kBottom)
        : CSlider(size, listener, tag, offsetHandle, travelLength, handle, background, offset, style | kVertical)
    {
    }
};

} // namespace QPXGUI
