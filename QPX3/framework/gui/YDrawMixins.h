// The looks of the widget set: small classes a control inherits next to
// YControl. Each holds a normal and a disabled draw-info record; a record's
// kind 0 draws nothing. Bitmaps belong to the editor, not to the mix-in.
#pragma once

#include "framework/gui/YCanvas.h"

#include <cstddef>
#include <cstdint>

// A control's background: a bitmap, a solid colour or a colour with alpha. The method names carry
// the word Back, as the other mix-ins carry their own, so a control can inherit several of them
// without ambiguous calls.
class YDrawBack {
public:
    // Plain data that is copied whole by the record setters and getters. A copy shares the bitmap
    // pointer.
    struct QRP_DrawBack_DrawInfo {
        long kind;  // 0 off, 1 bitmap, 2 colour, 3 colour with alpha
        YBitmap* bitmap;
        YPoint offset;
        YColor color;
        // Read for kind 3 only.
        uint8_t alpha;
    };

    YDrawBack();
    // Virtual, so a control may be deleted through a pointer to this mix-in.
    virtual ~YDrawBack() = default;

    virtual void SetBackBitmap(YBitmap* bitmap, const YPoint& offset);
    virtual void SetDisableBackBitmap(YBitmap* bitmap, const YPoint& offset);
    virtual void SetBackColor(const YColor& color);
    virtual void SetDisableBackColor(const YColor& color);
    virtual void SetBackAlphaColor(const YColor& color, uint8_t alpha);
    virtual void SetDisableBackAlphaColor(const YColor& color, uint8_t alpha);
    // Takes the record as it is, kind included, so this can also switch the background off. The
    // colour does not pass through the clean-up the colour setters do.
    virtual void SetBackDrawInfo(const QRP_DrawBack_DrawInfo& info) { mInfo = info; }
    virtual void SetDisableBackDrawInfo(const QRP_DrawBack_DrawInfo& info) { mDisable = info; }
    // Hands out a copy. To change one field, get the record, edit it and set it back.
    virtual void GetBackDrawInfo(QRP_DrawBack_DrawInfo& info) const { info = mInfo; }
    virtual void GetDisableBackDrawInfo(QRP_DrawBack_DrawInfo& info) const { info = mDisable; }
    // The switches change the kind and nothing else. Bitmap, offset, colour and alpha stay, so a
    // background turned off comes back as it was with the switch for its kind.
    virtual void DrawBackOff() { mInfo.kind = 0; }
    virtual void DrawBackBitmap() { mInfo.kind = 1; }
    // Before any colour was set this fills with the zeroed colour of the constructor, since the
    // solid fill has no test like the one for a null bitmap.
    virtual void DrawBackColor() { mInfo.kind = 2; }
    virtual void DrawBackAlphaColor() { mInfo.kind = 3; }
    // The disabled record has its own kind: switching the normal look off leaves the disabled look
    // on, and the other way round.
    virtual void DisableDrawBackOff() { mDisable.kind = 0; }
    virtual void DisableDrawBackBitmap() { mDisable.kind = 1; }
    virtual void DisableDrawBackColor() { mDisable.kind = 2; }
    virtual void DisableDrawBackAlphaColor() { mDisable.kind = 3; }
    virtual void Draw_DrawBack(YCanvas* canvas, unsigned long time, const YRect& rect);
    virtual void DisableDraw_DrawBack(YCanvas* canvas, unsigned long time, const YRect& rect);
    // Not virtual, and public so that a caller can draw with an edited copy of a record without
    // storing it. An override of a shorter overload in a derived class hides this one by name,
    // unless a using declaration brings it back.
    void Draw_DrawBack(YCanvas* canvas, unsigned long time, const YRect& rect, const QRP_DrawBack_DrawInfo& info);

private:
    // Private, so a control reaches its records only through the methods above, even from its own
    // overrides.
    QRP_DrawBack_DrawInfo mInfo;
    QRP_DrawBack_DrawInfo mDisable;
};

