/*
 * Draws value-driven display controls, mostly by turning a value into a source offset in a bitmap
 * and handing it to drawBitmap. Film strips and digits choose a frame, the meter splits its area
 * between a lit and an unlit bitmap, and the splash screen draws nothing itself but lends a modal
 * view to the frame. Clicks on that modal view come back through valueChanged, which closes it
 * before the outer listener hears of it. Draw methods end by clearing the dirty state; the meter
 * does so without touching oldValue, because its decay lives there.
 */
#include "gui/cdisplays.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QPXGUI {

namespace {

bool named(const char* name, const char* own)
{
    return name && std::strcmp(name, own) == 0;
}

// Swaps edges that are the wrong way round, so left <= right and top <= bottom: left 50, right 10
// becomes 10 to 50.
CRect ordered(const CRect& r)
{
    return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom));
}

void drawBitmap(CBitmap* bitmap, CDrawContext* context, const CRect& rect, const CPoint& offset, bool transparent)
{
    if (!bitmap)
        return;
    if (transparent)
        bitmap->drawTransparent(context, rect, offset);
    else
        bitmap->draw(context, rect, offset);
}

} // namespace

// CMovieBitmap

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                           const CPoint& o)
    : CControl(size, listener, tag, background), offset(o)
{
    // One frame is as high as the view, and the frame count follows from the bitmap: a 200-high
    // bitmap in a 50-high view has 4 frames. A missing bitmap or zero height leaves the count at 0
    // and avoids the division.
    heightOfOneImage = size.height();
    if (background && heightOfOneImage > 0)
        subPixmaps = long(background->getHeight() / heightOfOneImage);
}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long frames, CCoord h,
                           CBitmap* background, const CPoint& o)
    : CControl(size, listener, tag, background), offset(o), subPixmaps(frames)
{
    // Frame height and count come from the caller here and are not compared with the bitmap.
    heightOfOneImage = h;
}

bool CMovieBitmap::isTypeOf(const char* name) const
{
    return named(name, "CMovieBitmap") || CControl::isTypeOf(name);
}

void CMovieBitmap::draw(CDrawContext* context)
{
    // The upper clamp is written back to value, so getValue afterwards reports 1. Values of zero
    // or less are left as they are and show the first frame.
    if (value > 1.f)
        value = 1.f;
    CPoint where = offset;
    if (value > 0.f)
        where.v += heightOfOneImage * int32_t(double(float(subPixmaps - 1) * value) + 0.5);
    drawBitmap(pBackground, context, size, where, bTransparencyEnabled);
    setDirty(false);
}

// CAutoAnimation

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                               const CPoint& o)
    : CControl(size, listener, tag, background), offset(o)
{
    heightOfOneImage = size.height();
    if (background && heightOfOneImage > 0)
        subPixmaps = long(background->getHeight() / heightOfOneImage);
    // Counts whole frames, so a 210-high bitmap with 50-high frames gives 200 and the remainder is
    // left out.
    totalHeightOfBitmap = heightOfOneImage * subPixmaps;
}

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, long tag, long frames, CCoord h,
                               CBitmap* background, const CPoint& o)
    : CControl(size, listener, tag, background), offset(o), subPixmaps(frames)
{
    heightOfOneImage = h;
    totalHeightOfBitmap = heightOfOneImage * subPixmaps;
}

bool CAutoAnimation::isTypeOf(const char* name) const
{
    return named(name, "CAutoAnimation") || CControl::isTypeOf(name);
}

void CAutoAnimation::draw(CDrawContext* context)
{
    // Here value is a pixel offset down the strip, not a 0 to 1 fraction: with 50-high frames,
    // value 100 shows the third. A closed animation draws nothing but still clears its dirty state
    // below.
    if (bWindowOpened)
        drawBitmap(pBackground, context, size, CPoint(offset.h, offset.v + CCoord(value)), bTransparencyEnabled);
    setDirty(false);
}

