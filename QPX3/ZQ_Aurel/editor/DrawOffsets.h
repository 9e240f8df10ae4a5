// Moves the source offset of a draw mix-in, normal and disabled look alike:
// the reverb's widgets pick their build's row or column of a bitmap this way.
#pragma once

#include "framework/gui/YDrawMixins.h"

// The height of one type variant of a frame strip: all its frames.
inline long StripHeight(const YDrawAnim& anim)
{
    YDrawAnim::QRP_DrawAnim_DrawInfo info;
    anim.GetAnimDrawInfo(info);
    return info.frames * info.height;
}

// One look's offset, through the mix-in's getter and setter of that look.
template <typename Mixin, typename Info>
inline void MoveDrawOffset(Mixin& mixin, void (Mixin::*get)(Info&) const, void (Mixin::*set)(const Info&),
                           const YPoint& offset)
{
    Info info;
    (mixin.*get)(info);
    info.offset = offset;
    (mixin.*set)(info);
}

inline void SetBackOffset(YDrawBack& back, const YPoint& offset)
{
    MoveDrawOffset(back, &YDrawBack::GetBackDrawInfo, &YDrawBack::SetBackDrawInfo, offset);
    MoveDrawOffset(back, &YDrawBack::GetDisableBackDrawInfo, &YDrawBack::SetDisableBackDrawInfo, offset);
}

inline void SetAnimOffset(YDrawAnim& anim, const YPoint& offset)
{
    MoveDrawOffset(anim, &YDrawAnim::GetAnimDrawInfo, &YDrawAnim::SetAnimDrawInfo, offset);
    MoveDrawOffset(anim, &YDrawAnim::GetDisableAnimDrawInfo, &YDrawAnim::SetDisableAnimDrawInfo, offset);
}

inline void SetFontOffset(YDrawFont& font, const YPoint& offset)
{
    MoveDrawOffset(font, &YDrawFont::GetFontDrawInfo, &YDrawFont::SetFontDrawInfo, offset);
    MoveDrawOffset(font, &YDrawFont::GetDisableFontDrawInfo, &YDrawFont::SetDisableFontDrawInfo, offset);
}