// A straight line between two points the caller passes at each draw; the record holds only its
// appearance.
class YDrawLine {
public:
    struct QRP_DrawLine_DrawInfo {
        long kind;  // 0 off, 1 on
        YColor color;
        // Handed to the canvas unchanged, like the style; neither is checked or clamped.
        long width;
        long style;
    };

    YDrawLine();
    virtual ~YDrawLine() = default;

    virtual void SetLineInfo(const YColor& color, long width, long style);
    virtual void SetDisableLineInfo(const YColor& color, long width, long style);
    // Stores the fields unchanged, whereas SetLineInfo always sets kind 1 and clears the colour's
    // fourth member.
    virtual void SetLineDrawInfo(const QRP_DrawLine_DrawInfo& info) { mInfo = info; }
    virtual void SetDisableLineDrawInfo(const QRP_DrawLine_DrawInfo& info) { mDisable = info; }
    virtual void GetLineDrawInfo(QRP_DrawLine_DrawInfo& info) const { info = mInfo; }
    virtual void GetDisableLineDrawInfo(QRP_DrawLine_DrawInfo& info) const { info = mDisable; }
    virtual void DrawLineOff() { mInfo.kind = 0; }
    // Reuses the last colour, width and style. If none was set, they are the zeros from the
    // constructor.
    virtual void DrawLineOn() { mInfo.kind = 1; }
    virtual void DisableDrawLineOff() { mDisable.kind = 0; }
    virtual void DisableDrawLineOn() { mDisable.kind = 1; }
    virtual void Draw_DrawLine(YCanvas* canvas, unsigned long time, const YPoint& from, const YPoint& to);
    virtual void DisableDraw_DrawLine(YCanvas* canvas, unsigned long time, const YPoint& from, const YPoint& to);
    void Draw_DrawLine(YCanvas* canvas, unsigned long time, const YPoint& from, const YPoint& to,
                       const QRP_DrawLine_DrawInfo& info);

private:
    QRP_DrawLine_DrawInfo mInfo;
    QRP_DrawLine_DrawInfo mDisable;
};

// Text drawn by the canvas in one of two ways: a font chosen by selector or a font chosen by name
// and size. The record has room for both choices at once, and the kind says which one counts.
class YDrawText {
public:
    struct QRP_DrawText_DrawInfo {
        long kind;  // 0 off, 1 standard font, 2 named font
        YColor color;
        // Passed to the canvas's DrawText as they stand, for both kinds.
        long flags;
        long font;  // selector, kind 1
        // An array inside the record, not a pointer, so a copied record carries its own name and
        // no one has to free it.
        char fontName[256];  // kind 2
        long fontSize;  // kind 2
        // Used with both kinds, unlike the selector and the size.
        long fontStyle;
    };

    YDrawText();
    virtual ~YDrawText() = default;

    virtual void SetTextInfo(const YColor& color, long flags, long font, long style);
    virtual void SetDisableTextInfo(const YColor& color, long flags, long font, long style);
    // A null name is stored as an empty one, and a name over 255 characters is cut.
    virtual void SetTextInfo2(const YColor& color, long flags, const char* name, long size, long style);
    virtual void SetDisableTextInfo2(const YColor& color, long flags, const char* name, long size, long style);
    // The name array may arrive without a terminator; the drawing code bounds it itself.
    virtual void SetTextDrawInfo(const QRP_DrawText_DrawInfo& info) { mInfo = info; }
    virtual void SetDisableTextDrawInfo(const QRP_DrawText_DrawInfo& info) { mDisable = info; }
    virtual void GetTextDrawInfo(QRP_DrawText_DrawInfo& info) const { info = mInfo; }
    virtual void GetDisableTextDrawInfo(QRP_DrawText_DrawInfo& info) const { info = mDisable; }
    virtual void DrawTextOff() { mInfo.kind = 0; }
    // Together with DrawTextOn2 this switches between the two fonts without setting them again.
    // After SetTextInfo and then SetTextInfo2, this returns to the first call's selector but keeps
    // the second call's colour, flags and style.
    virtual void DrawTextOn() { mInfo.kind = 1; }
    virtual void DrawTextOn2() { mInfo.kind = 2; }
    virtual void DisableDrawTextOff() { mDisable.kind = 0; }
    virtual void DisableDrawTextOn() { mDisable.kind = 1; }
    virtual void DisableDrawTextOn2() { mDisable.kind = 2; }
    virtual void Draw_DrawText(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text);
    virtual void DisableDraw_DrawText(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text);
    void Draw_DrawText(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text,
                       const QRP_DrawText_DrawInfo& info);

private:
    QRP_DrawText_DrawInfo mInfo;
    QRP_DrawText_DrawInfo mDisable;
};

