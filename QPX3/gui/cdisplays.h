// Display controls: film-strip frames by value, a stepped animation, the
// splash screen with its modal view, the VU meter with its decay, and digits.
#pragma once

#include "gui/ccontrol.h"

namespace QPXGUI {

class COffscreenContext;

// [main thread] all methods.
class CMovieBitmap : public CControl, public IMultiBitmapControl {
public:
    // Derives frame height from size and frame count from the bitmap's height; the overload below
    // takes both from the caller.
    CMovieBitmap(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
    CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long subPixmaps, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset = CPoint(0, 0));
    // Names both bases, because leaving out IMultiBitmapControl would default-construct it and
    // reset the frame height to 0.
    CMovieBitmap(const CMovieBitmap& o) : CControl(o), IMultiBitmapControl(o), offset(o.offset), subPixmaps(o.subPixmaps) {}
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CMovieBitmap(*this); }

private:
    // Source position of the first frame inside the bitmap; later frames are added below it.
    CPoint offset;
    long subPixmaps = 0;
};

// [main thread] all methods.
class CAutoAnimation : public CControl, public IMultiBitmapControl {
public:
    CAutoAnimation(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                   const CPoint& offset = CPoint(0, 0));
    CAutoAnimation(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                   CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    // An animation copied while open starts out open, as bWindowOpened is carried over along with
    // the current value.
    CAutoAnimation(const CAutoAnimation& o)
        : CControl(o), IMultiBitmapControl(o), offset(o.offset), subPixmaps(o.subPixmaps), totalHeightOfBitmap(o.totalHeightOfBitmap),
          bWindowOpened(o.bWindowOpened)
    {
    }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CAutoAnimation(*this); }

    // Flips the flag without redrawing; onMouseDown pairs the call with invalid(), and other
    // callers need to do the same to make the change visible.
    virtual void openWindow() { bWindowOpened = true; }
    virtual void closeWindow() { bWindowOpened = false; }
    virtual void nextPixmap();
    virtual void previousPixmap();
    bool isWindowOpened() const { return bWindowOpened; }

private:
    CPoint offset;
    long subPixmaps = 0;
    // In pixels, like value, which the stepping methods compare with it.
    CCoord totalHeightOfBitmap = 0;
    bool bWindowOpened = false;
};

// [main thread] all methods.
class CSplashScreen : public CControl, public CControlListener {
public:
    // Size is the clickable area, toDisplay the rectangle the picture covers once open.
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = CPoint(0, 0));
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CView* splashView);
    CSplashScreen(const CSplashScreen& o);
    ~CSplashScreen() override;

    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint& where, const long buttons = -1) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CSplashScreen(*this); }

    // Closes without telling the listener; valueChanged adds that step for clicks on the picture.
    virtual void unSplash();
    // Stores the rectangle only; a modal view that already exists keeps the size it was built
    // with.
    virtual void setDisplayArea(const CRect& rect) { toDisplay = rect; }
    // Fills the caller's rectangle and returns a reference to that same object.
    virtual CRect& getDisplayArea(CRect& rect) const
    {
        rect = toDisplay;
        return rect;
    }
    void valueChanged(CControl* control) override;
    CView* getSplashView() const { return modalView; }

private:
    CRect toDisplay;
    CRect keepSize;
    CPoint offset;
    // Holds one reference, released in the destructor; may be null when the caller passed no view.
    CView* modalView = nullptr;
};

// [main thread] all methods.
class CDefaultSplashScreenView : public CControl {
public:
    // The listener is the owner to be told of a left click; the tag is fixed at 0.
    CDefaultSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* background,
                             const CPoint& offset);
    CDefaultSplashScreenView(const CDefaultSplashScreenView& o) : CControl(o), offset(o.offset) {}
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CDefaultSplashScreenView(*this); }

private:
    CPoint offset;
};

// [main thread] all methods.
class CVuMeter : public CControl {
public:
    // Bit flags, but drawing tests kHorizontal alone, so a style without that bit is drawn
    // vertically.
    enum : long { kHorizontal = 1, kVertical = 2 };
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long nbLed, long style = kVertical);
    CVuMeter(const CVuMeter& o);
    ~CVuMeter() override;

    // Leaves oldValue alone, unlike CControl::setDirty, because the meter keeps its decaying level
    // there.
    void setDirty(bool val = true) override { CView::setDirty(val); }
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CVuMeter(*this); }
    // The fall is counted per draw, not per second, so its speed depends on how often the meter is
    // redrawn.
    virtual void setDecreaseStepValue(float value) { decreaseValue = value; }
    // Set this before attaching: attached() reads the flag and lays out both rectangles in the
    // matching coordinates.
    void setUseOffscreen(bool val = true) { bUseOffscreen = val; }
    // Reflects the last split drawn, in buffer coordinates starting at 0 when the offscreen is
    // used, otherwise in the view's.
    const CRect& getLitRect() const { return rectOn; }
    const CRect& getUnlitRect() const { return rectOff; }

private:
    void makeOffscreen();
    void dropOffscreen();

    CBitmap* onBitmap;
    CBitmap* offBitmap;
    // Owned by this meter; made on attach or on the first draw that needs it, dropped on removal
    // and destruction.
    COffscreenContext* pOScreen = nullptr;
    long nbLed;
    long style;
    float decreaseValue = 0.1f;
    bool bUseOffscreen = false;
    CRect rectOn;
    CRect rectOff;
};

// [main thread] all methods.
class CSpecialDigit : public CControl {
public:
    enum { kMaxDigits = 7 };
    // Both position arrays must hold at least min(iNumbers, 7) entries. If either is null, the
    // digits are laid side by side, one bitmap width apart.
    CSpecialDigit(const CRect& size, CControlListener* listener, long tag, long dwPos, long iNumbers,
                  long* xpos, long* ypos, long width, long height, CBitmap* background);
    CSpecialDigit(const CSpecialDigit& o);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CSpecialDigit(*this); }
    virtual float getNormValue() const;
    // Returns the count as requested, which may exceed the seven digits that can be drawn.
    long getDigitCount() const { return iNumbers; }

private:
    long iNumbers;
    // Top left corners of the digits in the same coordinates as the view's size, not relative to
    // it.
    long xpos[kMaxDigits];
    long ypos[kMaxDigits];
    long width;
    // Height of one digit on screen and also the distance between digits in the bitmap strip.
    long height;
};

} // namespace QPXGUI
