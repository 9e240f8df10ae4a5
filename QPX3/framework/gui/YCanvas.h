// Canvas and bitmap front-ends. Panes draw in local coordinates; the canvas
// adds its origin and hands global coordinates to a back-end canvas.
#pragma once

#include "framework/gui/YGeometry.h"

#include <cstdint>

class YBitmapImp;

// Alignment flags of DrawText and the bitmap fonts.
enum : long {
    // The values are separate bits, so a horizontal and a vertical flag can be joined: centre with
    // middle is 0x02 | 0x10 = 0x12.
    kQRP_AlignLeft = 0x01,
    kQRP_AlignCenter = 0x02,
    kQRP_AlignRight = 0x04,
    kQRP_AlignTop = 0x08,
    kQRP_AlignMiddle = 0x10,
    kQRP_AlignBottom = 0x20,
};

// Font style bits.
enum : long {
    // Styles combine by OR as well: bold and underline together are 1 | 4 = 5.
    kQRP_FontBold = 1,
    kQRP_FontItalic = 2,
    kQRP_FontUnderline = 4,
};

// The back-end canvas. Every coordinate is global (origin already added).
class YCanvasImp {
public:
    // Virtual because front-ends hold a back-end as a plain YCanvasImp pointer, and deleting it
    // through that pointer has to reach the concrete destructor.
    virtual ~YCanvasImp() = default;
    // A new canvas drawing into an image of the rectangle's size; caller owns it.
    virtual YCanvasImp* CreateOffscreenCanvasImp(const YRect& rect) = 0;
    virtual void BeginDrawing() = 0;
    virtual void EndDrawing() = 0;
    virtual void SetClipRect(const YRect& rect) = 0;  // replaces the clip
    virtual void SetClipEllipse(const YRect& rect) = 0;
    virtual void ResetClip() = 0;
    virtual void Clear(const YRect& rect) = 0;  // fully transparent
    virtual void SetColor(const YColor& color, uint8_t alpha) = 0;
    virtual void SetPenWidth(long width) = 0;
    virtual void SetPenStyle(long style) = 0;  // 1 dashed {2, 2}, else solid
    virtual void MoveTo(const YPoint& point) = 0;
    virtual void LineTo(const YPoint& point) = 0;
    virtual void FrameRect(const YRect& rect) = 0;
    virtual void FillRect(const YRect& rect) = 0;
    virtual void FramePoly(const YPoint* points, long count) = 0;
    virtual void FillPoly(const YPoint* points, long count) = 0;
    virtual void SetFont(long index, long style) = 0;
    virtual void SetFont(const char* name, long size, long style) = 0;
    virtual long GetFontHeight() = 0;
    virtual long GetTextWidth(const char* text) = 0;
    virtual void DrawText(const char* text, const YRect& rect, long flags) = 0;
    virtual void DrawCanvasCopy(YCanvasImp* source, const YRect& rect, const YPoint& origin) = 0;
    // The key colour travels with the call, so the back-end needs no stored transparency state for
    // the source.
    virtual void DrawCanvasTransparent(YCanvasImp* source, const YRect& rect, const YPoint& origin,
                                       const YColor& key) = 0;
    virtual void DrawCanvasAlphablend(YCanvasImp* source, const YRect& rect, const YPoint& origin,
                                      uint8_t alpha) = 0;
    // Takes a full source rectangle where the plain copy takes a point: source and target may
    // differ in size, and their ratio sets the scaling.
    virtual void DrawCanvasStretchCopy(YCanvasImp* source, const YRect& rect, const YRect& src) = 0;
    virtual void DrawBitmapCopy(YBitmapImp* source, const YRect& rect, const YPoint& origin) = 0;
    virtual void DrawBitmapTransparent(YBitmapImp* source, const YRect& rect, const YPoint& origin,
                                       const YColor& key) = 0;
    virtual void DrawBitmapAlphablend(YBitmapImp* source, const YRect& rect, const YPoint& origin,
                                      uint8_t alpha) = 0;
    virtual void DrawBitmapStretchCopy(YBitmapImp* source, const YRect& rect, const YRect& src) = 0;
};

