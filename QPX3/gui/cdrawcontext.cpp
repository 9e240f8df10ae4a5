/*
 * Draws lines, shapes and text through cairo, onto a borrowed context or into a memory buffer the
 * offscreen variant owns. A drawing method asks beginCGContext for a context with clip,
 * antialiasing and line width applied, adds its path, and hands it back through releaseCGContext,
 * which undoes those settings. Coordinates from callers are shifted by offset on the way in, while
 * the pen position and clip are stored already shifted. The offscreen variant can copy its pixels
 * back into a bitmap at each release or be painted onto another context with copyFrom.
 */
#include "gui/cdrawcontext.h"

#include "gui/cbitmap.h"
#include "gui/cfont.h"
#include "gui/cframe.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace QPXGUI {

namespace {

const double kPi = 3.14159265358979323846;

CRect defaultClip(CFrame* frame)
{
    // Without a frame there is no size to go by, so a fixed 1000 by 1000 area stands in.
    return frame ? frame->getViewSize() : CRect(0, 0, 1000, 1000);
}

// Checks that lead bytes are followed by the right number of continuation bytes. A sequence cut
// off by the end of the string fails on the terminating zero, so the scan does not run past it: E2
// 82 00 is refused at the third byte. The text methods need this because cairo puts a context into
// a lasting error state on invalid UTF-8.
bool validUtf8(const char* s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        int n = 0;
        if (*p < 0x80)
            n = 0;
        else if ((*p & 0xE0) == 0xC0)
            n = 1;
        else if ((*p & 0xF0) == 0xE0)
            n = 2;
        else if ((*p & 0xF8) == 0xF0)
            n = 3;
        else
            return false;
        ++p;
        for (int i = 0; i < n; ++i, ++p)
            if ((*p & 0xC0) != 0x80)
                return false;
    }
    return true;
}

// A normalised rectangle of the given size at the origin.
CRect normalisedSize(CCoord w, CCoord h)
{
    // Keeps left <= right and top <= bottom for negative sizes: width -10 gives left -10 and right
    // 0.
    CRect r(0, 0, w, h);
    if (w <= 0) {
        r.left = w;
        r.right = 0;
    }
    if (h <= 0) {
        r.top = h;
        r.bottom = 0;
    }
    return r;
}

} // namespace

CDrawContext::CDrawContext(CFrame* f, cairo_t* sys, void* win)
    : systemContext(sys), window(win), frame(f), clipRect(defaultClip(f))
{
    // The context is borrowed, so its state is saved twice here and restored twice in the
    // destructor. Offscreen contexts pass null, skip this block and create their own later.
    if (systemContext) {
        gcContext = systemContext;
        cairo_save(gcContext);
        cairo_set_antialias(gcContext, CAIRO_ANTIALIAS_NONE);
        cairo_save(gcContext);
    }
    frameColor = kWhiteCColor;
    fillColor = kBlackCColor;
    fontColor = MakeCColor(255, 255, 255, 255);
    setFont(kSystemFont);
}

CDrawContext::~CDrawContext()
{
    if (font)
        font->forget();
    font = nullptr;
    // Gives the borrowed context back in its original state without destroying it. The offscreen
    // destructor has already set gcContext to null, so this block is skipped there.
    if (gcContext) {
        cairo_restore(gcContext);
        cairo_restore(gcContext);
        cairo_surface_flush(cairo_get_target(gcContext));
    }
}

void CDrawContext::forget()
{
    // Flushes pending drawing first, as dropping the reference may delete this object.
    if (needsFlush)
        synchronizeCGContext();
    CBaseObject::forget();
}

void CDrawContext::setFont(CFontDesc* newFont, int64_t size, int64_t style)
{
    if (!newFont)
        return;
    CFontDesc* old = font;
    // A size below 1 or a style of -1 means "as in newFont". If nothing differs, the font object
    // is shared; otherwise a new one is made with the requested changes.
    if ((size < 1 || size == newFont->getSize()) && (style == -1 || style == newFont->getStyle())) {
        newFont->remember();
        font = newFont;
    } else {
        font = new CFontDesc(newFont->getName(), size < 1 ? newFont->getSize() : size,
                             style == -1 ? newFont->getStyle() : style);
    }
    // Released last: when newFont is the font already in use, dropping it earlier could delete it
    // before the new reference is taken.
    if (old)
        old->forget();
}