CMouseEventResult CAutoAnimation::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // A left click toggles the animation. Both branches rewind value to 0, so reopening starts at
    // the first frame, and both invalidate so the change becomes visible. The listener hears of
    // opening and closing alike and can tell them apart through isWindowOpened().
    if (bWindowOpened) {
        value = 0;
        invalid();
        closeWindow();
    } else {
        value = 0;
        openWindow();
        invalid();
    }
    if (listener)
        listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CAutoAnimation::nextPixmap()
{
    // Moves value by one frame height without notifying or invalidating. The control turns dirty
    // because oldValue still holds the value last drawn.
    value += float(heightOfOneImage);
    if (value >= float(totalHeightOfBitmap - heightOfOneImage))
        value = 0;
}

void CAutoAnimation::previousPixmap()
{
    value -= float(heightOfOneImage);
    if (value < 0.f)
        value = float(totalHeightOfBitmap - heightOfOneImage - 1);
}

// Splash screen

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CRect& display, const CPoint& o)
    : CControl(size, listener, tag, nullptr), toDisplay(display), offset(o)
{
    // The bitmap goes to the modal view instead of this control, and this control becomes the
    // view's listener, so a click on the picture arrives in valueChanged below.
    modalView = new CDefaultSplashScreenView(display, this, background, o);
}

// Takes over the caller's reference to splashView: none is added here, yet the destructor releases
// one.
CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CView* splashView)
    : CControl(size, listener, tag, nullptr), modalView(splashView)
{
}

CSplashScreen::CSplashScreen(const CSplashScreen& o)
    : CControl(o), CControlListener(), toDisplay(o.toDisplay), keepSize(o.keepSize), offset(o.offset)
{
    // The copy gets a modal view of its own, since both destructors release theirs. A copied
    // default view still carries the original screen as its listener, so it is pointed at this
    // one; otherwise its clicks would be ignored here and close the wrong screen. Other view types
    // keep whatever their newCopy gives them.
    modalView = o.modalView ? o.modalView->newCopy() : nullptr;
    if (modalView && modalView->isTypeOf("CDefaultSplashScreenView"))
        static_cast<CControl*>(modalView)->setListener(this);
}

CSplashScreen::~CSplashScreen()
{
    if (modalView) {
        // The frame has to let go of the view before this reference is dropped, or it could be
        // left pointing at a deleted view.
        if (pParentFrame && pParentFrame->getModalView() == modalView)
            pParentFrame->setModalView(nullptr);
        modalView->forget();
    }
}

bool CSplashScreen::isTypeOf(const char* name) const
{
    return named(name, "CSplashScreen") || CControl::isTypeOf(name);
}

void CSplashScreen::draw(CDrawContext*)
{
    // The closed splash screen is an invisible click area; there is nothing to paint, but the
    // dirty state must still be cleared.
    setDirty(false);
}