// Back-end side of a bitmap. It answers name and size but offers no pixel access here; to be
// drawn, it is handed as a pointer to the DrawBitmap calls of a YCanvasImp.
class YBitmapImp {
public:
    virtual ~YBitmapImp() = default;
    virtual const char* GetResourceName() = 0;
    virtual long GetWidth() = 0;
    virtual long GetHeight() = 0;
};

// Front-end bitmap: it owns its back-end and keeps the transparent colour and mode beside it, so
// these settings belong to this object and not to YBitmapImp.
class YBitmap {
public:
    // Takes ownership, so imp must come from new and must not be deleted elsewhere. Null is
    // accepted and gives a bitmap of size 0 x 0.
    explicit YBitmap(YBitmapImp* imp) : mImp(imp) {}
    // Copying is ruled out because two copies would both delete the same mImp.
    YBitmap(const YBitmap&) = delete;
    YBitmap& operator=(const YBitmap&) = delete;
    virtual ~YBitmap() { delete mImp; }

    // The bitmap keeps ownership: the pointer is valid while this object lives, and it is null for
    // a bitmap without back-end.
    virtual YBitmapImp* GetBitmapImp() { return mImp; }
    virtual void SetTransparentColor(const YColor& color);
    virtual YColor& GetTransparentColor(YColor& color);
    virtual void SetTransparentMode(bool mode) { mTransparentMode = mode; }
    virtual bool GetTransparentMode() { return mTransparentMode; }
    // A bitmap without back-end answers no name and size 0 x 0.
    virtual const char* GetResourceName() { return mImp ? mImp->GetResourceName() : nullptr; }
    virtual long GetWidth() { return mImp ? mImp->GetWidth() : 0; }
    virtual long GetHeight() { return mImp ? mImp->GetHeight() : 0; }

private:
    YBitmapImp* mImp;  // owned
    // A key colour is set from the start although the mode is off, so switching the mode on
    // without choosing a colour still leaves a defined key.
    YColor mTransparentColor = kQRP_TransparentColor;
    bool mTransparentMode = false;
};

// Abstract front-end: it holds the origin, the drawing flag and the transparency settings, while a
// derived class supplies the back-end through GetCanvasImp and decides who owns it.
class YCanvas {
public:
    YCanvas() = default;
    YCanvas(const YCanvas&) = delete;
    YCanvas& operator=(const YCanvas&) = delete;
    virtual ~YCanvas() = default;

