#include "framework/gui/YOffscreenView.h"

#include "framework/gui/YCanvas.h"

namespace {

// An update rectangle is global to the canvas it was given for; the image
// has a global space of its own. The empty rectangle means "none".
YRect ToImageRect(YCanvas* target, YCanvas* image, const YRect& rect)
{
    if (rect == kQRP_Rect0000)
        return rect;
    YPoint from, to;
    target->GetOrigin(from);
    image->GetOrigin(to);
    return QRP_Offset(rect, YPoint{to.h - from.h, to.v - from.v});
}

} // namespace

YOffscreenView::YOffscreenView(YGuiEditor* editor, const YRect& rect) : YView(editor, rect) {}

YOffscreenView::~YOffscreenView() { DisposeOffscreenCanvas(); }

void YOffscreenView::CreateOffscreenCanvas(YCanvas* canvas, const YRect& rect)
{
    if (rect != mArea)
        DisposeOffscreenCanvas();
    if (mCanvas || !canvas)
        return;
    mArea = rect;
    mAreaOrigin = YPoint{rect.left, rect.top};
    mCanvas = new YOffscreenCanvas(canvas, mArea);
    WantUpdate(true);
}

void YOffscreenView::DisposeOffscreenCanvas()
{
    delete mCanvas;
    mCanvas = nullptr;
    mArea = kQRP_Rect0000;
    mAreaOrigin = kQRP_Point00;
}

void YOffscreenView::DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    YRect own;
    GetSize(own);
    CreateOffscreenCanvas(canvas, own);
    if (IsShow() && mCanvas && canvas != mCanvas) {
        {
            YCanvasStateSt state(mCanvas);
            YView::DoUpdate(mCanvas, time, ToImageRect(canvas, mCanvas, rect));
        }
        canvas->DrawCanvas(mCanvas, mArea, mAreaOrigin);
    } else {
        YView::DoUpdate(canvas, time, rect);
    }
}

void YOffscreenView::DoDraw(YCanvas* canvas, unsigned long time)
{
    YRect own;
    GetSize(own);
    CreateOffscreenCanvas(canvas, own);
    if (IsShow() && mCanvas && canvas != mCanvas) {
        {
            YCanvasStateSt state(mCanvas);
            YView::DoDraw(mCanvas, time);
        }
        canvas->DrawCanvas(mCanvas, mArea, mAreaOrigin);
    } else {
        YView::DoDraw(canvas, time);
    }
}

// The layers are views of their own, at the hover view's top-left, so that
// the view may stand anywhere in its superview.
YHoverView::YHoverView(YGuiEditor* editor, const YRect& rect)
    : YView(editor, rect),
      mBaseView(editor, YRect{0, 0, rect.right - rect.left, rect.bottom - rect.top}),
      mHoverView(editor, YRect{0, 0, rect.right - rect.left, rect.bottom - rect.top})
{
    AddSubPane(&mBaseView);
    AddSubPane(&mHoverView);
}

YHoverView::~YHoverView()
{
    DisposeOffscreenCanvas();
    // The layers are members: detach them (and their panes) before they go.
    RemoveAllSubPane();
    mHoverView.RemoveAllSubPane();
    mBaseView.RemoveAllSubPane();
}

void YHoverView::SetSize(const YRect& rect)
{
    YView::SetSize(rect);
    const YRect layer = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    mBaseView.SetSize(layer);
    mHoverView.SetSize(layer);
}

void YHoverView::CreateOffscreenCanvas(YCanvas* canvas, const YRect& rect)
{
    if (rect != mArea)
        DisposeOffscreenCanvas();
    mArea = rect;
    mAreaOrigin = YPoint{rect.left, rect.top};
    if (!canvas)
        return;
    if (!mBaseCanvas) {
        mBaseCanvas = new YOffscreenCanvas(canvas, mArea);
        WantUpdate(true);
    }
    if (!mHoverCanvas) {
        mHoverCanvas = new YOffscreenCanvas(canvas, mArea);
        WantUpdate(true);
    }
}

void YHoverView::DisposeOffscreenCanvas()
{
    delete mBaseCanvas;
    mBaseCanvas = nullptr;
    delete mHoverCanvas;
    mHoverCanvas = nullptr;
    mArea = kQRP_Rect0000;
    mAreaOrigin = kQRP_Point00;
}

// A fresh copy of the base image, the whole hover layer over it, and the
// result onto the target.
void YHoverView::CopyLayers(YCanvas* canvas, unsigned long time)
{
    {
        YCanvasStateSt state(mHoverCanvas);
        mHoverCanvas->SetClipRect(mArea);
        mHoverCanvas->DrawCanvas(mBaseCanvas, mArea, mAreaOrigin);
        DrawSubPane(&mHoverView, mHoverCanvas, time);
    }
    canvas->SetClipRect(mArea);
    canvas->DrawCanvas(mHoverCanvas, mArea, mAreaOrigin);
}

void YHoverView::DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    YRect own;
    GetSize(own);
    CreateOffscreenCanvas(canvas, own);
    if (!IsShow() || IsOwnCanvas(canvas) || !mBaseCanvas || !mHoverCanvas) {
        YView::DoUpdate(canvas, time, rect);
        return;
    }
    // The pane part runs DoDraw below when the view itself wants a redraw.
    YPane::DoUpdate(canvas, time, rect);
    {
        YCanvasStateSt state(mBaseCanvas);
        UpdateSubPane(&mBaseView, mBaseCanvas, time, ToImageRect(canvas, mBaseCanvas, rect));
    }
    CopyLayers(canvas, time);
}

void YHoverView::DoDraw(YCanvas* canvas, unsigned long time)
{
    YRect own;
    GetSize(own);
    CreateOffscreenCanvas(canvas, own);
    if (!IsShow() || IsOwnCanvas(canvas) || !mBaseCanvas || !mHoverCanvas) {
        YView::DoDraw(canvas, time);
        WantUpdate(false);
        return;
    }
    YPane::DoDraw(canvas, time);
    {
        YCanvasStateSt state(mBaseCanvas);
        DrawSubPane(&mBaseView, mBaseCanvas, time);
    }
    CopyLayers(canvas, time);
    WantUpdate(false);
}
