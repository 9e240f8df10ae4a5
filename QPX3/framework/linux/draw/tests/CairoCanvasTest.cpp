/*
 * Draws through the canvas into small in-memory images and compares single pixels with values
 * worked out by hand, so a change in pen placement, clipping, origin, text layout or bitmap
 * copying shows up at a coordinate. A test sets colour, pen or font on the canvas of its own
 * image, draws, and reads back exact channels with At or a plain yes or no with Set. Bitmaps are
 * built from tiny generated surfaces or from a PNG in a temporary folder. The test drops its own
 * surface reference before drawing, so the bitmap imp has to hold one itself.
 */
#include "PixelImage.h"
#include "framework/linux/draw/YCairoBitmapImp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const YColor kRed = {255, 0, 0, 0};
const YColor kBlue = {0, 0, 255, 0};
// Pixel lists alpha first and then red, green, blue, while YColor starts with red. Opaque black
// therefore has the same four numbers as kRed above.
const Pixel kOpaqueBlack = {255, 0, 0, 0};

TEST(CairoCanvas, OnePixelLinesRunThroughPixelCentresWithoutAntialiasing)
{
    PixelImage img(20, 5);
    img.canvas->SetColor(kQRP_BlackColor, 255);
    img.canvas->MoveTo(0, 1);
    img.canvas->LineTo(10, 1);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 5; ++y) {
            // Both end points are painted: moving to 0 and drawing to 10 gives eleven pixels, x 0
            // to 10. The neighbouring rows must stay fully empty, which an antialiased line on
            // pixel edges would not leave them.
            const bool on = y == 1 && x <= 10;
            EXPECT_EQ(img.At(x, y), (on ? kOpaqueBlack : Pixel{0, 0, 0, 0})) << x << "," << y;
        }
}

TEST(CairoCanvas, WidePensAreAntialiasedAndDashesAreTwoOnTwoOff)
{
    PixelImage img(20, 10);
    img.canvas->SetColor(kQRP_BlackColor, 255);
    img.canvas->SetPenWidth(2);
    img.canvas->MoveTo(0, 0);
    img.canvas->LineTo(15, 7);
    // Only asks for some pixel with an alpha between 0 and 255, since the exact coverage along a
    // slanted edge is up to the rasteriser.
    bool partial = false;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            partial |= img.At(x, y).a != 0 && img.At(x, y).a != 255;
    EXPECT_TRUE(partial);

    PixelImage dash(10, 1);
    dash.canvas->SetColor(kQRP_BlackColor, 255);
    dash.canvas->SetPenStyle(1);
    dash.canvas->MoveTo(0, 0);
    // With the end point included the line spans eight pixels, 0 to 7: two on, two off, twice
    // over. Pixel 7 falls into the second gap and stays empty.
    dash.canvas->LineTo(7, 0);
    std::string pattern;
    for (int x = 0; x < 8; ++x)
        pattern += dash.Set(x, 0) ? '#' : '.';
    EXPECT_EQ(pattern, "##..##..");
}

TEST(CairoCanvas, FrameRectOutlinesExactlyWhatFillRectCovers)
{
    PixelImage fill(12, 12), frame(12, 12);
    fill.canvas->SetColor(kQRP_BlackColor, 255);
    fill.canvas->FillRect(YRect{0, 0, 10, 10});
    frame.canvas->SetColor(kQRP_BlackColor, 255);
    frame.canvas->FrameRect(YRect{0, 0, 10, 10});
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) {
            // Right and bottom are exclusive, so a rectangle to 10 ends at pixel 9. The frame has
            // to put its far edges on column and row 9, not 10, to stay within what the fill
            // covers.
            const bool inside = x < 10 && y < 10;
            const bool border = inside && (x == 0 || y == 0 || x == 9 || y == 9);
            EXPECT_EQ(fill.At(x, y), (inside ? kOpaqueBlack : Pixel{})) << x << "," << y;
            EXPECT_EQ(frame.At(x, y), (border ? kOpaqueBlack : Pixel{})) << x << "," << y;
        }
}

