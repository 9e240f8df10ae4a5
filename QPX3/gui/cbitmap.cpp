/*
 * Loads, builds and draws bitmaps, holding each as a Cairo image surface, as raw pixel memory, or
 * as both. A resource description is turned into a path, the file is read into memory, and its
 * bytes go to the PNG decoder first and to gdk-pixbuf second. Pixel memory becomes a surface only
 * when createCGImage first needs one; that surface is then cached in image until setBitsDirty
 * drops it. Every draw call ends in drawAlphaBlend, which takes a temporary reference on the
 * cached surface.
 */
#include "gui/cbitmap.h"

#include "gui/cdrawcontext.h"

#include "PngFile.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace QPXGUI {

// While this is null, loadFromResource fails and the bitmap stays empty.
CFBundleRef gBundleRef = nullptr;
int32_t openCount = 0;

CFBundleRef getBundleRef()
{
    return gBundleRef;
}

namespace {

// White. Key matching compares red, green and blue only, so the alpha of 0 plays no part in it.
const CColor kDefaultKey = MakeCColor(255, 255, 255, 0);

// Pixel memory (alpha, red, green, blue; not premultiplied) into a new
// premultiplied Cairo surface; pixels matching the key drop their alpha.
cairo_surface_t* surfaceFromPixels(const uint8_t* pixels, CCoord width, CCoord height, const CColor* key)
{
    // Cairo returns a surface object even on failure, so the status is tested instead of the
    // pointer, and the error surface still has to be destroyed.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Cairo requires a flush before its memory is touched directly and a mark_dirty afterwards;
    // without them it may work from stale contents.
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (CCoord y = 0; y < height; ++y) {
        // Rows are stepped by Cairo's stride, while the source rows are packed at width * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        const uint8_t* src = pixels + size_t(y) * size_t(width) * 4;
        for (CCoord x = 0; x < width; ++x, src += 4) {
            uint32_t a = src[0];
            const uint32_t r = src[1], g = src[2], b = src[3];
            if (key && r == key->red && g == key->green && b == key->blue)
                a = 0;
            // ARGB32 is a native-endian word with alpha on top and colours already multiplied by
            // it. Alpha 128 with red 200 stores 200 * 128 / 255 = 100. A keyed pixel has alpha 0,
            // so its whole word becomes 0.
            row[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// The image an image loader of the system's library made of bytes; nullptr
// when they are no image it knows.
GdkPixbuf* pixbufOf(const std::string& bytes)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    // The pointer must be null again before it is passed to the close call, since GLib expects an
    // empty error slot.
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // Closing tells the loader that no more bytes follow, so a truncated image can still fail here
    // after a successful write.
    const bool closed = gdk_pixbuf_loader_close(loader, &error);
    if (error)
        g_error_free(error);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the pixbuf. This extra reference keeps it alive past the unref of the
    // loader, and the caller has to release it.
    if (pixbuf)
        g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

// Any image kind the system's image library reads (BMP, JPEG, ...) as a
// Cairo surface: RGB24 without alpha, premultiplied ARGB32 with it.
cairo_surface_t* decodeImage(const std::string& bytes)
{
    GdkPixbuf* pixbuf = pixbufOf(bytes);
    if (!pixbuf)
        return nullptr;
    const int w = gdk_pixbuf_get_width(pixbuf);
    const int h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    cairo_surface_t* s = nullptr;
    // The loop below reads one byte per channel, three or four channels per pixel. Any other
    // layout leaves s null and is reported as a failed decode.
    if (gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
        channels == (alpha ? 4 : 3)) {
        s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(s);
            uint8_t* data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
            // A gdk-pixbuf row may be padded at its end, so its own row stride is used instead of
            // w * channels.
            const int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
                const guchar* p = src + size_t(y) * size_t(srcStride);
                for (int x = 0; x < w; ++x, p += channels) {
                    const uint32_t a = alpha ? p[3] : 255;
                    // Without alpha, a is 255 and the division gives each colour back unchanged:
                    // 200 * 255 / 255 = 200.
                    row[x] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
                }
            }
            cairo_surface_mark_dirty(s);
        } else {
            cairo_surface_destroy(s);
            s = nullptr;
        }
    }
    g_object_unref(pixbuf);
    return s;
}

} // namespace

// The key is stored before anything is loaded, so here it alters no pixels. A failed load is not
// reported; callers find out through isLoaded. The description keeps the name as a pointer, not a
// copy of its text.
CBitmap::CBitmap(const CResourceDescription& desc) : resourceDesc(desc)
{
    setTransparentColor(kDefaultKey);
    loadFromResource(resourceDesc);
}

// calloc makes every pixel transparent black. A size that is not positive, or a failed allocation,
// leaves a 0 x 0 bitmap with no pixels.
CBitmap::CBitmap(CFrame*, CCoord w, CCoord h) : width(w), height(h), transparentColor(kDefaultKey)
{
    if (w > 0 && h > 0)
        pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(h), 4));
    if (!pixels)
        width = height = 0;
}

