// Views that double-buffer their sub-panes. YOffscreenView keeps one image of
// its area between redraws and copies it to the target; YHoverView keeps a
// base layer drawn incrementally into a persistent image and a hover layer
// drawn in full over a fresh copy of it at every redraw.
#pragma once

#include "framework/gui/YPane.h"

class YCanvas;

// [main thread] all methods.
class YOffscreenView : public YView {
public:
    YOffscreenView(YGuiEditor* editor, const YRect& rect);
    ~YOffscreenView() override;

    void DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect) override;
    void DoDraw(YCanvas* canvas, unsigned long time) override;

    // Makes the image for the rectangle (superview coordinates); a different
    // rectangle replaces the image and asks for a full redraw.
    virtual void CreateOffscreenCanvas(YCanvas* canvas, const YRect& rect);
    virtual void DisposeOffscreenCanvas();

    YCanvas* GetOffscreenCanvas() const { return mCanvas; }

private:
    YCanvas* mCanvas = nullptr;  // owned
    YRect mArea = {0, 0, 0, 0};
    YPoint mAreaOrigin = {0, 0};
};

// [main thread] all methods.
class YHoverView : public YView {
public:
    YHoverView(YGuiEditor* editor, const YRect& rect);
    ~YHoverView() override;

    // The two layers follow the view's size; they sit at its top-left.
    void SetSize(const YRect& rect) override;
    void DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect) override;
    void DoDraw(YCanvas* canvas, unsigned long time) override;

    virtual YView* GetBaseView() { return &mBaseView; }
    virtual YView* GetHoverView() { return &mHoverView; }
    virtual void CreateOffscreenCanvas(YCanvas* canvas, const YRect& rect);
    virtual void DisposeOffscreenCanvas();

    YCanvas* GetBaseCanvas() const { return mBaseCanvas; }
    YCanvas* GetHoverCanvas() const { return mHoverCanvas; }

private:
    bool IsOwnCanvas(const YCanvas* canvas) const
    {
        return canvas && (canvas == mBaseCanvas || canvas == mHoverCanvas);
    }
    void CopyLayers(YCanvas* canvas, unsigned long time);

    YView mBaseView;
    YView mHoverView;
    YCanvas* mBaseCanvas = nullptr;   // owned
    YCanvas* mHoverCanvas = nullptr;  // owned
    YRect mArea = {0, 0, 0, 0};
    YPoint mAreaOrigin = {0, 0};
};
