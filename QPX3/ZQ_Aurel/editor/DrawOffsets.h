// Moves the source offset of a draw mix-in, normal and disabled look alike:
// the reverb's widgets pick their build's row or column of a bitmap this way.
#pragma once

#include "framework/gui/YDrawMixins.h"

inline void SetBackOffset(YDrawBack& back, const YPoint& offset)
{
    YDrawBack::QRP_DrawBack_DrawInfo info;
    back.GetBackDrawInfo(info);
    info.offset = offset;
    back.SetBackDrawInfo(info);
    back.GetDisableBackDrawInfo(info);
    info.offset = offset;
    back.SetDisableBackDrawInfo(info);
}

inline void SetAnimOffset(YDrawAnim& anim, const YPoint& offset)
{
    YDrawAnim::QRP_DrawAnim_DrawInfo info;
    anim.GetAnimDrawInfo(info);
    info.offset = offset;
    anim.SetAnimDrawInfo(info);
    anim.GetDisableAnimDrawInfo(info);
    info.offset = offset;
    anim.SetDisableAnimDrawInfo(info);
}

inline void SetFontOffset(YDrawFont& font, const YPoint& offset)
{
    YDrawFont::QRP_DrawFont_DrawInfo info;
    font.GetFontDrawInfo(info);
    info.offset = offset;
    font.SetFontDrawInfo(info);
    font.GetDisableFontDrawInfo(info);
    info.offset = offset;
    font.SetDisableFontDrawInfo(info);
}
