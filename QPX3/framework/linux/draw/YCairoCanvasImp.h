// The drawing back-end over Cairo. Framework coordinates are used as they are
// (y down); fills cover left..right-1 x top..bottom-1; one-pixel lines and
// frames run through pixel centres without antialiasing. Antialiasing is on
// only for text and for pens wider than one pixel.
#pragma once

#include "framework/gui/YCanvas.h"

#include <cairo.h>

#include <string>

class YCairoCanvasImp : public YCanvasImp {
public:
    YCairoCanvasImp() = default;
    YCairoCanvasImp(const YCairoCanvasImp&) = delete;
    YCairoCanvasImp& operator=(const YCairoCanvasImp&) = delete;
    ~YCairoCanvasImp() override = default;

    YCanvasImp* CreateOffscreenCanvasImp(const YRect& rect) override;
    void BeginDrawing() override {}
    void EndDrawing() override {}
    void SetClipRect(const YRect& rect) override;
    void SetClipEllipse(const YRect& rect) override;
    void ResetClip() override { mClip = Clip::None; }
    void Clear(const YRect& rect) override;
    void SetColor(const YColor& color, uint8_t alpha) override;
    void SetPenWidth(long width) override { mPenWidth = width; }
    void SetPenStyle(long style) override { mPenStyle = style; }
    void MoveTo(const YPoint& point) override { mPen = point; }
    void LineTo(const YPoint& point) override;
    void FrameRect(const YRect& rect) override;
    void FillRect(const YRect& rect) override;
    void FramePoly(const YPoint* points, long count) override;
    void FillPoly(const YPoint* points, long count) override;
    // Index 0..4 selects 18, 14, 12, 10 or 9 points of "Arial"; another
    // index leaves the font as it is.
    void SetFont(long index, long style) override;
    void SetFont(const char* name, long size, long style) override;
    long GetFontHeight() override { return mFontSize; }
    long GetTextWidth(const char* text) override;
    void DrawText(const char* text, const YRect& rect, long flags) override;
    void DrawCanvasCopy(YCanvasImp* source, const YRect& rect, const YPoint& origin) override;
    void DrawCanvasTransparent(YCanvasImp* source, const YRect& rect, const YPoint& origin,
                               const YColor& key) override;
    void DrawCanvasAlphablend(YCanvasImp* source, const YRect& rect, const YPoint& origin, uint8_t alpha) override;
    void DrawCanvasStretchCopy(YCanvasImp* source, const YRect& rect, const YRect& src) override;
    void DrawBitmapCopy(YBitmapImp* source, const YRect& rect, const YPoint& origin) override;
    void DrawBitmapTransparent(YBitmapImp* source, const YRect& rect, const YPoint& origin,
                               const YColor& key) override;
    void DrawBitmapAlphablend(YBitmapImp* source, const YRect& rect, const YPoint& origin, uint8_t alpha) override;
    void DrawBitmapStretchCopy(YBitmapImp* source, const YRect& rect, const YRect& src) override;

    // The context drawn into; null when the canvas has none (draws nothing).
    virtual cairo_t* GetCairoContext() = 0;

    // Image operations on a surface (null draws nothing).
    void DrawCopy(cairo_surface_t* image, const YRect& rect, const YPoint& origin);
    void DrawTransparent(cairo_surface_t* image, const YRect& rect, const YPoint& origin, const YColor& key);
    void DrawAlphablend(cairo_surface_t* image, const YRect& rect, const YPoint& origin, uint8_t alpha);
    void DrawStretchCopy(cairo_surface_t* image, const YRect& rect, const YRect& src);

    // The font as selected: family, size and style bits.
    const std::string& GetFontName() const { return mFontName; }
    long GetFontStyle() const { return mFontStyle; }

    // 18, 14, 12, 10 and 9 points.
    static const long kTextSize[5];

protected:
    // Saves the context, applies the clip; restores on destruction.
    class Scope;

private:
    enum class Clip { None, Rect, Ellipse };
    void ApplyClip(cairo_t* cr) const;
    void ApplyPen(cairo_t* cr) const;
    void ApplyColor(cairo_t* cr) const;
    void ApplyFont(cairo_t* cr) const;
    static cairo_surface_t* SurfaceOf(YCanvasImp* canvas);

    YPoint mPen = {0, 0};
    long mPenWidth = 1;
    long mPenStyle = 0;
    Clip mClip = Clip::None;
    YRect mClipRect = {0, 0, 0, 0};
    double mRed = 0, mGreen = 0, mBlue = 0, mAlpha = 1;
    std::string mFontName = "Arial";
    long mFontSize = 12;
    long mFontStyle = 0;
};

// Draws into a context the caller owns (an image surface in tests, a window's
// surface in a host) for one paint pass.
class YCairoOnscreenCanvasImp : public YCairoCanvasImp {
public:
    explicit YCairoOnscreenCanvasImp(cairo_t* context);
    ~YCairoOnscreenCanvasImp() override;
    cairo_t* GetCairoContext() override { return mContext; }

private:
    cairo_t* mContext;  // referenced
};

// Owns an ARGB32 premultiplied image, zero (fully transparent) at the start.
class YCairoOffscreenCanvasImp : public YCairoCanvasImp {
public:
    explicit YCairoOffscreenCanvasImp(const YRect& rect);
    ~YCairoOffscreenCanvasImp() override;
    cairo_t* GetCairoContext() override { return mContext; }
    cairo_surface_t* GetSurface() const { return mSurface; }

private:
    cairo_surface_t* mSurface = nullptr;
    cairo_t* mContext = nullptr;
};
