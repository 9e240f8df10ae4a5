// An ARGB32 image surface with a canvas over it, and pixel access for tests.
#pragma once

#include "framework/gui/YCanvas.h"
#include "framework/linux/draw/YCairoCanvasImp.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

struct Pixel {
    uint8_t a, r, g, b;
    bool operator==(const Pixel& o) const { return a == o.a && r == o.r && g == o.g && b == o.b; }
};

inline Pixel PixelAt(cairo_surface_t* s, int x, int y)
{
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s) + x * 4);
    return Pixel{uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

// A transparent image of w x h and an onscreen canvas drawing into it.
struct PixelImage {
    PixelImage(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)),
          imp(std::make_unique<YCairoOnscreenCanvasImp>(cr)), canvas(std::make_unique<YOnscreenCanvas>(imp.get()))
    {
    }
    ~PixelImage()
    {
        canvas.reset();
        imp.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Pixel At(int x, int y) const { return PixelAt(surface, x, y); }
    bool Set(int x, int y) const { return At(x, y).a != 0; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }

    cairo_surface_t* surface;
    cairo_t* cr;
    std::unique_ptr<YCairoOnscreenCanvasImp> imp;
    std::unique_ptr<YOnscreenCanvas> canvas;
};

// An image of the given pixels (opaque RGB, one row) for bitmap tests.
inline cairo_surface_t* MakeRow(std::initializer_list<YColor> colors)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(colors.size()), 1);
    cairo_surface_flush(s);
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    int i = 0;
    for (const YColor& c : colors)
        row[i++] = 0xFF000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
    cairo_surface_mark_dirty(s);
    return s;
}