bool CSplashScreen::hitTest(const CPoint& where, const long buttons)
{
    // Without the left button the click falls through to whatever lies beneath. The default
    // buttons value of -1 has all bits set, so a plain position test passes this check.
    return CView::hitTest(where, buttons) && (buttons & kMouseLeft);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // The press flips value between 0 and 1, and going back to 0 ends here without a notification.
    // On the way to 1, the listener is told only once the frame has accepted the modal view.
    value = value == 0.f ? 1.f : 0.f;
    if (value == 0.f)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (modalView && pParentFrame && pParentFrame->setModalView(modalView) && listener)
        listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::valueChanged(CControl* control)
{
    if (control != modalView)
        return;
    // Closing comes first, so the outer listener already reads value 0 and finds the modal view
    // gone.
    unSplash();
    if (listener)
        listener->valueChanged(this);
}

void CSplashScreen::unSplash()
{
    value = 0;
    // Another view may have become modal meanwhile; the comparison keeps this call from closing
    // it. Value is reset either way.
    if (pParentFrame && modalView && pParentFrame->getModalView() == modalView) {
        modalView->invalid();
        pParentFrame->setModalView(nullptr);
    }
}

CDefaultSplashScreenView::CDefaultSplashScreenView(const CRect& size, CControlListener* listener,
                                                   CBitmap* background, const CPoint& o)
    : CControl(size, listener, 0, background), offset(o)
{
}

bool CDefaultSplashScreenView::isTypeOf(const char* name) const
{
    return named(name, "CDefaultSplashScreenView") || CControl::isTypeOf(name);
}

void CDefaultSplashScreenView::draw(CDrawContext* context)
{
    drawBitmap(pBackground, context, size, offset, bTransparencyEnabled);
    setDirty(false);
}

CMouseEventResult CDefaultSplashScreenView::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // The view's own value stays unchanged; the call merely signals the click, and the owning
    // splash screen recognises the sender by its pointer.
    if (listener)
        listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// CVuMeter

CVuMeter::CVuMeter(const CRect& size, CBitmap* on, CBitmap* off, long leds, long s)
    : CControl(size, nullptr, 0, nullptr), onBitmap(on), offBitmap(off), nbLed(leds), style(s)
{
    // The base class gets no background, so the meter holds its own reference to both bitmaps,
    // balanced by the forget calls in the destructor. Either may be null.
    if (onBitmap)
        onBitmap->remember();
    if (offBitmap)
        offBitmap->remember();
    rectOn = rectOff = ordered(size);
}

CVuMeter::CVuMeter(const CVuMeter& o)
    : CControl(o), onBitmap(o.onBitmap), offBitmap(o.offBitmap), nbLed(o.nbLed), style(o.style),
      decreaseValue(o.decreaseValue), bUseOffscreen(o.bUseOffscreen), rectOn(o.rectOn), rectOff(o.rectOff)
{
    // Each copy needs references of its own, as its destructor releases them. The offscreen buffer
    // is not shared: the copy starts without one and makes it when needed.
    if (onBitmap)
        onBitmap->remember();
    if (offBitmap)
        offBitmap->remember();
}

CVuMeter::~CVuMeter()
{
    dropOffscreen();
    if (onBitmap)
        onBitmap->forget();
    if (offBitmap)
        offBitmap->forget();
}

bool CVuMeter::isTypeOf(const char* name) const
{
    return named(name, "CVuMeter") || CControl::isTypeOf(name);
}

void CVuMeter::dropOffscreen()
{
    if (pOScreen)
        pOScreen->forget();
    pOScreen = nullptr;
}

void CVuMeter::makeOffscreen()
{
    pOScreen = new COffscreenContext(pParentFrame, size.width(), size.height(), kBlackCColor);
    // The buffer's origin is its own top left corner, so the rectangles lose the view's position:
    // a view from 30 to 130 becomes 0 to 100.
    rectOn = rectOff = ordered(CRect(0, 0, size.width(), size.height()));
}

bool CVuMeter::attached(CView* parent)
{
    dropOffscreen();
    if (bUseOffscreen) {
        // makeOffscreen reads pParentFrame, and the base attached() has not run yet at this point,
        // so the frame is set here first.
        pParentFrame = parent ? parent->getFrame() : nullptr;
        makeOffscreen();
    } else {
        rectOn = rectOff = ordered(size);
    }
    return CControl::attached(parent);
}

bool CVuMeter::removed(CView* parent)
{
    dropOffscreen();
    return CControl::removed(parent);
}

void CVuMeter::draw(CDrawContext* context)
{
    if (!onBitmap)
        return;
    bounceValue();
    // Rises at once, falls gradually: with oldValue 0.8, a decrease of 0.1 and a new value of 0.2,
    // it shows 0.7. Storing that in oldValue keeps the meter dirty through the following draws
    // until it has come down to value.
    const float displayed = std::max(value, oldValue - decreaseValue);
    oldValue = displayed;
    CDrawContext* target = context;
    if (bUseOffscreen) {
        if (!pOScreen)
            makeOffscreen();
        target = pOScreen;
    }
    const CCoord originH = bUseOffscreen ? 0 : size.left;
    const CCoord originV = bUseOffscreen ? 0 : size.top;
    // A LED count of zero or less is treated as one, since it is a divisor below.
    const float leds = float(nbLed > 0 ? nbLed : 1);
    if (style & kHorizontal) {
        // Snaps the split to whole LEDs: 0.4 of 8 LEDs is 3.2, plus 0.5 truncates to 3, and 3/8 of
        // an 80-wide bitmap puts it at 30. The lit part lies left of it, the unlit part right, and
        // the unlit source starts at the same 30 so the picture lines up.
        const CCoord p = CCoord(float(int32_t(displayed * leds + 0.5f)) / leds * float(onBitmap->getWidth()));
        rectOff.left = originH + p;
        rectOn.right = originH + p;
        drawBitmap(offBitmap, target, rectOff, CPoint(p, 0), bTransparencyEnabled);
        drawBitmap(onBitmap, target, rectOn, CPoint(0, 0), bTransparencyEnabled);
    } else {
        // Measures the unlit part from the top: with vmax 1, 0.75 shown on 8 LEDs leaves 2 unlit,
        // so an 80-high bitmap splits at 20. The lit source also starts at 20, so the lower LEDs
        // keep their place.
        const CCoord p =
            CCoord(float(int32_t(leds * (vmax - displayed) + 0.5f)) / leds * float(onBitmap->getHeight()));
        rectOff.bottom = originV + p;
        rectOn.top = originV + p;
        drawBitmap(offBitmap, target, rectOff, CPoint(0, 0), bTransparencyEnabled);
        drawBitmap(onBitmap, target, rectOn, CPoint(0, p), bTransparencyEnabled);
    }
    if (bUseOffscreen && pOScreen)
        pOScreen->copyFrom(context, size, CPoint(0, 0));
    // Bypasses CControl::setDirty, which would copy value into oldValue and end the decay after
    // one draw.
    CView::setDirty(false);
}

// CSpecialDigit

CSpecialDigit::CSpecialDigit(const CRect& size, CControlListener* listener, long tag, long dwPos, long numbers,
                             long* xp, long* yp, long w, long h, CBitmap* background)
    : CControl(size, listener, tag, background), iNumbers(numbers), width(w), height(h)
{
    value = float(dwPos);
    // Limits the layout to 0 to 7 digits, the size of the position arrays; iNumbers itself keeps
    // the requested count.
    const long n = numbers >= 8 ? long(kMaxDigits) : std::max(0L, numbers);
    for (long i = 0; i < kMaxDigits; ++i)
        xpos[i] = ypos[i] = 0;
    if (xp && yp) {
        for (long i = 0; i < n; ++i) {
            xpos[i] = xp[i];
            ypos[i] = yp[i];
        }
    } else {
        // Side by side; 64-bit so wide bitmaps do not wrap.
        const int64_t step = background ? background->getWidth() : 0;
        for (long i = 0; i < n; ++i) {
            xpos[i] = long(size.left + int64_t(i) * step);
            ypos[i] = long(size.top);
        }
    }
    vmin = 0;
    // The largest number the digits can show: 3 digits give 999. Seven give 9999999, which a float
    // still holds exactly.
    vmax = float(std::pow(10.0, double(n)) - 1.0);
}

CSpecialDigit::CSpecialDigit(const CSpecialDigit& o)
    : CControl(o), iNumbers(o.iNumbers), width(o.width), height(o.height)
{
    std::memcpy(xpos, o.xpos, sizeof(xpos));
    std::memcpy(ypos, o.ypos, sizeof(ypos));
}

bool CSpecialDigit::isTypeOf(const char* name) const
{
    return named(name, "CSpecialDigit") || CControl::isTypeOf(name);
}

float CSpecialDigit::getNormValue() const
{
    // A maximum of 0, as with no digits, would divide by zero, so it yields 0.
    const float v = getMax() != 0.f ? value / getMax() : 0.f;
    return std::min(1.f, std::max(0.f, v));
}

void CSpecialDigit::draw(CDrawContext* context)
{
    int64_t v = int64_t(value);
    if (v >= int64_t(vmax))
        v = int64_t(vmax);
    else if (v < int64_t(vmin))
        v = int64_t(vmin);
    // Only the digits it has positions for.
    const long count = std::min<long>(iNumbers, kMaxDigits);
    // Place value of the leftmost digit: vmax 999 gives 100. For 472 the loop takes 4, leaves 72,
    // takes 7 at divisor 10 and then 2 at divisor 1.
    int64_t divisor = (int64_t(vmax) + 1) / 10;
    for (long i = 0; i < count && pBackground; ++i) {
        const int64_t digit = divisor > 0 ? v / divisor : 0;
        v -= digit * divisor;
        divisor /= 10;
        const CRect r(xpos[i], ypos[i], xpos[i] + width, ypos[i] + height);
        // The bitmap is a vertical strip with digit d at d * height; the cap at 9 keeps the offset
        // from going past the tenth frame.
        drawBitmap(pBackground, context, r, CPoint(0, std::min<int64_t>(digit, 9) * height), bTransparencyEnabled);
    }
    setDirty(false);
}

} // namespace QPXGUI