// The movable part of a control, drawn as a bitmap. No position is kept here: the caller passes
// the knob's current rectangle at each draw.
class YDrawKnob {
public:
    struct QRP_DrawKnob_DrawInfo {
        long kind;  // 0 off, 1 on
        YBitmap* bitmap;
        // Given to DrawBitmap along with the rectangle; it does not move the rectangle itself.
        YPoint offset;
    };

    YDrawKnob();
    virtual ~YDrawKnob() = default;

    virtual void SetKnobBitmap(YBitmap* bitmap, const YPoint& offset);
    virtual void SetDisableKnobBitmap(YBitmap* bitmap, const YPoint& offset);
    virtual void SetKnobDrawInfo(const QRP_DrawKnob_DrawInfo& info) { mInfo = info; }
    virtual void SetDisableKnobDrawInfo(const QRP_DrawKnob_DrawInfo& info) { mDisable = info; }
    virtual void GetKnobDrawInfo(QRP_DrawKnob_DrawInfo& info) const { info = mInfo; }
    virtual void GetDisableKnobDrawInfo(QRP_DrawKnob_DrawInfo& info) const { info = mDisable; }
    virtual void DrawKnobOff() { mInfo.kind = 0; }
    // Shows nothing while the bitmap is null, so it is harmless before SetKnobBitmap.
    virtual void DrawKnobOn() { mInfo.kind = 1; }
    virtual void DisableDrawKnobOff() { mDisable.kind = 0; }
    virtual void DisableDrawKnobOn() { mDisable.kind = 1; }
    virtual void Draw_DrawKnob(YCanvas* canvas, unsigned long time, const YRect& rect);
    virtual void DisableDraw_DrawKnob(YCanvas* canvas, unsigned long time, const YRect& rect);
    void Draw_DrawKnob(YCanvas* canvas, unsigned long time, const YRect& rect, const QRP_DrawKnob_DrawInfo& info);

private:
    QRP_DrawKnob_DrawInfo mInfo;
    QRP_DrawKnob_DrawInfo mDisable;
};

// Text made of bitmap glyphs, for a picture that holds just the characters it needs. Each
// character is looked up in a list to find its glyph, and a character outside the list shows the
// first glyph.
class YDrawFont {
public:
    struct QRP_DrawFont_DrawInfo {
        long kind;  // 0 off, 1 on
        YBitmap* bitmap;
        // The order must match the picture from top to bottom, as a character's index here times
        // the height gives its glyph's place. The setter stores at most 255 characters.
        char chars[256];  // the glyphs in the bitmap's column, in order
        // Both the width of a cell and the step to the next one, so the glyphs are evenly spaced.
        long width;
        long height;
        // Alignment of the whole row in the rectangle. With no flag set the row sits at the bottom
        // right.
        long flags;
        YPoint offset;
    };

    YDrawFont();
    virtual ~YDrawFont() = default;

