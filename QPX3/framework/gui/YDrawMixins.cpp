/*
 * Turns the widgets' draw-info records into canvas calls. A setter fills the normal or the
 * disabled record. The short Draw and DisableDraw methods each pick one of the two and hand it to
 * the overload that takes a record, which does the painting, so both states share one drawing
 * path. That overload tests the record's kind before it touches the canvas, and a freshly built
 * object has kind 0 in both records. Colour, font and pen are set on the canvas just before they
 * are used, and nothing here puts the earlier ones back. The time argument is passed along but not
 * read.
 */
#include "framework/gui/YDrawMixins.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename Info>
void Zero(Info& info)
{
    // Info is taken by reference, so sizeof gives the size of the whole record, not of a pointer.
    // Clearing bytes suits the records only while they stay plain data; a member with its own
    // constructor, such as a std::string, would be corrupted here.
    std::memset(&info, 0, sizeof info);
}

// Drops whatever the caller had in the fourth member. Opacity travels separately, as the second
// argument of SetColor.
YColor Rgb(const YColor& c) { return YColor{c.red, c.green, c.blue, 0}; }

// The array reference lets only 256-byte buffers compile. A 300-character source is cut to its
// first 255 characters, and a null source gives an empty string.
void CopyText255(char (&dst)[256], const char* src)
{
    std::memset(dst, 0, sizeof dst);
    if (src)
        std::strncpy(dst, src, 255);
    // strncpy writes no terminator when the source has 255 characters or more, so the last byte
    // has to be zero by other means.
    dst[255] = 0;
}

// The setters and their disabled twins fill one of the two records alike.

// Kind 1, a bitmap at an offset; the record's other fields stay.
template <typename Info>
void SetBitmapKind(Info& info, YBitmap* bitmap, const YPoint& offset)
{
    // Stores the pointer, not a copy of the pixels, so the bitmap has to live as long as the
    // record may be drawn.
    info.kind = 1;
    info.bitmap = bitmap;
    info.offset = offset;
}

// Kind 2 (opaque) or 3 (the caller sets the alpha).
void SetColorKind(YDrawBack::QRP_DrawBack_DrawInfo& info, long kind, const YColor& color)
{
    // An alpha from an earlier kind 3 setting is left alone. Kind 2 does not read it, but a later
    // switch back to kind 3 will.
    info.kind = kind;
    info.color = Rgb(color);
}

// The fields both text kinds set; the other kind's font fields stay.
void SetTextKind(YDrawText::QRP_DrawText_DrawInfo& info, long kind, const YColor& color, long flags, long style)
{
    // Colour, flags and style are shared by both text kinds, so setting one kind also changes how
    // the other will look if it is switched on later.
    info.kind = kind;
    info.color = Rgb(color);
    info.flags = flags;
    info.fontStyle = style;
}

YDrawFont::QRP_DrawFont_DrawInfo FontInfo(YBitmap* bitmap, const char* chars, long width, long height, long flags,
                                          const YPoint& offset)
{
    // Starts uninitialised, so every field has to be assigned before the return. A field added to
    // the record needs a line here too.
    YDrawFont::QRP_DrawFont_DrawInfo info;
    info.kind = 1;
    info.bitmap = bitmap;
    CopyText255(info.chars, chars);
    info.width = width;
    info.height = height;
    info.flags = flags;
    info.offset = offset;
    return info;
}

// A strip copied frame by frame; the stretch width stays.
void SetStripKind(YDrawAnim::QRP_DrawAnim_DrawInfo& info, YBitmap* bitmap, long frames, long height,
                  const YPoint& offset)
{
    // Always selects the plain copy, kind 1, even if the record was set to stretch before.
    SetBitmapKind(info, bitmap, offset);
    info.frames = frames;
    info.height = height;
}

