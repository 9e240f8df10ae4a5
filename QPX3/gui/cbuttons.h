// Bitmap-driven buttons and switches: the bitmap is a strip of frames stacked
// vertically and the value picks the frame.
#pragma once

#include "gui/ccontrol.h"

namespace QPXGUI {

// [main thread] all methods.
class COnOffButton : public CControl {
public:
    enum { kPostListenerUpdate = 0, kPreListenerUpdate = 1 };
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 long style = kPreListenerUpdate);
    COnOffButton(const COnOffButton& other) : CControl(other), style(other.style) {}

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new COnOffButton(*this); }
    virtual long getStyle() const { return style; }
    virtual void setStyle(long s) { style = s; }

private:
    long style;
};

// The kick and movie buttons and the rocker share the frame offset, the
// value at the press and the press itself.
// [main thread] all methods.
class CPressButtonBase : public CControl, public IMultiBitmapControl {
public:
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;

protected:
    CPressButtonBase(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                     CBitmap* background, const CPoint& offset);
    // The press state is not copied.
    CPressButtonBase(const CPressButtonBase& other);
    // Inside: the opposite of the value at the press; outside: that value.
    void toggleWhileInside(const CPoint& where);

    CPoint offset;
    float fEntryState = 0;
};

// [main thread] all methods.
class CKickButton : public CPressButtonBase {
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));
    CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CKickButton(*this); }
};

// [main thread] all methods.
class CMovieButton : public CPressButtonBase {
public:
    CMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
    CMovieButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CMovieButton(*this); }

private:
    float buttonState;
};

// The two switches share everything but the axis.
// [main thread] all methods.
class CSwitchBase : public CControl, public IMultiBitmapControl {
public:
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    long getPositionCount() const { return positionCount; }

protected:
    CSwitchBase(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                const CPoint& offset, bool horizontal);
    CSwitchBase(const CSwitchBase& other);
    // The size of one position's zone along the axis.
    virtual double computeZoneSize() const;

    CPoint offset;
    long frameCount = 0;
    long positionCount = 0;
    double zoneSize = 0;
    bool horizontal;
};

// [main thread] all methods.
class CVerticalSwitch : public CSwitchBase {
public:
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long frameCount,
                    CCoord heightOfOneImage, long positionCount, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CVerticalSwitch(*this); }
};

// [main thread] all methods.
class CHorizontalSwitch : public CSwitchBase {
public:
    // A horizontal strip: frames of the control's width side by side, one per
    // position; a press picks the position under the pointer.
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0));
    // A vertical strip one frame wide; the positions divide the bitmap's width.
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long frameCount,
                      CCoord heightOfOneImage, long positionCount, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0));
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CHorizontalSwitch(*this); }
    void draw(CDrawContext* context) override;

private:
    double computeZoneSize() const override;

    bool horizontalStrip = false;
};

// [main thread] all methods.
class CRockerSwitch : public CPressButtonBase {
public:
    CRockerSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0), long style = 2);
    CRockerSwitch(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                  CBitmap* background, const CPoint& offset = CPoint(0, 0), long style = 2);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CRockerSwitch(*this); }

private:
    long style;
};

} // namespace QPXGUI