    // Replaces the whole record. The list is copied, the bitmap is only pointed to, and a null
    // list counts as empty, which makes each character show the first glyph.
    virtual void SetFontBitmap(YBitmap* bitmap, const char* chars, long width, long height, long flags,
                               const YPoint& offset);
    virtual void SetDisableFontBitmap(YBitmap* bitmap, const char* chars, long width, long height, long flags,
                                      const YPoint& offset);
    virtual void SetFontDrawInfo(const QRP_DrawFont_DrawInfo& info) { mInfo = info; }
    virtual void SetDisableFontDrawInfo(const QRP_DrawFont_DrawInfo& info) { mDisable = info; }
    virtual void GetFontDrawInfo(QRP_DrawFont_DrawInfo& info) const { info = mInfo; }
    virtual void GetDisableFontDrawInfo(QRP_DrawFont_DrawInfo& info) const { info = mDisable; }
    virtual void DrawFontOff() { mInfo.kind = 0; }
    virtual void DrawFontOn() { mInfo.kind = 1; }
    virtual void DisableDrawFontOff() { mDisable.kind = 0; }
    virtual void DisableDrawFontOn() { mDisable.kind = 1; }
    virtual void Draw_DrawFont(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text);
    virtual void DisableDraw_DrawFont(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text);
    void Draw_DrawFont(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text,
                       const QRP_DrawFont_DrawInfo& info);

private:
    QRP_DrawFont_DrawInfo mInfo;
    QRP_DrawFont_DrawInfo mDisable;
};

// Text made of bitmap glyphs placed by character code, so no list is needed. The picture has to
// provide a cell for each code a text may contain, up to 255.
class YDrawAsciiFont {
public:
    struct QRP_DrawAsciiFont_DrawInfo {
        long kind;  // 0 off, 1 on
        YBitmap* bitmap;  // a 16 x 16 grid: column = code / 16, row = code % 16
        // The cell width serves three times: the size drawn, the step along the text and the step
        // between grid columns. With 8 x 12 cells the full grid is 128 x 192.
        long width;
        long height;
        long flags;
        YPoint offset;
    };

    YDrawAsciiFont();
    virtual ~YDrawAsciiFont() = default;

    virtual void SetAsciiFontBitmap(YBitmap* bitmap, long width, long height, long flags, const YPoint& offset);
    virtual void SetDisableAsciiFontBitmap(YBitmap* bitmap, long width, long height, long flags,
                                           const YPoint& offset);
    virtual void SetAsciiFontDrawInfo(const QRP_DrawAsciiFont_DrawInfo& info) { mInfo = info; }
    virtual void SetDisableAsciiFontDrawInfo(const QRP_DrawAsciiFont_DrawInfo& info) { mDisable = info; }
    virtual void GetAsciiFontDrawInfo(QRP_DrawAsciiFont_DrawInfo& info) const { info = mInfo; }
    virtual void GetDisableAsciiFontDrawInfo(QRP_DrawAsciiFont_DrawInfo& info) const { info = mDisable; }
    virtual void DrawAsciiFontOff() { mInfo.kind = 0; }
    virtual void DrawAsciiFontOn() { mInfo.kind = 1; }
    virtual void DisableDrawAsciiFontOff() { mDisable.kind = 0; }
    virtual void DisableDrawAsciiFontOn() { mDisable.kind = 1; }
    // Characters are taken byte by byte, so a multi-byte character takes up one cell for each of
    // its bytes.
    virtual void Draw_DrawAsciiFont(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text);
    virtual void DisableDraw_DrawAsciiFont(YCanvas* canvas, unsigned long time, const YRect& rect,
                                           const char* text);
    void Draw_DrawAsciiFont(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text,
                            const QRP_DrawAsciiFont_DrawInfo& info);

private:
    QRP_DrawAsciiFont_DrawInfo mInfo;
    QRP_DrawAsciiFont_DrawInfo mDisable;
};

// One frame out of a vertical strip, copied or stretched. It keeps no clock and no current frame;
// the caller picks the frame at each draw.
class YDrawAnim {
public:
    struct QRP_DrawAnim_DrawInfo {
        long kind;  // 0 off, 1 frame copy, 2 frame stretch
        YBitmap* bitmap;  // frames one under the other
        // Limits the frame index when drawing. Below 1 the strip is not drawn at all.
        long frames;
        long width;   // kind 2; 0: the rectangle's width
        // Also the distance from one frame to the next. With 0, a rectangle 40 high puts frame 2
        // at 80 below the offset, so the frames must then be as tall as the rectangle.
        long height;  // 0: the rectangle's height
        YPoint offset;
    };