// Start of a row of n cells of w x h: flags 1 left, 2 centre, else right;
// 8 top, 16 middle, else bottom.
YPoint CellStart(const YRect& rect, long n, long w, long h, long flags)
{
    // The left flag wins if left and centre are both set. With rect.left 10, rect.right 110 and
    // three cells of width 20, the row is 60 wide: left starts at 10, centre at (10 + 110 - 60) /
    // 2 = 30, right at 50. A row wider than the rectangle is not clipped here: six such cells,
    // centred, start at 0, which is 10 before the left edge.
    YPoint p;
    if (flags & kQRP_AlignLeft)
        p.h = rect.left;
    else if (flags & kQRP_AlignCenter)
        p.h = (rect.left + rect.right - n * w) / 2;
    else
        p.h = rect.right - n * w;
    // There is one row, so h counts once. With top 0, bottom 40 and h 16, middle gives 12 and
    // bottom gives 24.
    if (flags & kQRP_AlignTop)
        p.v = rect.top;
    else if (flags & kQRP_AlignMiddle)
        p.v = (rect.top + rect.bottom - h) / 2;
    else
        p.v = rect.bottom - h;
    return p;
}

} // namespace

// ---- YDrawBack ---------------------------------------------------------------

YDrawBack::YDrawBack()
{
    // Kind 0 in both records: the background stays off until a setter or a switch turns it on.
    Zero(mInfo);
    Zero(mDisable);
}

void YDrawBack::SetBackBitmap(YBitmap* bitmap, const YPoint& offset)
{
    SetBitmapKind(mInfo, bitmap, offset);
}

void YDrawBack::SetDisableBackBitmap(YBitmap* bitmap, const YPoint& offset)
{
    SetBitmapKind(mDisable, bitmap, offset);
}

// The bitmap and its offset survive in the record, so DrawBackBitmap can bring them back
// afterwards.
void YDrawBack::SetBackColor(const YColor& color)
{
    SetColorKind(mInfo, 2, color);
}

void YDrawBack::SetDisableBackColor(const YColor& color)
{
    SetColorKind(mDisable, 2, color);
}

void YDrawBack::SetBackAlphaColor(const YColor& color, uint8_t alpha)
{
    SetColorKind(mInfo, 3, color);
    mInfo.alpha = alpha;
}

void YDrawBack::SetDisableBackAlphaColor(const YColor& color, uint8_t alpha)
{
    SetColorKind(mDisable, 3, color);
    mDisable.alpha = alpha;
}

void YDrawBack::Draw_DrawBack(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    Draw_DrawBack(canvas, time, rect, mInfo);
}

void YDrawBack::DisableDraw_DrawBack(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    Draw_DrawBack(canvas, time, rect, mDisable);
}

// Does the painting for both states. A kind outside 1 to 3 paints nothing and leaves the canvas
// untouched.
void YDrawBack::Draw_DrawBack(YCanvas* canvas, unsigned long, const YRect& rect, const QRP_DrawBack_DrawInfo& info)
{
    switch (info.kind) {
    case 1:
        // DrawBackBitmap can select kind 1 before a bitmap was ever set, so the pointer is tested
        // here and not only in the setter's callers.
        if (info.bitmap)
            canvas->DrawBitmap(info.bitmap, rect, info.offset);
        break;
    case 2:
        // FillRect takes no colour, so SetColor has to come first. The 255 replaces the record's
        // alpha, which may be left over from kind 3.
        canvas->SetColor(info.color, 255);
        canvas->FillRect(rect);
        break;
    case 3:
        canvas->SetColor(info.color, info.alpha);
        canvas->FillRect(rect);
        break;
    default:
        break;
    }
}

// ---- YDrawLine ---------------------------------------------------------------

YDrawLine::YDrawLine()
{
    Zero(mInfo);
    Zero(mDisable);
}

void YDrawLine::SetLineInfo(const YColor& color, long width, long style)
{
    // Replaces the whole record and switches the line on, unlike the background setters, which
    // keep unrelated fields.
    mInfo = QRP_DrawLine_DrawInfo{1, Rgb(color), width, style};
}

