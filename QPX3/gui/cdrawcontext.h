// Drawing contexts: the toolkit's drawing state (colours, pen, font, clip,
// offset) over a Cairo context, with the pixel geometry of lines, frames,
// shapes and text; and the offscreen context over pixel memory.
#pragma once

#include "gui/cbaseobject.h"
#include "gui/cgeometry.h"

#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace QPXGUI {

class CBitmap;
class CFontDesc;
class CFrame;

enum CLineStyle : int32_t { kLineSolid = 0, kLineOnOffDash = 1 };
enum CDrawMode : int32_t { kCopyMode = 0, kOrMode, kXorMode, kAntialias };
enum CDrawStyle : int32_t { kDrawStroked = 0, kDrawFilled = 1, kDrawFilledAndStroked = 2 };
enum CHoriTxtAlign : int32_t { kLeftText = 0, kCenterText = 1, kRightText = 2 };

// [main thread] all methods.
class CDrawContext : public CBaseObject {
public:
    // systemContext: the Cairo context to draw on (none: nothing is drawn).
    CDrawContext(CFrame* frame, cairo_t* systemContext, void* window);
    ~CDrawContext() override;
    void forget() override;
    virtual cairo_surface_t* getCGImage() { return nullptr; }

    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    void setLineWidth(CCoord width) { lineWidth = width; }
    CCoord getLineWidth() const { return lineWidth; }
    void setLineStyle(CLineStyle style) { lineStyle = style; }
    CLineStyle getLineStyle() const { return lineStyle; }
    void setDrawMode(CDrawMode mode) { drawMode = mode; }
    CDrawMode getDrawMode() const { return drawMode; }
    // size < 1: the font's own; style -1: the font's own.
    void setFont(CFontDesc* font, int64_t size = 0, int64_t style = -1);
    CFontDesc* getFont() const { return font; }

    // In local coordinates; stored with the offset added.
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    void moveTo(const CPoint& point);
    void lineTo(const CPoint& point);
    CPoint getPenLocation() const { return penLoc; }
    // 2 x count points: segment k from points[2k] to points[2k + 1].
    void drawLines(const CPoint* points, int64_t count);
    void drawPolygon(const CPoint* points, int64_t count, CDrawStyle style = kDrawStroked, bool closePath = true);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    // Degrees.
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked);
    void drawPoint(const CPoint& point, const CColor& color);

    // Width rounded to whole pixels; -1 when it cannot be measured.
    CCoord getStringWidthUTF8(const char* text);
    CCoord getStringWidth(const char* text) { return getStringWidthUTF8(text); }
    // point: the left end of the baseline.
    void drawStringUTF8(const char* text, const CPoint& point, bool antialias = true);
    void drawStringUTF8(const char* text, const CRect& rect, CHoriTxtAlign hAlign = kCenterText,
                        bool antialias = true);
    void drawString(const char* text, const CRect& rect, int16_t flag = 0, CHoriTxtAlign hAlign = kCenterText);

    // The Cairo context with the state saved and the clip applied (none
    // without one); end with releaseCGContext.
    cairo_t* beginCGContext(bool keepYAxis);
    void releaseCGContext(cairo_t* cr);
    void synchronizeCGContext();
    bool getNeedsFlush() const { return needsFlush; }

    const CPoint& getOffset() const { return offset; }
    void setOffset(const CPoint& p) { offset = p; }
    const CPoint& getScreenOffset() const { return offsetScreen; }
    void setScreenOffset(const CPoint& p) { offsetScreen = p; }
    cairo_t* getSystemContext() const { return systemContext; }
    CFrame* getFrame() const { return frame; }
    void* getWindow() const { return window; }

protected:
    // The offscreen's own constructors take the Cairo context afterwards.
    void takeContext(cairo_t* cr) { gcContext = cr; }
    void applySource(cairo_t* cr, const CColor& color) const;
    void strokeOrFill(cairo_t* cr, CDrawStyle style) const;
    void setDash(cairo_t* cr) const;
    void oddShift(cairo_t* cr) const;

    CPoint offsetScreen;
    CPoint offset;
    cairo_t* systemContext;
    void* window;
    CFrame* frame;
    CFontDesc* font = nullptr;
    CColor fontColor;
    CPoint penLoc;
    CCoord lineWidth = 1;
    CColor frameColor;
    CColor fillColor;
    CLineStyle lineStyle = kLineSolid;
    CDrawMode drawMode = kCopyMode;
    CRect clipRect;
    cairo_t* gcContext = nullptr;
    bool needsFlush = false;

private:
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;
};

// [main thread] all methods.
class COffscreenContext : public CDrawContext {
public:
    COffscreenContext(CFrame* frame, CCoord width, CCoord height, const CColor& background = kBlackCColor);
    // With drawIntoBitmap the drawing lands in the bitmap's pixel memory.
    COffscreenContext(CDrawContext* context, CBitmap* bitmap, bool drawIntoBitmap = false);
    ~COffscreenContext() override;

    // Draws this offscreen into target: the pixel at srcOffset lands on
    // destRect's top-left corner.
    void copyFrom(CDrawContext* target, const CRect& destRect, const CPoint& srcOffset = CPoint(0, 0));
    void copyTo(CDrawContext*, const CRect&, const CPoint& = CPoint(0, 0)) {}
    cairo_surface_t* getCGImage() override;
    void releaseCGContext(cairo_t* cr);

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    bool hasContext() const { return gcContext != nullptr; }
    // The pixel memory (Cairo's premultiplied 32-bit words).
    const uint8_t* getPixels() const { return memory; }

private:
    void createOffscreenBitmap();
    void syncBitmap();

    CBitmap* ownedBitmap = nullptr;
    CBitmap* bitmap = nullptr;
    CCoord height = 0;
    CCoord width = 0;
    bool ownsMemory = true;
    bool drawInBitmap = false;
    CColor backgroundColor;
    uint8_t* memory = nullptr;
    cairo_surface_t* surface = nullptr;
};

} // namespace QPXGUI
