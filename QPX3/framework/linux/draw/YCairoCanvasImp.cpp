/*
 * Draws lines, shapes, text and images on a cairo context. Colour, pen, font and clip are kept as
 * members; a drawing call opens a Scope, which saves the context and applies the clip, then sets
 * what it needs, and the restore at the end keeps that state out of the next call. Bitmap and
 * canvas sources are reduced to a cairo surface, null for a foreign type, and share the same four
 * image routines. The onscreen class works on a referenced context of its caller, the offscreen
 * class on an ARGB32 image of its own.
 */
#include "framework/linux/draw/YCairoCanvasImp.h"

#include "framework/linux/draw/YCairoBitmapImp.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Indexed by SetFont(index, style), whose check for 0..4 must change together with the length of
// this table.
const long YCairoCanvasImp::kTextSize[5] = {18, 14, 12, 10, 9};

namespace {

// Inverted rectangles count as empty too, so a right edge left of the left edge draws nothing.
bool IsEmpty(const YRect& r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }

// Cairo refuses invalid UTF-8 by putting the context in an error state for
// good; such text is never handed to it.
bool IsValidUtf8(const char* s)
{
    // Unsigned bytes keep values from 0x80 up positive, which the mask tests and shifts below rely
    // on.
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p;
        int extra;
        uint32_t cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte tells how many continuation bytes follow and gives the top bits of the
            // code point. C3 A9 starts with 3 and becomes (3 << 6) | 0x29 = 0xE9.
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            // The terminating zero fails this test as well, so a sequence cut short at the end of
            // the string returns before anything past it is read.
            if ((*p & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (*p & 0x3F);
        }
        // Smallest code point allowed for each number of continuation bytes. A lower one is an
        // overlong form: C0 80 decodes to 0, below 0x80, and is refused, as are surrogates and
        // values above 0x10FFFF.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
    }
    return true;
}

bool Drawable(const char* text) { return text && *text && IsValidUtf8(text); }

void RectPath(cairo_t* cr, const YRect& r)
{
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A closed outline through the pixel centres of the points.
void PolyPath(cairo_t* cr, const YPoint* points, long count)
{
    // The first point is read unconditionally, so callers must have checked that count is at least
    // 1.
    cairo_move_to(cr, points[0].h + 0.5, points[0].v + 0.5);
    for (long i = 1; i < count; ++i)
        cairo_line_to(cr, points[i].h + 0.5, points[i].v + 0.5);
    // A line back to the start instead of cairo_close_path: the outline meets there with two line
    // caps, not with a join.
    cairo_line_to(cr, points[0].h + 0.5, points[0].v + 0.5);
}

// Clips to rect and takes image as the source, pixel for pixel, with origin
// at the rectangle's top-left corner.
void SourceAt(cairo_t* cr, cairo_surface_t* image, const YRect& rect, const YPoint& origin)
{
    RectPath(cr, rect);
    cairo_clip(cr);
    // The image is shifted so that origin falls on the corner of rect. With rect.left 10 and
    // origin.h 40 it is placed at -30, and its column 40 lands on x = 10.
    cairo_set_source_surface(cr, image, rect.left - origin.h, rect.top - origin.v);
    // The filter belongs to the source pattern, so it has to be set after the source; a new source
    // would start with the default filter.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
}

} // namespace

// Saves the context state and applies the canvas's clip for one operation.
class YCairoCanvasImp::Scope {
public:
    Scope(YCairoCanvasImp& canvas) : mCr(canvas.GetCairoContext())
    {
        // A canvas may have no context. The Scope then does nothing, and the drawing methods test
        // cr() before they go on.
        if (!mCr)
            return;
        // cairo_clip can only narrow the current clip, so without this save and the restore in the
        // destructor the clips of successive calls would pile up.
        cairo_save(mCr);
        canvas.ApplyClip(mCr);
    }
    ~Scope()
    {
        if (mCr)
            cairo_restore(mCr);
    }
    // A copy would restore the same context twice and unbalance the save stack.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    cairo_t* cr() const { return mCr; }

private:
    cairo_t* mCr;
};

YCanvasImp* YCairoCanvasImp::CreateOffscreenCanvasImp(const YRect& rect)
{
    return new YCairoOffscreenCanvasImp(rect);
}

void YCairoCanvasImp::SetClipRect(const YRect& rect)
{
    // The clip is just recorded here and reaches cairo with the next Scope. It replaces the
    // previous one, rectangle or ellipse, and does not intersect with it.
    mClip = Clip::Rect;
    mClipRect = rect;
}

void YCairoCanvasImp::SetClipEllipse(const YRect& rect)
{
    mClip = Clip::Ellipse;
    mClipRect = rect;
}

void YCairoCanvasImp::ApplyClip(cairo_t* cr) const
{
    const YRect& r = mClipRect;
    const double w = r.right - r.left, h = r.bottom - r.top;
    switch (mClip) {
    case Clip::None:
        // Leaves before the cairo_clip at the end, which with an empty path would clip everything
        // away.
        return;
    case Clip::Rect:
        // A negative size is raised to 0, so an inverted rectangle hides all drawing; cairo would
        // take a negative width as an area to the left of the start.
        cairo_rectangle(cr, r.left, r.top, w > 0 ? w : 0, h > 0 ? h : 0);
        break;
    case Clip::Ellipse:
        // Scaling by zero would put the context in an error state, so an empty ellipse becomes an
        // empty rectangle that clips everything.
        if (w <= 0 || h <= 0) {
            cairo_rectangle(cr, r.left, r.top, 0, 0);
            break;
        }
        // A unit circle is stretched to the rectangle. The path is not part of what cairo saves,
        // so it outlives the restore while the scaling is undone.
        cairo_save(cr);
        cairo_translate(cr, r.left + w / 2, r.top + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        break;
    }
    cairo_clip(cr);
}

void YCairoCanvasImp::ApplyColor(cairo_t* cr) const { cairo_set_source_rgba(cr, mRed, mGreen, mBlue, mAlpha); }

void YCairoCanvasImp::ApplyPen(cairo_t* cr) const
{
    ApplyColor(cr);
    cairo_set_line_width(cr, static_cast<double>(mPenWidth));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // One-pixel lines get hard pixels without smoothing; wider ones have smoothed edges.
    cairo_set_antialias(cr, mPenWidth == 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    if (mPenStyle == 1) {
        // Butt ends, and the pattern shifted half a pixel back so that its
        // dashes cover whole pixels: two on, two off from the first pixel.
        static const double kDash[2] = {2.0, 2.0};
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        // Lines start at a pixel centre. From 0.5, an offset of 0.5 leaves 1.5 of the first dash,
        // which ends at 2.0, on a pixel boundary.
        cairo_set_dash(cr, kDash, 2, 0.5);
    } else {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_dash(cr, nullptr, 0, 0.0);
    }
}

void YCairoCanvasImp::ApplyFont(cairo_t* cr) const
{
    // Measuring and drawing both come through here, so they use the same face, size and options.
    // Callers save the context first, because these settings would otherwise stay on it.
    cairo_select_font_face(cr, mFontName.c_str(),
                           (mFontStyle & kQRP_FontItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (mFontStyle & kQRP_FontBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, static_cast<double>(mFontSize));
    // Unhinted metrics: the width measured is the width drawn.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void YCairoCanvasImp::Clear(const YRect& rect)
{
    Scope s(*this);
    if (!s.cr())
        return;
    // This operator ignores the source colour and sets the pixels to fully transparent, within the
    // canvas's clip.
    cairo_set_operator(s.cr(), CAIRO_OPERATOR_CLEAR);
    cairo_set_antialias(s.cr(), CAIRO_ANTIALIAS_NONE);
    RectPath(s.cr(), rect);
    cairo_fill(s.cr());
}

void YCairoCanvasImp::SetColor(const YColor& color, uint8_t alpha)
{
    mRed = color.red / 255.0;
    mGreen = color.green / 255.0;
    mBlue = color.blue / 255.0;
    mAlpha = alpha / 255.0;
}

void YCairoCanvasImp::LineTo(const YPoint& point)
{
    {
        Scope s(*this);
        if (s.cr()) {
            ApplyPen(s.cr());
            cairo_move_to(s.cr(), mPen.h + 0.5, mPen.v + 0.5);
            cairo_line_to(s.cr(), point.h + 0.5, point.v + 0.5);
            cairo_stroke(s.cr());
        }
    }
    // The pen moves even when there is no context to draw on, so a following LineTo starts from
    // the right point.
    mPen = point;
}

void YCairoCanvasImp::FrameRect(const YRect& rect)
{
    Scope s(*this);
    if (!s.cr())
        return;
    ApplyPen(s.cr());
    // Edges on the same pixels as lines through (left, top) and (right-1, bottom-1).
    cairo_rectangle(s.cr(), rect.left + 0.5, rect.top + 0.5, rect.right - rect.left - 1.0,
                    rect.bottom - rect.top - 1.0);
    // For left 10 and right 50 the stroke runs from 10.5 to 49.5, so a one-pixel frame covers
    // columns 10 and 49 and stays inside the rectangle.
    cairo_stroke(s.cr());
}

void YCairoCanvasImp::FillRect(const YRect& rect)
{
    Scope s(*this);
    if (!s.cr())
        return;
    ApplyColor(s.cr());
    cairo_set_antialias(s.cr(), CAIRO_ANTIALIAS_NONE);
    RectPath(s.cr(), rect);
    cairo_fill(s.cr());
}

void YCairoCanvasImp::FramePoly(const YPoint* points, long count)
{
    if (!points || count < 1)
        return;
    Scope s(*this);
    if (!s.cr())
        return;
    ApplyPen(s.cr());
    PolyPath(s.cr(), points, count);
    cairo_stroke(s.cr());
}

void YCairoCanvasImp::FillPoly(const YPoint* points, long count)
{
    if (!points || count < 1)
        return;
    Scope s(*this);
    if (!s.cr())
        return;
    // A fill uses the colour and the antialias mode from the pen: with width 1 the polygon has
    // hard edges, like its one-pixel outline. The line settings have no effect on it.
    ApplyPen(s.cr());
    // Winding also fills areas that the outline goes round twice, such as the middle of a
    // five-pointed star, which the even-odd rule would leave open.
    cairo_set_fill_rule(s.cr(), CAIRO_FILL_RULE_WINDING);
    PolyPath(s.cr(), points, count);
    cairo_fill(s.cr());
}

void YCairoCanvasImp::SetFont(long index, long style)
{
    // An index outside the table leaves the current font and style as they were.
    if (index < 0 || index > 4)
        return;
    SetFont("Arial", kTextSize[index], style);
}

void YCairoCanvasImp::SetFont(const char* name, long size, long style)
{
    mFontName = name ? std::string(name).substr(0, 255) : std::string("Arial");
    mFontSize = size;
    mFontStyle = style;
}

long YCairoCanvasImp::GetTextWidth(const char* text)
{
    // Measuring does not depend on the clip, so a plain save and restore takes the place of a
    // Scope and just keeps the font settings from staying on the context.
    cairo_t* cr = GetCairoContext();
    if (!cr || !Drawable(text))
        return 0;
    cairo_save(cr);
    ApplyFont(cr);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_restore(cr);
    // The advance, unlike the inked width, counts trailing blanks. The fraction is cut off, 23.9
    // to 23, and DrawText cuts it the same way, so a caller's layout agrees with the placement
    // there.
    return static_cast<long>(extents.x_advance);
}

void YCairoCanvasImp::DrawText(const char* text, const YRect& rect, long flags)
{
    if (!Drawable(text))
        return;
    // The rectangle places the text but does not clip it; the canvas's own clip is the limit.
    Scope s(*this);
    if (!s.cr())
        return;
    cairo_t* cr = s.cr();
    ApplyFont(cr);
    ApplyColor(cr);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // Single precision, as the placement has always been computed.
    const float w = static_cast<float>(static_cast<long>(extents.x_advance));
    const float ascent = static_cast<float>(font.ascent);
    const float left = static_cast<float>(rect.left), right = static_cast<float>(rect.right);
    const float top = static_cast<float>(rect.top), bottom = static_cast<float>(rect.bottom);
    float x;
    // Left wins over the other flags, right counts when centre is not set as well, and anything
    // else is centred: left 10, right 60 and width 20 give x = 25.
    if (flags & kQRP_AlignLeft)
        x = left;
    else if ((flags & kQRP_AlignRight) && !(flags & kQRP_AlignCenter))
        x = right - w;
    else
        x = (left + right - w) * 0.5f;
    float baseline;
    // The same order of precedence as for x. In the middle case, top 10, bottom 30 and ascent 11
    // give 51 / 2 - 1 = 24.5.
    if (flags & kQRP_AlignTop)
        baseline = top + ascent;
    else if ((flags & kQRP_AlignBottom) && !(flags & kQRP_AlignMiddle))
        baseline = bottom;
    else
        baseline = (top + ascent + bottom) * 0.5f - 1.0f;
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text);
}

cairo_surface_t* YCairoCanvasImp::SurfaceOf(YCanvasImp* canvas)
{
    // The cast gives null for a null canvas and for one of another back-end. That null is passed
    // on, and the image routines return without drawing.
    auto* cairo = dynamic_cast<YCairoCanvasImp*>(canvas);
    cairo_t* cr = cairo ? cairo->GetCairoContext() : nullptr;
    if (!cr)
        return nullptr;
    cairo_surface_t* target = cairo_get_target(cr);
    // Pending drawing on the source canvas must be finished before its pixels are read. The
    // surface returned is borrowed: callers do not destroy it.
    cairo_surface_flush(target);
    return target;
}

namespace {

cairo_surface_t* ImageOf(YBitmapImp* bitmap)
{
    auto* cairo = dynamic_cast<YCairoBitmapImp*>(bitmap);
    // A bitmap that loaded nothing has a null image, which is handled like a foreign type.
    return cairo ? cairo->GetImage() : nullptr;
}

} // namespace

void YCairoCanvasImp::DrawCopy(cairo_surface_t* image, const YRect& rect, const YPoint& origin)
{
    if (!image || IsEmpty(rect))
        return;
    Scope s(*this);
    if (!s.cr())
        return;
    SourceAt(s.cr(), image, rect, origin);
    // No operator is set here, so under cairo's default the image is blended over the canvas: its
    // transparent pixels leave what is below. DrawTransparent depends on this.
    cairo_paint(s.cr());
}

void YCairoCanvasImp::DrawAlphablend(cairo_surface_t* image, const YRect& rect, const YPoint& origin,
                                     uint8_t alpha)
{
    if (!image || IsEmpty(rect))
        return;
    Scope s(*this);
    if (!s.cr())
        return;
    SourceAt(s.cr(), image, rect, origin);
    // The constant alpha multiplies the image's own: 128 draws an opaque pixel at about half
    // strength, and 0 draws nothing.
    cairo_paint_with_alpha(s.cr(), alpha / 255.0);
}

void YCairoCanvasImp::DrawStretchCopy(cairo_surface_t* image, const YRect& rect, const YRect& src)
{
    // The source size is a divisor in the scale below, so an empty source has to be turned away
    // along with an empty target.
    if (!image || IsEmpty(rect) || IsEmpty(src))
        return;
    Scope s(*this);
    if (!s.cr())
        return;
    cairo_t* cr = s.cr();
    // The clip is set before the translation and scaling, while rect is still read in canvas
    // coordinates.
    RectPath(cr, rect);
    cairo_clip(cr);
    cairo_translate(cr, rect.left, rect.top);
    cairo_scale(cr, double(rect.right - rect.left) / double(src.right - src.left),
                double(rect.bottom - rect.top) / double(src.bottom - src.top));
    cairo_set_source_surface(cr, image, -src.left, -src.top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    RectPath(cr, src);
    cairo_fill(cr);
}

void YCairoCanvasImp::DrawTransparent(cairo_surface_t* image, const YRect& rect, const YPoint& origin,
                                      const YColor& key)
{
    if (!image || IsEmpty(rect))
        return;
    const int w = static_cast<int>(rect.right - rect.left);
    const int h = static_cast<int>(rect.bottom - rect.top);
    // The keying works on a copy the size of the target, so the source image stays unchanged.
    // Cairo reports failure through the status of the returned surface, which still has to be
    // destroyed.
    cairo_surface_t* temp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(temp) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(temp);
        return;
    }
    cairo_t* tcr = cairo_create(temp);
    // The shift brings origin to the copy's top-left pixel. Parts of the copy that the image does
    // not reach stay transparent.
    cairo_set_source_surface(tcr, image, -origin.h, -origin.v);
    cairo_paint(tcr);
    cairo_destroy(tcr);
    // Cairo needs the flush before its pixels are touched directly and the mark_dirty after the
    // loop; otherwise it may work with stale contents.
    cairo_surface_flush(temp);
    // Exact match on the stored red, green and blue; alpha is not looked at.
    unsigned char* data = cairo_image_surface_get_data(temp);
    const int stride = cairo_image_surface_get_stride(temp);
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which may be more than w * 4, so each row's address is
        // computed from the stride.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // A pixel is a native 32-bit word with alpha on top, then red, green and blue. With
            // key 255,0,255 the word 0xFFFF00FF matches and becomes 0, which is fully transparent.
            if (((p >> 16) & 0xFF) == key.red && ((p >> 8) & 0xFF) == key.green && (p & 0xFF) == key.blue)
                row[x] = 0;
        }
    }
    cairo_surface_mark_dirty(temp);
    // The copy already begins at origin, so it is drawn from 0,0; blending then skips the keyed
    // pixels.
    DrawCopy(temp, rect, YPoint{0, 0});
    cairo_surface_destroy(temp);
}

void YCairoCanvasImp::DrawCanvasCopy(YCanvasImp* source, const YRect& rect, const YPoint& origin)
{
    DrawCopy(SurfaceOf(source), rect, origin);
}

void YCairoCanvasImp::DrawCanvasTransparent(YCanvasImp* source, const YRect& rect, const YPoint& origin,
                                            const YColor& key)
{
    DrawTransparent(SurfaceOf(source), rect, origin, key);
}

void YCairoCanvasImp::DrawCanvasAlphablend(YCanvasImp* source, const YRect& rect, const YPoint& origin,
                                           uint8_t alpha)
{
    DrawAlphablend(SurfaceOf(source), rect, origin, alpha);
}

void YCairoCanvasImp::DrawCanvasStretchCopy(YCanvasImp* source, const YRect& rect, const YRect& src)
{
    DrawStretchCopy(SurfaceOf(source), rect, src);
}

void YCairoCanvasImp::DrawBitmapCopy(YBitmapImp* source, const YRect& rect, const YPoint& origin)
{
    DrawCopy(ImageOf(source), rect, origin);
}

void YCairoCanvasImp::DrawBitmapTransparent(YBitmapImp* source, const YRect& rect, const YPoint& origin,
                                            const YColor& key)
{
    DrawTransparent(ImageOf(source), rect, origin, key);
}

void YCairoCanvasImp::DrawBitmapAlphablend(YBitmapImp* source, const YRect& rect, const YPoint& origin,
                                           uint8_t alpha)
{
    DrawAlphablend(ImageOf(source), rect, origin, alpha);
}

void YCairoCanvasImp::DrawBitmapStretchCopy(YBitmapImp* source, const YRect& rect, const YRect& src)
{
    DrawStretchCopy(ImageOf(source), rect, src);
}

YCairoOnscreenCanvasImp::YCairoOnscreenCanvasImp(cairo_t* context)
    : mContext(context && cairo_status(context) == CAIRO_STATUS_SUCCESS ? cairo_reference(context) : nullptr)
{
    // An outer save for the canvas's life: nothing we set outlives the pass.
    if (mContext)
        cairo_save(mContext);
}

YCairoOnscreenCanvasImp::~YCairoOnscreenCanvasImp()
{
    if (!mContext)
        return;
    // Pairs with the save in the constructor and must come before our reference is dropped. The
    // caller's own reference is not touched.
    cairo_restore(mContext);
    cairo_destroy(mContext);
}

YCairoOffscreenCanvasImp::YCairoOffscreenCanvasImp(const YRect& rect)
{
    // The rectangle gives just the size; drawing coordinates start at 0,0 of the image wherever
    // rect lies.
    const long w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Negative sizes become 0, which cairo accepts as an image without pixels.
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w > 0 ? int(w) : 0, h > 0 ? int(h) : 0);
    if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mSurface);
        // After a failure no context is created, and the destructor finds no surface to release.
        mSurface = nullptr;
        return;
    }
    mContext = cairo_create(mSurface);
}

YCairoOffscreenCanvasImp::~YCairoOffscreenCanvasImp()
{
    // The context holds its own reference to the surface, so both are released here, each once.
    if (mContext)
        cairo_destroy(mContext);
    if (mSurface)
        cairo_surface_destroy(mSurface);
}