void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect = clip;
    // Stored with the offset added, so a later change of offset does not move the clip. With
    // offset 10, a left edge of 5 is kept as 15, and getClipRect subtracts the offset in force
    // when it is called.
    clipRect.offset(offset.h, offset.v);
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = clipRect;
    clip.offset(-offset.h, -offset.v);
    return clip;
}

void CDrawContext::resetClipRect()
{
    clipRect = defaultClip(frame);
}

cairo_t* CDrawContext::beginCGContext(bool /*keepYAxis*/)
{
    // Cairo's space is top-down already, so images need no mirroring.
    if (!gcContext)
        return nullptr;
    // Pairs with the restore in releaseCGContext, so a non-null result has to be released once.
    // The clip is set before a caller's half-pixel shift or scaling, which therefore does not move
    // it.
    cairo_save(gcContext);
    cairo_rectangle(gcContext, double(clipRect.left), double(clipRect.top), double(clipRect.width()),
                    double(clipRect.height()));
    cairo_clip(gcContext);
    cairo_set_antialias(gcContext, drawMode == kAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(gcContext, double(lineWidth));
    return gcContext;
}

void CDrawContext::releaseCGContext(cairo_t* cr)
{
    if (cr)
        cairo_restore(cr);
    // Marks the surface as drawn to; synchronizeCGContext does the actual flush later.
    needsFlush = true;
}

void CDrawContext::synchronizeCGContext()
{
    if (needsFlush && gcContext)
        cairo_surface_flush(cairo_get_target(gcContext));
    needsFlush = false;
}

void CDrawContext::applySource(cairo_t* cr, const CColor& c) const
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void CDrawContext::strokeOrFill(cairo_t* cr, CDrawStyle style) const
{
    // The fill goes first so the outline lies on top. Filling normally consumes the path, hence
    // the preserving call when a stroke follows.
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        applySource(cr, fillColor);
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        applySource(cr, frameColor);
        cairo_stroke(cr);
    }
}

void CDrawContext::setDash(cairo_t* cr) const
{
    if (lineStyle == kLineOnOffDash) {
        // Dashes and gaps are as long as the line is wide: width 2 gives 2 on, 2 off. The pattern
        // disappears with the restore on release.
        const double dash[2] = {double(lineWidth), double(lineWidth)};
        cairo_set_dash(cr, dash, 2, 0);
    }
}

// Cairo centres a stroke on its path, so a 1-wide line at x = 10 would cover 9.5 to 10.5. Shifted,
// it covers 10 to 11. Vertically the shift goes up, so y = 10 covers 9 to 10, which drawRect
// allows for. Even widths already end on whole pixels.
void CDrawContext::oddShift(cairo_t* cr) const
{
    // Puts 1-pixel strokes on whole pixels.
    if (lineWidth & 1)
        cairo_translate(cr, 0.5, -0.5);
}

void CDrawContext::moveTo(const CPoint& p)
{
    // The offset is added now, so changing it before lineTo moves the end point but not the start.
    penLoc = CPoint(p.h + offset.h, p.v + offset.v);
}

void CDrawContext::lineTo(const CPoint& p)
{
    const CPoint target(p.h + offset.h, p.v + offset.v);
    if (cairo_t* cr = beginCGContext(true)) {
        setDash(cr);
        oddShift(cr);
        cairo_move_to(cr, double(penLoc.h), double(penLoc.v));
        cairo_line_to(cr, double(target.h), double(target.v));
        applySource(cr, frameColor);
        cairo_stroke(cr);
        releaseCGContext(cr);
    }
    // The pen moves even when there was no context to draw on, so a chain of lineTo calls keeps
    // its positions.
    penLoc = target;
}

void CDrawContext::drawLines(const CPoint* points, int64_t count)
{
    if (!points || count <= 0)
        return;
    cairo_t* cr = beginCGContext(true);
    if (!cr)
        return;
    setDash(cr);
    oddShift(cr);
    for (int64_t k = 0; k < count; ++k) {
        // Count is the number of lines, not points: line k uses points 2k and 2k + 1, so the array
        // must hold 2 * count entries.
        cairo_move_to(cr, double(points[2 * k].h + offset.h), double(points[2 * k].v + offset.v));
        cairo_line_to(cr, double(points[2 * k + 1].h + offset.h), double(points[2 * k + 1].v + offset.v));
    }
    applySource(cr, frameColor);
    cairo_stroke(cr);
    releaseCGContext(cr);
}