TEST(CairoCanvas, AClipReplacesThePreviousOne)
{
    PixelImage img(20, 3);
    img.canvas->SetColor(kRed, 255);
    img.canvas->SetClipRect(YRect{0, 0, 5, 3});
    // The two clips do not overlap. Were the second intersected with the first, nothing would be
    // painted; were it added, x 0 to 4 would be painted too.
    img.canvas->SetClipRect(YRect{10, 0, 15, 3});
    img.canvas->FillRect(YRect{0, 0, 20, 3});
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(img.Set(x, 1), x >= 10 && x < 15) << x;
    img.canvas->ResetClip();
    img.canvas->FillRect(YRect{0, 0, 20, 3});
    EXPECT_TRUE(img.Set(0, 0));
}

TEST(CairoCanvas, ClearIsTranslatedLikeFill)
{
    PixelImage img(10, 10);
    img.canvas->SetColor(kRed, 255);
    img.canvas->FillRect(YRect{0, 0, 10, 10});
    img.canvas->SetOrigin(YPoint{5, 5});
    // With the origin at 5,5 the rectangle 0,0..2,2 clears pixels 5 and 6 in both directions.
    // Pixel 7,7 shows that it stops there, and 0,0 that the untranslated place was left alone.
    img.canvas->Clear(YRect{0, 0, 2, 2});
    EXPECT_EQ(img.At(5, 5), Pixel{});
    EXPECT_EQ(img.At(6, 6), Pixel{});
    EXPECT_TRUE(img.Set(7, 7));
    EXPECT_TRUE(img.Set(0, 0));
}

// Ink bounds of what was drawn: left, top (alpha above half).
YPoint InkOrigin(const PixelImage& img)
{
    // Starts beyond any image used here, so an image without ink returns 1048576 for both. Left
    // and top are lowered separately and may come from different pixels.
    YPoint p = {1 << 20, 1 << 20};
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.At(x, y).a > 128) {
                p.h = std::min<long>(p.h, x);
                p.v = std::min<long>(p.v, y);
            }
    return p;
}

