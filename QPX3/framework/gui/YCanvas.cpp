/*
 * Canvas drawing calls take coordinates local to the canvas, shift them by mOrigin and pass them
 * to the implementation object from GetCanvasImp(), which does the actual drawing. Calls that put
 * down lines, shapes, text or images then raise the drawing flag. Image calls choose between a
 * plain and a colour-keyed copy by the source's transparent mode and drop empty rectangles. An
 * offscreen canvas owns its own implementation object and sets its origin so that the parent's
 * coordinates still work on it. A scoped state object brackets a stretch of drawing and puts the
 * origin back at the end.
 */
#include "framework/gui/YCanvas.h"

#include <cstddef>
#include <vector>

namespace {

// Inverted rectangles count as empty too: left 30 and right 10 give a width of -20, so a mirrored
// blit is skipped rather than flipped.
bool IsEmpty(const YRect& r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }


} // namespace

// Setting a key also switches transparent mode on, so a later DrawBitmap of this bitmap takes the
// keyed path instead of the plain copy.
void YBitmap::SetTransparentColor(const YColor& color)
{
    mTransparentColor.red = color.red;
    mTransparentColor.green = color.green;
    mTransparentColor.blue = color.blue;
    mTransparentMode = true;
}

YColor& YBitmap::GetTransparentColor(YColor& color)
{
    color.red = mTransparentColor.red;
    color.green = mTransparentColor.green;
    color.blue = mTransparentColor.blue;
    return color;
}

// Changes the caller's point in place and returns the same reference. With mOrigin (10, 20),
// global (15, 50) becomes local (5, 30); ConvertLocalToGlobalPoint adds the origin back.
YPoint& YCanvas::ConvertGlobalToLocalPoint(YPoint& point)
{
    return point = QRP_Offset(point, YPoint{-mOrigin.h, -mOrigin.v});
}

YPoint& YCanvas::ConvertLocalToGlobalPoint(YPoint& point)
{
    return point = QRP_Offset(point, mOrigin);
}

YRect& YCanvas::ConvertGlobalToLocalRect(YRect& rect)
{
    return rect = QRP_Offset(rect, YPoint{-mOrigin.h, -mOrigin.v});
}

YRect& YCanvas::ConvertLocalToGlobalRect(YRect& rect)
{
    return rect = QRP_Offset(rect, mOrigin);
}

void YCanvas::SetTransparentColor(const YColor& color)
{
    mTransparentColor.red = color.red;
    mTransparentColor.green = color.green;
    mTransparentColor.blue = color.blue;
    mTransparentMode = true;
}

YColor& YCanvas::GetTransparentColor(YColor& color)
{
    color.red = mTransparentColor.red;
    color.green = mTransparentColor.green;
    color.blue = mTransparentColor.blue;
    return color;
}

void YCanvas::BeginDrawing() { GetCanvasImp()->BeginDrawing(); }
void YCanvas::EndDrawing() { GetCanvasImp()->EndDrawing(); }
// The clip is given in local coordinates and is translated with the origin in force at the time of
// the call.
void YCanvas::SetClipRect(const YRect& rect) { GetCanvasImp()->SetClipRect(QRP_Offset(rect, mOrigin)); }
void YCanvas::SetClipEllipse(const YRect& rect) { GetCanvasImp()->SetClipEllipse(QRP_Offset(rect, mOrigin)); }
void YCanvas::ResetClip() { GetCanvasImp()->ResetClip(); }

// Translated like FillRect, so that a pane clears its own area wherever it sits.
void YCanvas::Clear(const YRect& rect) { GetCanvasImp()->Clear(QRP_Offset(rect, mOrigin)); }

void YCanvas::SetColor(const YColor& color, uint8_t alpha) { GetCanvasImp()->SetColor(color, alpha); }
void YCanvas::SetPenWidth(long width) { GetCanvasImp()->SetPenWidth(width); }
void YCanvas::SetPenStyle(long style) { GetCanvasImp()->SetPenStyle(style); }

void YCanvas::MoveTo(const YPoint& point)
{
    GetCanvasImp()->MoveTo(QRP_Offset(point, mOrigin));
    SetDrawingFlag(true);
}

// Leaves the translation to the YPoint overload; adding mOrigin here as well would shift the point
// twice.
void YCanvas::MoveTo(long x, long y) { MoveTo(YPoint{x, y}); }