void CDrawContext::drawPolygon(const CPoint* points, int64_t count, CDrawStyle style, bool closePath)
{
    if (!points || count <= 0)
        return;
    cairo_t* cr = beginCGContext(true);
    if (!cr)
        return;
    setDash(cr);
    cairo_move_to(cr, double(points[0].h + offset.h), double(points[0].v + offset.v));
    for (int64_t i = 1; i < count; ++i)
        cairo_line_to(cr, double(points[i].h + offset.h), double(points[i].v + offset.v));
    // Affects the outline only, since cairo closes an open path by itself when filling.
    if (closePath)
        cairo_close_path(cr);
    strokeOrFill(cr, style);
    releaseCGContext(cr);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    cairo_t* cr = beginCGContext(true);
    if (!cr)
        return;
    const double l = double(rect.left + offset.h), t = double(rect.top + offset.v);
    const double r = double(rect.right + offset.h), b = double(rect.bottom + offset.v);
    setDash(cr);
    oddShift(cr);
    // The top is one lower and the right one further left to suit the shift in oddShift. For a
    // 1-wide outline of 0 to 10, the strokes land on rows 0 and 9 and columns 0 and 9, inside the
    // rectangle.
    cairo_move_to(cr, l, t + 1);
    cairo_line_to(cr, r - 1, t + 1);
    cairo_line_to(cr, r - 1, b);
    cairo_line_to(cr, l, b);
    cairo_close_path(cr);
    strokeOrFill(cr, style);
    releaseCGContext(cr);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    cairo_t* cr = beginCGContext(true);
    if (!cr)
        return;
    const double l = double(rect.left + offset.h), t = double(rect.top + offset.v);
    const double w = double(rect.width()), h = double(rect.height());
    // A circle needs no scaling. Other shapes draw a unit circle under a scale of half the width
    // and height; if just one of them is 0 the path stays empty, as a zero scale would put cairo
    // into an error state.
    if (w == h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, l + w / 2, t + w / 2, w / 2, 0, 2 * kPi);
        cairo_close_path(cr);
    } else if (w != 0 && h != 0) {
        cairo_save(cr);
        cairo_translate(cr, l + w / 2, t + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_move_to(cr, 1, 0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_close_path(cr);
        cairo_restore(cr);  // the stroke width stays unscaled
    }
    strokeOrFill(cr, style);
    releaseCGContext(cr);
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style)
{
    cairo_t* cr = beginCGContext(true);
    if (!cr)
        return;
    setDash(cr);
    cairo_new_path(cr);
    const CCoord a = (rect.right - rect.left) / 2;
    const CCoord b = (rect.bottom - rect.top) / 2;
    // A zero half-axis cannot be scaled by, so such an arc draws nothing; the context is still
    // released below.
    if (a != 0 && b != 0) {
        cairo_save(cr);
        cairo_translate(cr, double(rect.left + offset.h + a), double(rect.top + offset.v + b));
        cairo_scale(cr, double(a), double(b));
        // Turns the zero angle from the right to the top. With the negated angles and the negative
        // sweep, degrees run counter-clockwise on screen: 0 to 90 goes from the top to the left.
        cairo_rotate(cr, -kPi / 2);
        const double s = -double(startAngle) * kPi / 180, e = -double(endAngle) * kPi / 180;
        cairo_move_to(cr, std::cos(s), std::sin(s));
        cairo_arc_negative(cr, 0, 0, 1, s, e);
        // Undoing the scale before the stroke keeps the line width even; the path already holds
        // its transformed points.
        cairo_restore(cr);
        strokeOrFill(cr, style);
    }
    releaseCGContext(cr);
}

void CDrawContext::drawPoint(const CPoint& p, const CColor& color)
{
    const CColor savedColor = frameColor;
    const CCoord savedWidth = lineWidth;
    // Borrows lineTo with a temporary width and colour, both put back afterwards. The pen is not
    // restored and ends one unit right of p.
    lineWidth = 1;
    frameColor = color;
    moveTo(p);
    lineTo(CPoint(p.h + 1, p.v));
    frameColor = savedColor;
    lineWidth = savedWidth;
}

CCoord CDrawContext::getStringWidthUTF8(const char* text)
{
    // The answer -1 means the text could not be measured, which differs from 0 for an empty
    // string.
    if (!font || !text || !gcContext || !validUtf8(text))
        return -1;
    cairo_font_face_t* face = font->getPlatformFont();
    if (!face)
        return -1;
    cairo_save(gcContext);
    cairo_set_font_face(gcContext, face);
    cairo_set_font_size(gcContext, double(font->getSize()));
    cairo_text_extents_t ext;
    cairo_text_extents(gcContext, text, &ext);
    cairo_restore(gcContext);
    // Uses the advance rather than the inked width, so trailing spaces count; rounds to nearest,
    // 41.5 becoming 42.
    return CCoord(std::floor(ext.x_advance + 0.5));
}

void CDrawContext::drawStringUTF8(const char* text, const CPoint& point, bool antialias)
{
    if (!text || !font || !validUtf8(text))
        return;
    cairo_font_face_t* face = font->getPlatformFont();
    if (!face)
        return;
    cairo_t* cr = beginCGContext(true);
    if (!cr)
        return;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, double(font->getSize()));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    // Cairo has copied the options by now, so they can be freed before the text is drawn.
    cairo_font_options_destroy(options);
    applySource(cr, fontColor);
    const double x = double(point.h + offset.h), y = double(point.v + offset.v);
    // The point is the left end of the baseline, not the top left corner of the text.
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
    if (font->getStyle() & kUnderlineFace) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text, &ext);
        // The underline is one unit thick and centred 1.5 below the baseline, covering y + 1 to y
        // + 2 whatever the font size. It has its own starting point because showing text moves
        // cairo's current point.
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x, y + 1.5);
        cairo_line_to(cr, x + ext.x_advance, y + 1.5);
        cairo_stroke(cr);
    }
    releaseCGContext(cr);
}