void YDrawLine::SetDisableLineInfo(const YColor& color, long width, long style)
{
    mDisable = QRP_DrawLine_DrawInfo{1, Rgb(color), width, style};
}

void YDrawLine::Draw_DrawLine(YCanvas* canvas, unsigned long time, const YPoint& from, const YPoint& to)
{
    Draw_DrawLine(canvas, time, from, to, mInfo);
}

void YDrawLine::DisableDraw_DrawLine(YCanvas* canvas, unsigned long time, const YPoint& from, const YPoint& to)
{
    Draw_DrawLine(canvas, time, from, to, mDisable);
}

void YDrawLine::Draw_DrawLine(YCanvas* canvas, unsigned long, const YPoint& from, const YPoint& to,
                              const QRP_DrawLine_DrawInfo& info)
{
    if (info.kind != 1)
        return;
    // Colour, width and style are canvas state and must be in place before LineTo, which is given
    // only the end point; MoveTo supplies the start.
    canvas->SetColor(info.color, 255);
    canvas->SetPenWidth(info.width);
    canvas->SetPenStyle(info.style);
    canvas->MoveTo(from);
    canvas->LineTo(to);
}

// ---- YDrawText ---------------------------------------------------------------

YDrawText::YDrawText()
{
    Zero(mInfo);
    Zero(mDisable);
}

void YDrawText::SetTextInfo(const YColor& color, long flags, long font, long style)
{
    SetTextKind(mInfo, 1, color, flags, style);
    mInfo.font = font;
}

void YDrawText::SetDisableTextInfo(const YColor& color, long flags, long font, long style)
{
    SetTextKind(mDisable, 1, color, flags, style);
    mDisable.font = font;
}

// Selects the named font. The name is copied into the record, so the caller's string may go away
// after the call.
void YDrawText::SetTextInfo2(const YColor& color, long flags, const char* name, long size, long style)
{
    SetTextKind(mInfo, 2, color, flags, style);
    CopyText255(mInfo.fontName, name);
    mInfo.fontSize = size;
}

void YDrawText::SetDisableTextInfo2(const YColor& color, long flags, const char* name, long size, long style)
{
    SetTextKind(mDisable, 2, color, flags, style);
    CopyText255(mDisable.fontName, name);
    mDisable.fontSize = size;
}

void YDrawText::Draw_DrawText(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text)
{
    Draw_DrawText(canvas, time, rect, text, mInfo);
}

void YDrawText::DisableDraw_DrawText(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text)
{
    Draw_DrawText(canvas, time, rect, text, mDisable);
}

void YDrawText::Draw_DrawText(YCanvas* canvas, unsigned long, const YRect& rect, const char* text,
                              const QRP_DrawText_DrawInfo& info)
{
    if (info.kind == 1) {
        canvas->SetColor(info.color, 255);
        canvas->SetFont(info.font, info.fontStyle);
    } else if (info.kind == 2) {
        canvas->SetColor(info.color, 255);
        // A record passed in whole through SetTextDrawInfo may have no zero in its 256 name bytes.
        // The record is const here, so the name is copied by size, not by string length, and
        // terminated in the copy.
        char name[256];
        std::memcpy(name, info.fontName, sizeof name);
        name[255] = 0;
        canvas->SetFont(name, info.fontSize, info.fontStyle);
    } else {
        // Leaves before DrawText, so text that is off does not appear in whatever colour and font
        // the canvas had last.
        return;
    }
    // Alignment is left to the canvas: the flags and the text pointer go through as given.
    canvas->DrawText(text, rect, info.flags);
}

// ---- YDrawKnob ---------------------------------------------------------------

YDrawKnob::YDrawKnob()
{
    Zero(mInfo);
    Zero(mDisable);
}