CBitmap::CBitmap() : transparentColor(kDefaultKey) {}

// Takes its own reference, so the caller still has to release the one it holds.
CBitmap::CBitmap(cairo_surface_t* img) : transparentColor(kDefaultKey)
{
    if (img) {
        image = cairo_surface_reference(img);
        width = cairo_image_surface_get_width(img);
        height = cairo_image_surface_get_height(img);
        noAlpha = cairo_image_surface_get_format(img) != CAIRO_FORMAT_ARGB32;
    }
}

CBitmap::~CBitmap()
{
    dispose();
}

// Resets the pointers and the size, so it can be called repeatedly; both loaders and the
// destructor rely on that.
void CBitmap::dispose()
{
    if (image)
        cairo_surface_destroy(image);
    image = nullptr;
    std::free(pixels);
    pixels = nullptr;
    width = height = 0;
}

bool CBitmap::loadFromResource(const CResourceDescription& desc)
{
    // The old picture goes first, so a failed load leaves the bitmap empty instead of showing the
    // previous image.
    dispose();
    CFBundleRef bundle = getBundleRef();
    if (!bundle)
        return false;
    // A number is padded to five digits: id 7 gives "bmp00007". A name is used as it is, cut at
    // 1023 characters. A default-made description has a null name and fails.
    char name[1024];
    if (desc.type == CResourceDescription::kIntegerType)
        std::snprintf(name, sizeof(name), "bmp%05d", int(desc.u.id));
    else if (desc.u.name)
        std::snprintf(name, sizeof(name), "%s", desc.u.name);
    else
        return false;
    CFURLRef url = nullptr;
    if (desc.type == CResourceDescription::kIntegerType) {
        // The kinds there is a decoder for; a PICT has none here.
        for (const char* type : {"png", "bmp", "jpg"}) {
            url = CFBundleCopyResourceURL(bundle, name, type, nullptr);
            if (url)
                break;
        }
    } else {
        // A string name is looked up without a type, so it has to carry its own extension.
        url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
    }
    if (!url)
        return false;
    const std::string path = ZQURLPath(url);
    CFRelease(url);
    return loadFromPath(path.c_str());
}

bool CBitmap::loadFromPath(const char* path)
{
    dispose();
    if (!path)
        return false;
    // Read once, as a regular file only (a FIFO would block the editor's
    // opening), and decoded from memory.
    std::string bytes, why;
    if (!imagefile::readImageFile(path, bytes, why))
        return false;
    cairo_surface_t* s = imagefile::decodePng(bytes);
    if (!s)
        s = decodeImage(bytes);
    if (!s)
        return false;
    // The decoder's reference passes to the member, and dispose gives it up.
    image = s;
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32)
        noAlpha = false;
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
    return true;
}

