#include "framework/gui/YPicture.h"

YPicture::YPicture(YGuiEditor* editor, const YRect& rect, long tag) : YControl(editor, rect, tag)
{
    SetMouseEnabled(false);
}

YBitmapPicture* YBitmapPicture::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                       const YPoint& offset)
{
    auto* picture = new YBitmapPicture(editor, rect, tag);
    picture->SetBackBitmap(bitmap, offset);
    return picture;
}

void YBitmapPicture::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
}

void YBitmapPicture::DisableDraw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
}

YAnimPicture* YAnimPicture::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                   long frameHeight, const YPoint& offset)
{
    auto* picture = new YAnimPicture(editor, rect, tag);
    picture->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return picture;
}

void YAnimPicture::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    Draw_DrawAnim(canvas, time, r, GetItemizedValue());
}

void YAnimPicture::DisableDraw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawAnim(canvas, time, r, GetItemizedValue());
}