    virtual bool IsOffscreen() = 0;
    virtual YCanvasImp* GetCanvasImp() = 0;
    virtual YCanvasImp* CreateOffscreenCanvasImp(const YRect& rect) = 0;
    // Replaces the origin instead of adding to it: after {10, 5} and then {3, 3} the origin is {3,
    // 3}, not {13, 8}. A nested pane therefore has to pass its complete offset.
    virtual void SetOrigin(const YPoint& origin) { mOrigin = origin; }
    // Copies the origin into the caller's point and returns that same point, so the call can stand
    // inside an expression without exposing mOrigin.
    virtual YPoint& GetOrigin(YPoint& origin) { return origin = mOrigin; }
    virtual YPoint& ConvertGlobalToLocalPoint(YPoint& point);
    // With the origin at {100, 40}, local {5, 5} corresponds to global {105, 45}; the
    // global-to-local conversions go the opposite way.
    virtual YPoint& ConvertLocalToGlobalPoint(YPoint& point);
    virtual YRect& ConvertGlobalToLocalRect(YRect& rect);
    virtual YRect& ConvertLocalToGlobalRect(YRect& rect);
    // Just stores the flag; it does not call BeginDrawing or EndDrawing.
    virtual void SetDrawingFlag(bool flag) { mDrawingFlag = flag; }
    virtual bool GetDrawingFlag() { return mDrawingFlag; }
    virtual void SetTransparentColor(const YColor& color);
    virtual YColor& GetTransparentColor(YColor& color);
    virtual void SetTransparentMode(bool mode) { mTransparentMode = mode; }
    virtual bool GetTransparentMode() { return mTransparentMode; }
    virtual void BeginDrawing();
    virtual void EndDrawing();
    virtual void SetClipRect(const YRect& rect);
    virtual void SetClipEllipse(const YRect& rect);
    virtual void ResetClip();
    virtual void Clear(const YRect& rect);
    virtual void SetColor(const YColor& color, uint8_t alpha);
    virtual void SetPenWidth(long width);
    virtual void SetPenStyle(long style);
    virtual void MoveTo(const YPoint& point);
    virtual void MoveTo(long x, long y);
    virtual void LineTo(const YPoint& point);
    virtual void LineTo(long x, long y);
    virtual void FrameRect(const YRect& rect);
    virtual void FillRect(const YRect& rect);
    virtual void FramePoly(const YPoint* points, long count);
    virtual void FillPoly(const YPoint* points, long count);
    virtual void SetFont(long index, long style);
    virtual void SetFont(const char* name, long size, long style);
    virtual long GetFontHeight();
    virtual long GetTextWidth(const char* text);
    virtual void DrawText(const char* text, const YRect& rect, long flags);
    virtual void DrawCanvas(YCanvas* source, const YRect& rect, const YPoint& origin);
    virtual void DrawCanvasCopy(YCanvas* source, const YRect& rect, const YPoint& origin);
    virtual void DrawCanvasTransparent(YCanvas* source, const YRect& rect, const YPoint& origin,
                                       const YColor& key);
    virtual void DrawCanvasAlphablend(YCanvas* source, const YRect& rect, const YPoint& origin,
                                      uint8_t alpha);
    virtual void DrawCanvasStretchCopy(YCanvas* source, const YRect& rect, const YRect& src);
    virtual void DrawBitmap(YBitmap* source, const YRect& rect, const YPoint& origin);
    virtual void DrawBitmapCopy(YBitmap* source, const YRect& rect, const YPoint& origin);
    virtual void DrawBitmapTransparent(YBitmap* source, const YRect& rect, const YPoint& origin,
                                       const YColor& key);
    virtual void DrawBitmapAlphablend(YBitmap* source, const YRect& rect, const YPoint& origin,
                                      uint8_t alpha);
    virtual void DrawBitmapStretchCopy(YBitmap* source, const YRect& rect, const YRect& src);

private:
    // At {0, 0} local and global coordinates coincide until SetOrigin is called.
    YPoint mOrigin = {0, 0};
    bool mDrawingFlag = false;
    YColor mTransparentColor = kQRP_TransparentColor;
    bool mTransparentMode = false;
};

// Draws into an image of its own, of the area's size; drawing in the area's
// coordinates lands at the image's top-left.
class YOffscreenCanvas : public YCanvas {
public:
    // For an area whose corner is at {30, 20}, the added origin has to be {-30, -20}, so that {30,
    // 20} falls on the image's {0, 0}.
    YOffscreenCanvas(YCanvas* parent, const YRect& area);
    ~YOffscreenCanvas() override;

    bool IsOffscreen() override { return true; }
    YCanvasImp* GetCanvasImp() override { return mImp; }
    YCanvasImp* CreateOffscreenCanvasImp(const YRect& rect) override;

private:
    YCanvasImp* mImp;  // owned
};

// Wraps a back-end that belongs to someone else, which must therefore outlive this canvas or at
// least its last use.
class YOnscreenCanvas : public YCanvas {
public:
    explicit YOnscreenCanvas(YCanvasImp* imp) : mImp(imp) {}
    // Drops the pointer without deleting it; the back-end lives on with its owner.
    ~YOnscreenCanvas() override { mImp = nullptr; }

    bool IsOffscreen() override { return false; }
    YCanvasImp* GetCanvasImp() override { return mImp; }
    YCanvasImp* CreateOffscreenCanvasImp(const YRect& rect) override
    {
        // Asking the back-end keeps its concrete class unknown here. mImp is used unchecked, so it
        // must not be null, and the result belongs to the caller.
        return mImp->CreateOffscreenCanvasImp(rect);
    }

private:
    YCanvasImp* mImp;  // not owned
};

// One drawing pass: saves the origin, brackets Begin/EndDrawing, restores it.
class YCanvasStateSt {
public:
    // Meant to live in a local scope: the destructor ends the pass on every way out, early returns
    // included. The canvas must outlive this object.
    explicit YCanvasStateSt(YCanvas* canvas);
    // A copy would run the closing steps a second time for a single beginning, so copying is ruled
    // out.
    YCanvasStateSt(const YCanvasStateSt&) = delete;
    YCanvasStateSt& operator=(const YCanvasStateSt&) = delete;
    virtual ~YCanvasStateSt();

private:
    YCanvas* mCanvas;
    YPoint mSaved = {0, 0};
};