void YDrawKnob::SetKnobBitmap(YBitmap* bitmap, const YPoint& offset)
{
    SetBitmapKind(mInfo, bitmap, offset);
}

void YDrawKnob::SetDisableKnobBitmap(YBitmap* bitmap, const YPoint& offset)
{
    SetBitmapKind(mDisable, bitmap, offset);
}

void YDrawKnob::Draw_DrawKnob(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    Draw_DrawKnob(canvas, time, rect, mInfo);
}

void YDrawKnob::DisableDraw_DrawKnob(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    Draw_DrawKnob(canvas, time, rect, mDisable);
}

void YDrawKnob::Draw_DrawKnob(YCanvas* canvas, unsigned long, const YRect& rect, const QRP_DrawKnob_DrawInfo& info)
{
    if (info.kind == 1 && info.bitmap)
        canvas->DrawBitmap(info.bitmap, rect, info.offset);
}

// ---- YDrawFont ---------------------------------------------------------------

YDrawFont::YDrawFont()
{
    Zero(mInfo);
    Zero(mDisable);
}

void YDrawFont::SetFontBitmap(YBitmap* bitmap, const char* chars, long width, long height, long flags,
                              const YPoint& offset)
{
    mInfo = FontInfo(bitmap, chars, width, height, flags, offset);
}

void YDrawFont::SetDisableFontBitmap(YBitmap* bitmap, const char* chars, long width, long height, long flags,
                                     const YPoint& offset)
{
    mDisable = FontInfo(bitmap, chars, width, height, flags, offset);
}

void YDrawFont::Draw_DrawFont(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text)
{
    Draw_DrawFont(canvas, time, rect, text, mInfo);
}

void YDrawFont::DisableDraw_DrawFont(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text)
{
    Draw_DrawFont(canvas, time, rect, text, mDisable);
}

void YDrawFont::Draw_DrawFont(YCanvas* canvas, unsigned long, const YRect& rect, const char* text,
                              const QRP_DrawFont_DrawInfo& info)
{
    // An empty text passes this test, but its length of 0 means the loop below never runs.
    if (info.kind != 1 || !info.bitmap || !text)
        return;
    const long n = static_cast<long>(std::strlen(text));
    const long w = info.width, h = info.height;
    YPoint at = CellStart(rect, n, w, h, info.flags);
    // The bounded length covers a list that fills all 256 bytes without a terminator, which
    // SetFontDrawInfo can bring in.
    const size_t listLength = strnlen(info.chars, sizeof info.chars);
    for (long k = 0; k < n; ++k) {
        // The position in the list is the glyph's row. With the list "0123456789" and height 16,
        // '7' is found at 7 and its glyph lies 7 * 16 = 112 below the offset. A character that is
        // not listed, or an empty list, falls back to row 0; for a character listed twice the
        // first place counts.
        const void* found = std::memchr(info.chars, text[k], listLength);
        const long i = found ? static_cast<const char*>(found) - info.chars : 0;
        canvas->DrawBitmap(info.bitmap, YRect{at.h, at.v, at.h + w, at.v + h},
                           YPoint{info.offset.h, info.offset.v + i * h});
        at.h += w;
    }
}

// ---- YDrawAsciiFont ----------------------------------------------------------

YDrawAsciiFont::YDrawAsciiFont()
{
    Zero(mInfo);
    Zero(mDisable);
}

void YDrawAsciiFont::SetAsciiFontBitmap(YBitmap* bitmap, long width, long height, long flags,
                                        const YPoint& offset)
{
    mInfo = QRP_DrawAsciiFont_DrawInfo{1, bitmap, width, height, flags, offset};
}

void YDrawAsciiFont::SetDisableAsciiFontBitmap(YBitmap* bitmap, long width, long height, long flags,
                                               const YPoint& offset)
{
    mDisable = QRP_DrawAsciiFont_DrawInfo{1, bitmap, width, height, flags, offset};
}