    YDrawAnim();
    virtual ~YDrawAnim() = default;

    virtual void SetAnimBitmap(YBitmap* bitmap, long frames, long height, const YPoint& offset);
    virtual void SetDisableAnimBitmap(YBitmap* bitmap, long frames, long height, const YPoint& offset);
    virtual void SetAnimStretchBitmap(YBitmap* bitmap, long frames, long width, long height, const YPoint& offset);
    virtual void SetDisableAnimStretchBitmap(YBitmap* bitmap, long frames, long width, long height,
                                             const YPoint& offset);
    virtual void SetAnimDrawInfo(const QRP_DrawAnim_DrawInfo& info) { mInfo = info; }
    virtual void SetDisableAnimDrawInfo(const QRP_DrawAnim_DrawInfo& info) { mDisable = info; }
    virtual void GetAnimDrawInfo(QRP_DrawAnim_DrawInfo& info) const { info = mInfo; }
    virtual void GetDisableAnimDrawInfo(QRP_DrawAnim_DrawInfo& info) const { info = mDisable; }
    virtual void DrawAnimOff() { mInfo.kind = 0; }
    virtual void DrawAnimOn() { mInfo.kind = 1; }
    // After SetAnimBitmap the width is still the one from an earlier stretch setting, or 0 if
    // there was none, and then the rectangle's width is used.
    virtual void DrawAnimStretch() { mInfo.kind = 2; }
    virtual void DisableDrawAnimOff() { mDisable.kind = 0; }
    virtual void DisableDrawAnimOn() { mDisable.kind = 1; }
    virtual void DisableDrawAnimStretch() { mDisable.kind = 2; }
    // A frame outside the strip is not an error: it shows the nearest end.
    virtual void Draw_DrawAnim(YCanvas* canvas, unsigned long time, const YRect& rect, long frame);
    virtual void DisableDraw_DrawAnim(YCanvas* canvas, unsigned long time, const YRect& rect, long frame);
    void Draw_DrawAnim(YCanvas* canvas, unsigned long time, const YRect& rect, long frame,
                       const QRP_DrawAnim_DrawInfo& info);
    // Draws nothing.
    void Draw_GrayScaleAnim(YCanvas* canvas, unsigned long time, const YRect& rect, long frame,
                            QRP_DrawAnim_DrawInfo& info);

private:
    QRP_DrawAnim_DrawInfo mInfo;
    QRP_DrawAnim_DrawInfo mDisable;
};

// A bar split between two pictures, such as a level display: the fill shows for the given amount
// and the base for the remainder.
class YDrawPile {
public:
    struct QRP_DrawPile_DrawInfo {
        long kind;  // 0 off, 1 on
        YBitmap* base;
        // Where the base picture starts for the whole bar, not for the visible part. The drawing
        // code adds the hidden length itself, so both pictures should be made for the full
        // rectangle.
        YPoint baseOffset;
        YBitmap* fill;
        YPoint fillOffset;
    };

    // Bar flags.
    enum : long {
        kHorizontal = 1,  // else vertical
        // The right end if horizontal, the bottom if vertical. Combine it with kHorizontal by or:
        // 9 is a horizontal bar filled from the right.
        kFromEnd = 8,     // the fill covers the last pixels
    };

    YDrawPile();
    virtual ~YDrawPile() = default;