void YCanvas::LineTo(const YPoint& point)
{
    GetCanvasImp()->LineTo(QRP_Offset(point, mOrigin));
    SetDrawingFlag(true);
}

void YCanvas::LineTo(long x, long y) { LineTo(YPoint{x, y}); }

void YCanvas::FrameRect(const YRect& rect)
{
    GetCanvasImp()->FrameRect(QRP_Offset(rect, mOrigin));
    SetDrawingFlag(true);
}

void YCanvas::FillRect(const YRect& rect)
{
    GetCanvasImp()->FillRect(QRP_Offset(rect, mOrigin));
    SetDrawingFlag(true);
}

// The caller's points may be constant storage: translate a copy.
void YCanvas::FramePoly(const YPoint* points, long count)
{
    std::vector<YPoint> moved;
    // The count is tested before the cast to size_t, where a negative value would turn into a huge
    // reservation.
    if (points && count > 0) {
        moved.reserve(static_cast<std::size_t>(count));
        for (long i = 0; i < count; ++i)
            moved.push_back(QRP_Offset(points[i], mOrigin));
    }
    // data() of an empty vector need not be null, so null is passed explicitly; a zero or negative
    // count arrives as null and 0.
    GetCanvasImp()->FramePoly(moved.empty() ? nullptr : moved.data(), count > 0 ? count : 0);
    SetDrawingFlag(true);
}

void YCanvas::FillPoly(const YPoint* points, long count)
{
    std::vector<YPoint> moved;
    if (points && count > 0) {
        moved.reserve(static_cast<std::size_t>(count));
        for (long i = 0; i < count; ++i)
            moved.push_back(QRP_Offset(points[i], mOrigin));
    }
    GetCanvasImp()->FillPoly(moved.empty() ? nullptr : moved.data(), count > 0 ? count : 0);
    SetDrawingFlag(true);
}

void YCanvas::SetFont(long index, long style)
{
    GetCanvasImp()->SetFont(index, style);
    SetDrawingFlag(true);
}

void YCanvas::SetFont(const char* name, long size, long style)
{
    GetCanvasImp()->SetFont(name, size, style);
    SetDrawingFlag(true);
}

long YCanvas::GetFontHeight() { return GetCanvasImp()->GetFontHeight(); }
long YCanvas::GetTextWidth(const char* text) { return GetCanvasImp()->GetTextWidth(text); }

void YCanvas::DrawText(const char* text, const YRect& rect, long flags)
{
    GetCanvasImp()->DrawText(text, QRP_Offset(rect, mOrigin), flags);
    SetDrawingFlag(true);
}

// The source is queried before any rectangle test, so it must be valid even when rect is empty.
void YCanvas::DrawCanvas(YCanvas* source, const YRect& rect, const YPoint& origin)
{
    if (source->GetTransparentMode()) {
        YColor key = kQRP_TransparentColor;
        source->GetTransparentColor(key);
        DrawCanvasTransparent(source, rect, origin, key);
    } else {
        DrawCanvasCopy(source, rect, origin);
    }
}

namespace {

// Moves a point from the source canvas's local coordinates to those of its implementation. For an
// offscreen canvas made for an area at (40, 30), whose origin is (-40, -30), the local point (40,
// 30) becomes (0, 0), its first pixel.
YPoint SourcePoint(YCanvas* source, const YPoint& origin)
{
    YPoint o;
    source->GetOrigin(o);
    return QRP_Offset(origin, o);
}

} // namespace

void YCanvas::DrawCanvasCopy(YCanvas* source, const YRect& rect, const YPoint& origin)
{
    // An empty target returns before the flag is raised, so a blit that draws nothing does not
    // count as drawing.
    if (IsEmpty(rect))
        return;
    GetCanvasImp()->DrawCanvasCopy(source->GetCanvasImp(), QRP_Offset(rect, mOrigin), SourcePoint(source, origin));
    SetDrawingFlag(true);
}

void YCanvas::DrawCanvasTransparent(YCanvas* source, const YRect& rect, const YPoint& origin,
                                    const YColor& key)
{
    if (IsEmpty(rect))
        return;
    GetCanvasImp()->DrawCanvasTransparent(source->GetCanvasImp(), QRP_Offset(rect, mOrigin),
                                          SourcePoint(source, origin), key);
    SetDrawingFlag(true);
}