void YDrawAsciiFont::Draw_DrawAsciiFont(YCanvas* canvas, unsigned long time, const YRect& rect, const char* text)
{
    Draw_DrawAsciiFont(canvas, time, rect, text, mInfo);
}

void YDrawAsciiFont::DisableDraw_DrawAsciiFont(YCanvas* canvas, unsigned long time, const YRect& rect,
                                               const char* text)
{
    Draw_DrawAsciiFont(canvas, time, rect, text, mDisable);
}

void YDrawAsciiFont::Draw_DrawAsciiFont(YCanvas* canvas, unsigned long, const YRect& rect, const char* text,
                                        const QRP_DrawAsciiFont_DrawInfo& info)
{
    if (info.kind != 1 || !info.bitmap || !text)
        return;
    const long n = static_cast<long>(std::strlen(text));
    const long w = info.width, h = info.height;
    YPoint at = CellStart(rect, n, w, h, info.flags);
    for (long k = 0; k < n; ++k) {
        // A code above 127 is a grid position, not a negative number.
        const long c = static_cast<unsigned char>(text[k]);
        // The grid runs down each column first. 'A' is 65, so column 4 and row 1; with cells of 8
        // x 12 the source moves 32 right and 12 down from the offset.
        canvas->DrawBitmap(info.bitmap, YRect{at.h, at.v, at.h + w, at.v + h},
                           YPoint{info.offset.h + (c / 16) * w, info.offset.v + (c % 16) * h});
        at.h += w;
    }
}

// ---- YDrawAnim ---------------------------------------------------------------

YDrawAnim::YDrawAnim()
{
    Zero(mInfo);
    Zero(mDisable);
}

void YDrawAnim::SetAnimBitmap(YBitmap* bitmap, long frames, long height, const YPoint& offset)
{
    // Keeps the record's stretch width, which kind 1 does not read.
    SetStripKind(mInfo, bitmap, frames, height, offset);
}

void YDrawAnim::SetDisableAnimBitmap(YBitmap* bitmap, long frames, long height, const YPoint& offset)
{
    SetStripKind(mDisable, bitmap, frames, height, offset);
}

void YDrawAnim::SetAnimStretchBitmap(YBitmap* bitmap, long frames, long width, long height, const YPoint& offset)
{
    mInfo = QRP_DrawAnim_DrawInfo{2, bitmap, frames, width, height, offset};
}

void YDrawAnim::SetDisableAnimStretchBitmap(YBitmap* bitmap, long frames, long width, long height,
                                            const YPoint& offset)
{
    mDisable = QRP_DrawAnim_DrawInfo{2, bitmap, frames, width, height, offset};
}

void YDrawAnim::Draw_DrawAnim(YCanvas* canvas, unsigned long time, const YRect& rect, long frame)
{
    Draw_DrawAnim(canvas, time, rect, frame, mInfo);
}

void YDrawAnim::DisableDraw_DrawAnim(YCanvas* canvas, unsigned long time, const YRect& rect, long frame)
{
    Draw_DrawAnim(canvas, time, rect, frame, mDisable);
}

void YDrawAnim::Draw_DrawAnim(YCanvas* canvas, unsigned long, const YRect& rect, long frame,
                              const QRP_DrawAnim_DrawInfo& info)
{
    // A strip without frames has nothing to show.
    if ((info.kind != 1 && info.kind != 2) || !info.bitmap || info.frames < 1)
        return;
    // Clamps to the strip: with 5 frames, frame -1 shows 0 and frame 9 shows 4. The test above
    // keeps frames - 1 from going below 0.
    const long k = std::min(info.frames - 1, std::max(0L, frame));
    const long h = info.height != 0 ? info.height : rect.bottom - rect.top;
    if (info.kind == 1) {
        // The size drawn comes from rect; h serves only as the step from one frame to the next.
        canvas->DrawBitmap(info.bitmap, rect, YPoint{info.offset.h, info.offset.v + k * h});
        return;
    }
    const long w = info.width != 0 ? info.width : rect.right - rect.left;
    // The stretch needs a full source rectangle. Frame 3 with w 32, h 40 and offset (0, 0) gives
    // left 0, top 120, right 32, bottom 160.
    const YRect source = {info.offset.h, info.offset.v + k * h, info.offset.h + w, info.offset.v + k * h + h};
    canvas->DrawBitmapStretchCopy(info.bitmap, rect, source);
}