void CDrawContext::drawStringUTF8(const char* text, const CRect& rect, CHoriTxtAlign hAlign, bool antialias)
{
    if (!text)
        return;
    const CCoord fontSize = font ? font->getSize() : 0;
    // Text that cannot be measured yields -1 here, but the drawing call below turns the same text
    // away.
    const CCoord width = getStringWidthUTF8(text);
    CCoord x;
    if (hAlign == kLeftText)
        x = rect.left;
    else if (hAlign == kRightText)
        x = rect.right - width;
    else
        x = CCoord(float(rect.left) + float(rect.right - rect.left) * 0.5f - float(width) * 0.5f);
    // Estimates a vertically centred baseline from the font size: a rectangle from 0 to 20 with
    // size 12 gives 20 + 6 - 10 - 1 = 15.
    const CCoord y = rect.bottom + fontSize / 2 - (rect.bottom - rect.top) / 2 - 1;
    CRect saved;
    getClipRect(saved);
    CRect clip = rect;
    // Text is cut to the part of the rectangle inside the current clip, so it cannot widen a clip
    // set by the caller, which is put back afterwards.
    clip.bound(saved);
    setClipRect(clip);
    drawStringUTF8(text, CPoint(x, y), antialias);
    setClipRect(saved);
}

void CDrawContext::drawString(const char* text, const CRect& rect, int16_t, CHoriTxtAlign hAlign)
{
    // The 16-bit argument has no effect, and antialiasing is on for this form.
    drawStringUTF8(text, rect, hAlign, true);
}

// Offscreen

COffscreenContext::COffscreenContext(CFrame* f, CCoord w, CCoord h, const CColor& background)
    : CDrawContext(f, nullptr, nullptr), height(h), width(w), backgroundColor(background)
{
    // Replaces the clip the base class took from the frame, which has nothing to do with the
    // buffer's size.
    clipRect = normalisedSize(w, h);
    createOffscreenBitmap();
    setFillColor(background);
    setFrameColor(background);
    // The path of drawRect stops one short at the top and right, so the outline is painted in the
    // background colour as well to cover the edges.
    drawRect(CRect(0, 0, w, h), kDrawFilledAndStroked);
}

COffscreenContext::COffscreenContext(CDrawContext* context, CBitmap* bmp, bool drawIntoBitmap)
    : CDrawContext(context ? context->getFrame() : nullptr, nullptr, nullptr), bitmap(bmp),
      drawInBitmap(drawIntoBitmap && bmp)
{
    // Without a bitmap the buffer is 20 by 20 and is painted black below.
    width = bmp ? bmp->getWidth() : 20;
    height = bmp ? bmp->getHeight() : 20;
    clipRect = normalisedSize(width, height);
    createOffscreenBitmap();
    if (!drawInBitmap) {
        if (bitmap) {
            bitmap->draw(this, CRect(0, 0, width, height), CPoint(0, 0));
        } else {
            setFillColor(kBlackCColor);
            drawRect(CRect(0, 0, width, height), kDrawFilled);
        }
    } else if (bitmap->getHandle()) {
        // Start from the bitmap's pixels.
        bitmap->draw(this, CRect(0, 0, width, height), CPoint(0, 0));
    }
}