void YCanvas::DrawCanvasAlphablend(YCanvas* source, const YRect& rect, const YPoint& origin, uint8_t alpha)
{
    if (IsEmpty(rect))
        return;
    GetCanvasImp()->DrawCanvasAlphablend(source->GetCanvasImp(), QRP_Offset(rect, mOrigin),
                                         SourcePoint(source, origin), alpha);
    SetDrawingFlag(true);
}

void YCanvas::DrawCanvasStretchCopy(YCanvas* source, const YRect& rect, const YRect& src)
{
    // Either rectangle being empty cancels the call, which also keeps a zero source size away from
    // the scaling.
    if (IsEmpty(rect) || IsEmpty(src))
        return;
    YPoint o;
    source->GetOrigin(o);
    GetCanvasImp()->DrawCanvasStretchCopy(source->GetCanvasImp(), QRP_Offset(rect, mOrigin), QRP_Offset(src, o));
    SetDrawingFlag(true);
}

void YCanvas::DrawBitmap(YBitmap* source, const YRect& rect, const YPoint& origin)
{
    if (source->GetTransparentMode()) {
        YColor key = kQRP_TransparentColor;
        source->GetTransparentColor(key);
        DrawBitmapTransparent(source, rect, origin, key);
    } else {
        DrawBitmapCopy(source, rect, origin);
    }
}

void YCanvas::DrawBitmapCopy(YBitmap* source, const YRect& rect, const YPoint& origin)
{
    if (IsEmpty(rect))
        return;
    // Only the target is translated: a bitmap has no origin of its own, so the source point goes
    // through unchanged, unlike in DrawCanvasCopy.
    GetCanvasImp()->DrawBitmapCopy(source->GetBitmapImp(), QRP_Offset(rect, mOrigin), origin);
    SetDrawingFlag(true);
}

void YCanvas::DrawBitmapTransparent(YBitmap* source, const YRect& rect, const YPoint& origin,
                                    const YColor& key)
{
    if (IsEmpty(rect))
        return;
    GetCanvasImp()->DrawBitmapTransparent(source->GetBitmapImp(), QRP_Offset(rect, mOrigin), origin, key);
    SetDrawingFlag(true);
}

void YCanvas::DrawBitmapAlphablend(YBitmap* source, const YRect& rect, const YPoint& origin, uint8_t alpha)
{
    if (IsEmpty(rect))
        return;
    GetCanvasImp()->DrawBitmapAlphablend(source->GetBitmapImp(), QRP_Offset(rect, mOrigin), origin, alpha);
    SetDrawingFlag(true);
}

void YCanvas::DrawBitmapStretchCopy(YBitmap* source, const YRect& rect, const YRect& src)
{
    if (IsEmpty(rect) || IsEmpty(src))
        return;
    GetCanvasImp()->DrawBitmapStretchCopy(source->GetBitmapImp(), QRP_Offset(rect, mOrigin), src);
    SetDrawingFlag(true);
}

// The implementation covers a zero-based rectangle of the area's size, and the negative origin
// maps the area's corner onto it. An area from (40, 30) to (140, 80) gives 100 by 50 pixels with
// origin (-40, -30), so code drawing at the parent's (50, 35) lands on pixel (10, 5).
YOffscreenCanvas::YOffscreenCanvas(YCanvas* parent, const YRect& area)
    : mImp(parent->CreateOffscreenCanvasImp(YRect{0, 0, area.right - area.left, area.bottom - area.top}))
{
    SetOrigin(YPoint{-area.left, -area.top});
}

YOffscreenCanvas::~YOffscreenCanvas() { delete mImp; }

// Forwards to this canvas's own implementation, so an offscreen canvas can itself be the parent of
// another.
YCanvasImp* YOffscreenCanvas::CreateOffscreenCanvasImp(const YRect& rect)
{
    return mImp->CreateOffscreenCanvasImp(rect);
}

// Keeps a plain pointer, so the canvas must be non-null and outlive this object. The origin is
// saved here so that code in the scope may move it freely.
YCanvasStateSt::YCanvasStateSt(YCanvas* canvas) : mCanvas(canvas)
{
    mCanvas->GetOrigin(mSaved);
    mCanvas->BeginDrawing();
}

YCanvasStateSt::~YCanvasStateSt()
{
    // Closes the BeginDrawing of the constructor before restoring the origin. Of the canvas
    // settings, just the origin is saved and put back here; colour, pen, font and clip are not.
    mCanvas->EndDrawing();
    mCanvas->SetOrigin(mSaved);
    mCanvas = nullptr;
}