void YDrawAnim::Draw_GrayScaleAnim(YCanvas*, unsigned long, const YRect&, long, QRP_DrawAnim_DrawInfo&) {}

// ---- YDrawPile ---------------------------------------------------------------

YDrawPile::YDrawPile()
{
    Zero(mInfo);
    Zero(mDisable);
}

void YDrawPile::SetPileBitmap(YBitmap* base, const YPoint& baseOffset, YBitmap* fill, const YPoint& fillOffset)
{
    mInfo = QRP_DrawPile_DrawInfo{1, base, baseOffset, fill, fillOffset};
}

void YDrawPile::SetDisablePileBitmap(YBitmap* base, const YPoint& baseOffset, YBitmap* fill,
                                     const YPoint& fillOffset)
{
    mDisable = QRP_DrawPile_DrawInfo{1, base, baseOffset, fill, fillOffset};
}

void YDrawPile::Draw_DrawPile(YCanvas* canvas, unsigned long time, const YRect& rect, long flags, long amount)
{
    Draw_DrawPile(canvas, time, rect, flags, amount, mInfo);
}

void YDrawPile::DisableDraw_DrawPile(YCanvas* canvas, unsigned long time, const YRect& rect, long flags,
                                     long amount)
{
    Draw_DrawPile(canvas, time, rect, flags, amount, mDisable);
}

void YDrawPile::Draw_DrawPile(YCanvas* canvas, unsigned long, const YRect& rect, long flags, long amount,
                              const QRP_DrawPile_DrawInfo& info)
{
    // Both pictures are required; with one missing, not even the other is drawn.
    if (info.kind != 1 || !info.base || !info.fill)
        return;
    const bool horizontal = (flags & kHorizontal) != 0;
    const long length = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    // Keeps the split inside the bar: for a length of 100, an amount of 130 becomes 100 and -5
    // becomes 0.
    const long a = std::min(length, std::max(0L, amount));
    YRect base = rect, fill = rect;
    YPoint baseOffset = info.baseOffset, fillOffset = info.fillOffset;
    // The fill takes the first a pixels and the base the rest. With left 10, right 110 and a = 30,
    // the fill covers 10 to 40 and the base 40 to 110. The base's offset moves by the same 30, so
    // its picture stays still while the border moves.
    if (!(flags & kFromEnd)) {
        if (horizontal) {
            base.left = rect.left + a;
            baseOffset.h += a;
            fill.right = rect.left + a;
        } else {
            base.top = rect.top + a;
            baseOffset.v += a;
            fill.bottom = rect.top + a;
        }
    } else {
        // Mirrored: with the same numbers the base covers 10 to 80 and the fill 80 to 110. Now the
        // fill begins inside the bar, so its offset moves by 100 - 30 = 70 and the base's stays.
        if (horizontal) {
            base.right = rect.right - a;
            fill.left = rect.right - a;
            fillOffset.h += length - a;
        } else {
            base.bottom = rect.bottom - a;
            fill.top = rect.bottom - a;
            fillOffset.v += length - a;
        }
    }
    // The two rectangles meet without overlapping, so the order does not matter. At a = 0 or a =
    // length one of them has no extent and is still passed on.
    canvas->DrawBitmap(info.base, base, baseOffset);
    canvas->DrawBitmap(info.fill, fill, fillOffset);
}
