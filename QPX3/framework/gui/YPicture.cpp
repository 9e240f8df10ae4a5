/*
 * Builds and paints controls that only show an image. Create allocates the picture and hands it
 * the bitmap, and the enabled and disabled draw calls go to the same helper, told apart by the
 * final flag.
 */
#include "framework/gui/YPicture.h"

YPicture::YPicture(YGuiEditor* editor, const YRect& rect, long tag) : YControl(editor, rect, tag)
{
    // Set in the shared base, so neither picture kind needs mouse handlers of its own.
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
    QRP_DrawBackLook(*this, canvas, time, false);
}

void YBitmapPicture::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackLook(*this, canvas, time, true);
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
    // The item is read at draw time, so no frame number is stored that could go stale.
    QRP_DrawBackAndFrame(*this, canvas, time, GetItemizedValue(), false);
}

void YAnimPicture::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, GetItemizedValue(), true);
}
