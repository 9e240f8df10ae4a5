// Passive images: a fixed bitmap, or the frame of a strip that the value's
// item selects. They take no mouse input.
#pragma once

#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"

// [main thread] all methods.
class YPicture : public YControl {
public:
    YPicture(YGuiEditor* editor, const YRect& rect, long tag);
    ~YPicture() override = default;
};

// [main thread] all methods.
class YBitmapPicture : public YPicture, public YDrawBack {
public:
    static YBitmapPicture* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                  const YPoint& offset);
    YBitmapPicture(YGuiEditor* editor, const YRect& rect, long tag) : YPicture(editor, rect, tag) {}
    ~YBitmapPicture() override = default;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

// Frame = the value's item index (resolution 1/n: trunc(n x value), at most n - 1).
// [main thread] all methods.
class YAnimPicture : public YPicture, public YDrawBack, public YDrawAnim {
public:
    static YAnimPicture* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                long frameHeight, const YPoint& offset);
    YAnimPicture(YGuiEditor* editor, const YRect& rect, long tag) : YPicture(editor, rect, tag) {}
    ~YAnimPicture() override = default;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};