TEST(CairoCanvas, TextAlignmentFollowsMeasuredWidthAndAscent)
{
    const YRect rect = {10, 10, 190, 70};
    const char* text = "Hello";
    // The font's own ascent, measured as the canvas measures it.
    PixelImage probe(1, 1);
    cairo_select_font_face(probe.cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(probe.cr, 12);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Metric hinting would round the font extents to whole pixels, and the ascent used in the sums
    // below would no longer be the fractional one.
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(probe.cr, opts);
    // Cairo copies the options into the context, so they can be freed before the extents are read.
    cairo_font_options_destroy(opts);
    cairo_font_extents_t fe;
    cairo_font_extents(probe.cr, &fe);
    const double ascent = fe.ascent;

    // Each call draws on a fresh image, so ink from one alignment cannot lower the bounds of the
    // next. The width is handed back through the pointer and depends on text and font, not on the
    // flags.
    auto ink = [&](long flags, long* width) {
        PixelImage img(200, 80);
        img.canvas->SetColor(kQRP_BlackColor, 255);
        img.canvas->SetFont(2, 0);
        *width = img.canvas->GetTextWidth(text);
        img.canvas->DrawText(text, rect, flags);
        return InkOrigin(img);
    };
    long w = 0;
    const YPoint leftTop = ink(0x01 | 0x08, &w);
    ASSERT_GT(w, 10);
    // Rejects the no-ink value of InkOrigin; otherwise two empty images would give differences
    // that mean nothing.
    ASSERT_LT(leftTop.h, 1 << 20);
    const YPoint rightBottom = ink(0x04 | 0x20, &w);
    const YPoint centred = ink(0, &w);
    // 0x06 joins 0x02 with the 0x04 that aligned right above, and the expected place is the one
    // that flags 0 gave.
    const YPoint bothHorizontal = ink(0x06 | 0x10, &w);

    // Comparing two drawings of the same text cancels the gap between the pen position and the
    // first glyph's ink. The rectangle is 180 wide, so a width of 30 would mean a shift of exactly
    // 150.
    EXPECT_EQ(rightBottom.h - leftTop.h, (rect.right - rect.left) - w);
    EXPECT_NEAR(rightBottom.v - leftTop.v, (rect.bottom - rect.top) - ascent, 1.0);
    EXPECT_NEAR(centred.h - leftTop.h, ((rect.right - rect.left) - w) / 2.0, 1.0);
    // Vertical placement counts the ascent alone, and centred text sits one pixel above the
    // middle: with an ascent of 11 the shift would be (60 - 11) / 2 - 1 = 23.5. The ascent is
    // fractional, hence the tolerance of one pixel.
    EXPECT_NEAR(centred.v - leftTop.v, ((rect.bottom - rect.top) - ascent) / 2.0 - 1.0, 1.0);
    EXPECT_EQ(bothHorizontal.h, centred.h);  // centre wins over right
    EXPECT_EQ(bothHorizontal.v, centred.v);

    PixelImage img(50, 20);
    img.canvas->SetFont(2, 0);
    EXPECT_EQ(img.canvas->GetTextWidth(""), 0);
    EXPECT_EQ(img.canvas->GetTextWidth("\xff\xfe"), 0);  // not UTF-8
    img.canvas->SetColor(kQRP_BlackColor, 255);
    // 0xC3 opens a two-byte UTF-8 sequence that "(" cannot finish. Cairo's text calls put a
    // context into a lasting error state on such input, and later drawing is ignored, so the
    // string must not reach them.
    img.canvas->DrawText("\xc3(", YRect{0, 0, 50, 20}, 0);
    img.canvas->FillRect(YRect{0, 0, 1, 1});  // the context still works
    EXPECT_TRUE(img.Set(0, 0));
    EXPECT_FALSE(img.Set(25, 10));
}

TEST(CairoCanvas, FontSelectionByIndexChecksTheIndex)
{
    YCairoOffscreenCanvasImp imp(YRect{0, 0, 4, 4});
    imp.SetFont(0, kQRP_FontBold | kQRP_FontItalic);
    EXPECT_EQ(imp.GetFontHeight(), 18);
    EXPECT_EQ(imp.GetFontName(), "Arial");
    EXPECT_EQ(imp.GetFontStyle(), 3);
    imp.SetFont(2, 0);
    EXPECT_EQ(imp.GetFontHeight(), 12);
    // An index outside the font table leaves the current font in place, so the height stays at the
    // 12 of index 2.
    imp.SetFont(5, 0);
    imp.SetFont(-1, 0);
    EXPECT_EQ(imp.GetFontHeight(), 12);
}

TEST(CairoCanvas, KeyColourCopyClearsOnlyExactMatches)
{
    const YColor almost = {254, 0, 255, 0};
    cairo_surface_t* row = MakeRow({kQRP_MagentaColor, almost, kRed, kQRP_MagentaColor});
    YBitmap bitmap(new YCairoBitmapImp("row.png", row));
    cairo_surface_destroy(row);
    PixelImage img(4, 1);
    img.canvas->SetColor(kBlue, 255);
    img.canvas->FillRect(YRect{0, 0, 4, 1});
    // Setting the key colour is enough to make DrawBitmap skip matching pixels; no call that turns
    // the mode on comes first. One step of red, 254 against 255, already counts as a different
    // colour and is copied.
    bitmap.SetTransparentColor(kQRP_MagentaColor);
    img.canvas->DrawBitmap(&bitmap, YRect{0, 0, 4, 1}, kQRP_Point00);
    EXPECT_EQ(img.At(0, 0), (Pixel{255, 0, 0, 255}));  // background shows
    EXPECT_EQ(img.At(1, 0), (Pixel{255, 254, 0, 255}));
    EXPECT_EQ(img.At(2, 0), (Pixel{255, 255, 0, 0}));
    EXPECT_EQ(img.At(3, 0), (Pixel{255, 0, 0, 255}));

    bitmap.SetTransparentMode(false);  // a plain copy keeps magenta
    img.canvas->DrawBitmap(&bitmap, YRect{0, 0, 4, 1}, kQRP_Point00);
    EXPECT_EQ(img.At(0, 0), (Pixel{255, 255, 0, 255}));
}

TEST(CairoCanvas, OffscreenCanvasHasTheAreasSizeAndCopiesBack)
{
    PixelImage screen(200, 100);
    YOffscreenCanvas off(screen.canvas.get(), YRect{100, 50, 140, 70});
    auto* imp = dynamic_cast<YCairoOffscreenCanvasImp*>(off.GetCanvasImp());
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(imp->GetSurface()), 40);
    EXPECT_EQ(cairo_image_surface_get_height(imp->GetSurface()), 20);
    EXPECT_EQ(PixelAt(imp->GetSurface(), 0, 0), Pixel{});  // starts transparent
    off.SetColor(kRed, 255);
    // Drawing uses the coordinates of the screen, not of the surface: 100,50 lands on surface
    // pixel 0,0, and the ten-pixel square ends at 9,9.
    off.FillRect(YRect{100, 50, 110, 60});
    EXPECT_EQ(PixelAt(imp->GetSurface(), 9, 9), (Pixel{255, 255, 0, 0}));
    EXPECT_EQ(PixelAt(imp->GetSurface(), 10, 9), Pixel{});

    screen.canvas->DrawCanvas(&off, YRect{100, 50, 140, 70}, YPoint{100, 50});
    EXPECT_TRUE(screen.Set(100, 50));
    EXPECT_TRUE(screen.Set(109, 59));
    EXPECT_FALSE(screen.Set(110, 50));
    EXPECT_FALSE(screen.Set(99, 50));
}