// Once a surface is cached it is returned whatever the flag says; the key is applied only while
// building one from pixel memory. Bytes written through getHandle therefore show only after
// setBitsDirty.
cairo_surface_t* CBitmap::createCGImage(bool transparent)
{
    if (image)
        return cairo_surface_reference(image);
    if (!pixels)
        return nullptr;
    image = surfaceFromPixels(pixels, width, height, transparent ? &transparentColor : nullptr);
    return image ? cairo_surface_reference(image) : nullptr;
}

void CBitmap::setBitsDirty()
{
    // A loaded image has no pixel memory to be rebuilt from, so it is kept.
    if (pixels && image) {
        cairo_surface_destroy(image);
        image = nullptr;
    }
}

void CBitmap::setTransparentColor(const CColor& color)
{
    transparentColor = color;
    // Images with their own alpha ignore the key; the colour is only stored.
    if (!noAlpha)
        return;
    if (pixels) {
        // Pixel memory is not changed. The next surface built from it picks up the new key.
        setBitsDirty();
        return;
    }
    if (!image)
        return;
    // A keyed copy of the loaded image: pixels of the key colour turn clear.
    cairo_surface_t* keyed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(keyed) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(keyed);
        return;
    }
    cairo_surface_flush(image);
    cairo_surface_flush(keyed);
    const uint8_t* src = cairo_image_surface_get_data(image);
    const int srcStride = cairo_image_surface_get_stride(image);
    uint8_t* dst = cairo_image_surface_get_data(keyed);
    const int dstStride = cairo_image_surface_get_stride(keyed);
    const uint32_t keyRgb = (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | color.blue;
    for (CCoord y = 0; y < height; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(srcStride));
        auto* d = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dstStride));
        // The top byte of an RGB24 pixel is undefined, so it is masked out of the comparison and
        // set to opaque in the copy. Key 255, 0, 255 is compared as 0xFF00FF.
        for (CCoord x = 0; x < width; ++x)
            d[x] = (s[x] & 0xFFFFFF) == keyRgb ? 0u : (s[x] | 0xFF000000u);
    }
    cairo_surface_mark_dirty(keyed);
    cairo_surface_destroy(image);
    image = keyed;
    // The copy now has real alpha, so a later key colour no longer changes it.
    noAlpha = false;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    drawAlphaBlend(context, rect, offset, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    // Puts the keyed surface in the cache first, because drawAlphaBlend asks for one without the
    // key and gets whatever is cached. The returned reference is not needed and is dropped at
    // once.
    if (noAlpha && pixels && !image) {
        cairo_surface_t* keyed = createCGImage(true);
        if (keyed)
            cairo_surface_destroy(keyed);
    }
    drawAlphaBlend(context, rect, offset, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha)
{
    if (!context || (!pixels && !image))
        return;
    cairo_t* cr = context->beginCGContext(false);
    if (!cr)
        return;
    cairo_surface_t* img = createCGImage(false);
    if (img) {
        const CPoint& o = context->getOffset();
        cairo_rectangle(cr, double(rect.left + o.h), double(rect.top + o.v), double(rect.width()),
                        double(rect.height()));
        cairo_clip(cr);
        // Shifts the image so that its point offset lands on the rectangle's corner. With
        // rect.left 10, a context offset of 5 and offset.h 20, the image starts at -5 and its
        // column 20 falls on 15, where the clip begins.
        cairo_set_source_surface(cr, img, double(rect.left + o.h - offset.h), double(rect.top + o.v - offset.v));
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        if (alpha != 255)
            cairo_paint_with_alpha(cr, alpha / 255.0);
        else
            cairo_paint(cr);
        // Gives back only the reference from createCGImage; the cached surface stays.
        cairo_surface_destroy(img);
    }
    // Reached without an image too, so each context that was begun is also released.
    context->releaseCGContext(cr);
}

} // namespace QPXGUI