    virtual void SetPileBitmap(YBitmap* base, const YPoint& baseOffset, YBitmap* fill, const YPoint& fillOffset);
    virtual void SetDisablePileBitmap(YBitmap* base, const YPoint& baseOffset, YBitmap* fill,
                                      const YPoint& fillOffset);
    virtual void SetPileDrawInfo(const QRP_DrawPile_DrawInfo& info) { mInfo = info; }
    virtual void SetDisablePileDrawInfo(const QRP_DrawPile_DrawInfo& info) { mDisable = info; }
    virtual void GetPileDrawInfo(QRP_DrawPile_DrawInfo& info) const { info = mInfo; }
    virtual void GetDisablePileDrawInfo(QRP_DrawPile_DrawInfo& info) const { info = mDisable; }
    virtual void DrawPileOff() { mInfo.kind = 0; }
    virtual void DrawPileOn() { mInfo.kind = 1; }
    virtual void DisableDrawPileOff() { mDisable.kind = 0; }
    virtual void DisableDrawPileOn() { mDisable.kind = 1; }
    // The amount is in pixels along the bar, not a control value, so the caller scales first: half
    // of a 120-pixel bar is 60. It is clamped to the bar's length.
    virtual void Draw_DrawPile(YCanvas* canvas, unsigned long time, const YRect& rect, long flags, long amount);
    virtual void DisableDraw_DrawPile(YCanvas* canvas, unsigned long time, const YRect& rect, long flags,
                                      long amount);
    void Draw_DrawPile(YCanvas* canvas, unsigned long time, const YRect& rect, long flags, long amount,
                       const QRP_DrawPile_DrawInfo& info);

private:
    QRP_DrawPile_DrawInfo mInfo;
    QRP_DrawPile_DrawInfo mDisable;
};

// ---- the looks the controls share --------------------------------------------
// Control is a pane with the mix-ins used. Each draws over the control's
// canvas-enable rectangle (superview coordinates) with the normal or the
// disabled draw info, so that a control's Draw and DisableDraw differ only in
// the flag.

// The background; answers the rectangle drawn over.
template <class Control>
YRect QRP_DrawBackLook(Control& control, YCanvas* canvas, unsigned long time, bool disabled)
{
    YRect r;
    // Fills r, which holds nothing useful before this call.
    control.GetCanvasEnableRect_SuperViewOrigin(r);
    if (disabled)
        control.DisableDraw_DrawBack(canvas, time, r);
    else
        control.Draw_DrawBack(canvas, time, r);
    // Returned so that the next layer can be drawn in the same rectangle without asking the
    // control again.
    return r;
}

// The background, then one frame of the strip.
template <class Control>
void QRP_DrawBackAndFrame(Control& control, YCanvas* canvas, unsigned long time, long frame, bool disabled)
{
    // The background has to come first, or it would cover the frame. Both layers use the same
    // disabled flag, so the two looks do not mix.
    const YRect r = QRP_DrawBackLook(control, canvas, time, disabled);
    if (disabled)
        control.DisableDraw_DrawAnim(canvas, time, r, frame);
    else
        control.Draw_DrawAnim(canvas, time, r, frame);
}

// The strip's normal or disabled draw info.
inline YDrawAnim::QRP_DrawAnim_DrawInfo QRP_AnimDrawInfo(const YDrawAnim& anim, bool disabled)
{
    // A copy the caller may edit, for instance to change the offset, without altering the mix-in.
    // One of the two getters fills it completely.
    YDrawAnim::QRP_DrawAnim_DrawInfo info;
    if (disabled)
        anim.GetDisableAnimDrawInfo(info);
    else
        anim.GetAnimDrawInfo(info);
    return info;
}

// Row type of a table of frame lists (one row per animation type), or null
// for a type the table does not have.
template <size_t Rows, size_t Columns>
const long* QRP_AnimIndexRow(const long (&table)[Rows][Columns], long type)
{
    // The test for negative values comes first, and Rows is cast to long so that the comparison
    // stays signed. With 3 rows, types 0 to 2 give a row while -1 and 3 give null, which the
    // caller must check before reading. The row's length is not passed back.
    return type >= 0 && type < long(Rows) ? table[type] : nullptr;
}

// Stores a frame list, one frame per logical state.
template <size_t N>
void QRP_SetAnimIndexList(long (&list)[N], const long (&frames)[N])
{
    // Both arrays must have the same N, or the call does not compile. For the same reason a row
    // pointer from QRP_AnimIndexRow cannot be passed here, as it no longer carries its length.
    for (size_t i = 0; i < N; ++i)
        list[i] = frames[i];
}