COffscreenContext::~COffscreenContext()
{
    // Pixels are copied out while the surface and its memory still exist. The context, the surface
    // and then the memory go in that order, because cairo does not own memory passed to it and may
    // use it until the surface is gone.
    if (drawInBitmap)
        syncBitmap();
    if (ownedBitmap)
        ownedBitmap->forget();
    if (gcContext) {
        cairo_restore(gcContext);
        cairo_destroy(gcContext);
        gcContext = nullptr;
    }
    if (surface)
        cairo_surface_destroy(surface);
    std::free(memory);
}

void COffscreenContext::createOffscreenBitmap()
{
    // With no usable size the context stays null, and the drawing methods then do nothing.
    if (width <= 0 || height <= 0)
        return;
    // Row length and total size in 64-bit arithmetic: no overflow for big sizes.
    const size_t rowBytes = size_t(width) * 4;
    const size_t total = rowBytes * size_t(height);
    if (width > 0x7FFF || height > 0x7FFF)
        return;  // beyond what an image surface takes
    // Zeroed memory means fully transparent pixels to start with.
    memory = static_cast<uint8_t*>(std::calloc(total, 1));
    if (!memory)
        return;
    // Rows are packed at 4 bytes per pixel with no padding; syncBitmap relies on this when it
    // walks the memory as one run.
    surface = cairo_image_surface_create_for_data(memory, CAIRO_FORMAT_ARGB32, int(width), int(height),
                                                  int(rowBytes));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        surface = nullptr;
        // The memory remains allocated and is freed by the destructor.
        return;
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return;
    }
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    takeContext(cr);
}

void COffscreenContext::syncBitmap()
{
    // Back into the bitmap's own layout: alpha, red, green, blue, not premultiplied.
    uint8_t* dst = bitmap ? bitmap->getHandle() : nullptr;
    if (!dst || !surface)
        return;
    // Cairo may hold back drawing, so it is flushed before the memory is read directly.
    cairo_surface_flush(surface);
    const auto* src = reinterpret_cast<const uint32_t*>(memory);
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i, dst += 4) {
        const uint32_t p = src[i];
        const uint32_t a = p >> 24;
        dst[0] = uint8_t(a);
        for (int c = 0; c < 3; ++c) {
            // Cairo keeps alpha in the top byte, then red, green and blue, with colours multiplied
            // by alpha. The pixel 0x80400000 has alpha 128 and red 64, so red becomes 64 * 255 /
            // 128 = 127 and the bytes written are 128, 127, 0, 0. Alpha 0 has no colour to recover
            // and gives 0.
            const uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
            dst[1 + c] = uint8_t(a ? std::min<uint32_t>(255, v * 255 / a) : 0);
        }
    }
    bitmap->setBitsDirty();
}

void COffscreenContext::releaseCGContext(cairo_t* cr)
{
    // Copies the whole bitmap after each drawing call, so its pixels stay current but many small
    // calls on a large bitmap are costly.
    if (drawInBitmap)
        syncBitmap();
    CDrawContext::releaseCGContext(cr);
}

cairo_surface_t* COffscreenContext::getCGImage()
{
    if (!surface)
        return nullptr;
    cairo_surface_flush(surface);
    // Hands out an extra reference that the caller has to destroy, as copyFrom does.
    return cairo_surface_reference(surface);
}

void COffscreenContext::copyFrom(CDrawContext* target, const CRect& destRect, const CPoint& srcOffset)
{
    if (!gcContext || !target)
        return;
    cairo_t* cr = target->beginCGContext(false);
    if (!cr)
        return;
    cairo_surface_t* img = getCGImage();
    if (img) {
        const CPoint& o = target->getOffset();
        cairo_rectangle(cr, double(destRect.left + o.h), double(destRect.top + o.v), double(destRect.width()),
                        double(destRect.height()));
        cairo_clip(cr);
        // Places the image so that srcOffset lands on the corner of destRect: with left 100 and a
        // source offset of 10, the image starts at 90. The clip above hides what falls outside
        // destRect.
        cairo_set_source_surface(cr, img, double(destRect.left + o.h - srcOffset.h),
                                 double(destRect.top + o.v - srcOffset.v));
        cairo_paint(cr);
        cairo_surface_destroy(img);
    }
    // Reached even when there was no image, since the target's context was already begun.
    target->releaseCGContext(cr);
}

} // namespace QPXGUI