TEST(CairoCanvas, StretchAndAlphaCopies)
{
    cairo_surface_t* row = MakeRow({kRed, kBlue});
    YBitmap bitmap(new YCairoBitmapImp("two.png", row));
    cairo_surface_destroy(row);
    PixelImage img(8, 2);
    // Two source pixels over eight columns make four each, so the seam lies between x 3 and 4.
    // Exact colours on both sides show that the stretch does not blend neighbours.
    img.canvas->DrawBitmapStretchCopy(&bitmap, YRect{0, 0, 8, 2}, YRect{0, 0, 2, 1});
    EXPECT_EQ(img.At(3, 1), (Pixel{255, 255, 0, 0}));
    EXPECT_EQ(img.At(4, 0), (Pixel{255, 0, 0, 255}));

    PixelImage half(2, 1);
    half.canvas->DrawBitmapAlphablend(&bitmap, YRect{0, 0, 2, 1}, kQRP_Point00, 128);
    EXPECT_NEAR(half.At(0, 0).a, 128, 1);
}

TEST(CairoCanvas, PngsLoadByPlainNameAndMissingOnesDrawNothing)
{
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/fwgui-pngXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    cairo_surface_t* row = MakeRow({kRed, kBlue, kRed});
    ASSERT_EQ(cairo_surface_write_to_png(row, (std::string(folder) + "/strip.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(row);

    YBitmap strip(new YCairoBitmapImp(folder, "strip.png"));
    EXPECT_EQ(strip.GetWidth(), 3);
    EXPECT_EQ(strip.GetHeight(), 1);
    EXPECT_STREQ(strip.GetResourceName(), "strip.png");
    PixelImage img(3, 1);
    img.canvas->DrawBitmap(&strip, YRect{0, 0, 3, 1}, kQRP_Point00);
    EXPECT_EQ(img.At(1, 0), (Pixel{255, 0, 0, 255}));

    // Each of these names yields no image. The bitmap must then report 0 by 0, and drawing it must
    // leave the target untouched.
    for (const char* name : {"missing.png", "../strip.png", "sub/strip.png", ""}) {
        YBitmap none(new YCairoBitmapImp(folder, name));
        EXPECT_EQ(none.GetWidth(), 0) << name;
        EXPECT_EQ(none.GetHeight(), 0) << name;
        PixelImage blank(3, 1);
        blank.canvas->DrawBitmap(&none, YRect{0, 0, 3, 1}, kQRP_Point00);
        EXPECT_EQ(blank.At(0, 0), Pixel{}) << name;
    }
    YBitmap nothing(nullptr);  // a wrapper that could not make one
    img.canvas->DrawBitmap(&nothing, YRect{0, 0, 3, 1}, kQRP_Point00);

    // rmdir removes only an empty folder, so the file has to go first.
    std::remove((std::string(folder) + "/strip.png").c_str());
    rmdir(folder);
}

} // namespace
