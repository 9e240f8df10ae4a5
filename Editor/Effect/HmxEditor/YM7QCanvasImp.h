// The effect framework's canvas and bitmap back-ends over Qt. A canvas owns
// an ARGB image and a painter that stays active on it for the canvas's whole
// life; the host widget shows the on-screen canvas's image when it paints.
#pragma once

#include "framework/gui/YCanvas.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <string>

// The family of the editors' default text (a bitmap-like monospaced face
// that every Debian system has).
inline constexpr char kYM7QEditorFontFamily[] = "DejaVu Sans Mono";
inline constexpr int kYM7QEditorFontPixelSize = 7;

// [main thread] all methods.
class YM7QBitmapImp : public YBitmapImp {
public:
    // Loads the image at a Qt resource path; a failed load gives 0 x 0.
    YM7QBitmapImp(const char* name, const char* path);

    const char* GetResourceName() override { return mName.c_str(); }
    long GetWidth() override { return mImage.width(); }
    long GetHeight() override { return mImage.height(); }

    const QImage& image() const { return mImage; }
    // The image with every pixel of the key colour made transparent.
    const QImage& keyed(const YColor& key);

private:
    std::string mName;
    QImage mImage;
    QImage mKeyed;
    QRgb mKey = 0;
    bool mHasKeyed = false;
};

// The text of an 8-bit string as the editors mean it: names (spot data)
// are UTF-8; value texts of the parameter memory may be Latin-1 bytes,
// taken as such when they are no valid UTF-8.
QString TextOf(const char* text);

// [main thread] all methods.
class YM7QCanvasImp : public YCanvasImp {
public:
    explicit YM7QCanvasImp(const YRect& rect);
    ~YM7QCanvasImp() override;
    YM7QCanvasImp(const YM7QCanvasImp&) = delete;
    YM7QCanvasImp& operator=(const YM7QCanvasImp&) = delete;

    YCanvasImp* CreateOffscreenCanvasImp(const YRect& rect) override;
    void BeginDrawing() override;
    void EndDrawing() override;
    void SetClipRect(const YRect& rect) override;
    void SetClipEllipse(const YRect& rect) override;
    void ResetClip() override;
    void Clear(const YRect& rect) override;
    void SetColor(const YColor& color, uint8_t alpha) override;
    void SetPenWidth(long width) override;
    void SetPenStyle(long) override {}
    void MoveTo(const YPoint& point) override { mPen = point; }
    void LineTo(const YPoint& point) override;
    void FrameRect(const YRect& rect) override;
    void FillRect(const YRect& rect) override;
    void FramePoly(const YPoint* points, long count) override;
    void FillPoly(const YPoint* points, long count) override;
    void SetFont(long size, long style) override;
    void SetFont(const char* name, long size, long style) override;
    long GetFontHeight() override;
    long GetTextWidth(const char* text) override;
    void DrawText(const char* text, const YRect& rect, long flags) override;
    void DrawCanvasCopy(YCanvasImp* source, const YRect& rect, const YPoint& origin) override;
    void DrawCanvasTransparent(YCanvasImp* source, const YRect& rect, const YPoint& origin,
                               const YColor& key) override;
    void DrawCanvasAlphablend(YCanvasImp* source, const YRect& rect, const YPoint& origin,
                              uint8_t alpha) override;
    void DrawCanvasStretchCopy(YCanvasImp* source, const YRect& rect, const YRect& src) override;
    void DrawBitmapCopy(YBitmapImp* source, const YRect& rect, const YPoint& origin) override;
    void DrawBitmapTransparent(YBitmapImp* source, const YRect& rect, const YPoint& origin,
                               const YColor& key) override;
    void DrawBitmapAlphablend(YBitmapImp* source, const YRect& rect, const YPoint& origin,
                              uint8_t alpha) override;
    void DrawBitmapStretchCopy(YBitmapImp* source, const YRect& rect, const YRect& src) override;

    // Beyond the framework's interface.
    void DrawLines(const YPoint* points, long count);
    void DrawPoint(const YPoint& point);
    void SetAntialiasCanvasDraw(bool on);
    void SetAntialiasFont(bool on);
    void SetAntialiasBitmap(bool on);

    // The canvas's pixels (premultiplied ARGB).
    const QImage& image() const { return mImage; }

private:
    void DrawImage(const QImage& image, const YRect& rect, const YPoint& origin, qreal opacity);

    QImage mImage;
    QPainter mPainter;
    YPoint mPen{0, 0};
    int mSaved = 0;
};

// [main thread] all methods.
class YM7QOnscreenCanvasImp : public YM7QCanvasImp {
public:
    using YM7QCanvasImp::YM7QCanvasImp;
};

// [main thread] all methods.
class YM7QOffscreenCanvasImp : public YM7QCanvasImp {
public:
    using YM7QCanvasImp::YM7QCanvasImp;
};
