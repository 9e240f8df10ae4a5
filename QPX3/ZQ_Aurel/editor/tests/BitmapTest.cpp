// The generated pictures: every build has every picture, in the sizes the
// editor's strips and offsets assume.
#include "../HandleGeometry.h"
#include "../tools/GridLabel.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

struct Size {
    const char* name;
    int width, height;
    bool magentaKey;
};

// Frame strips are frames x frame height; type-following ones three times
// that; fonts hold 25 glyphs of 6 x 9 in three sets.
const Size kSizes[] = {
    {"Back_Hall.png", 530, 450, false},   {"Back_Room.png", 530, 450, false},
    {"Back_Plate.png", 530, 450, false},  {"Grid.png", 504, 9 * 372, false},
    {"ReverbTime.png", 129, 22, true},    {"Diffusion.png", 87, 20, true},
    {"InitialDelay.png", 129, 22, true},  {"HPF.png", 44, 60, true},
    {"LPF.png", 44, 60, true},            {"RoomSize.png", 91, 33, true},
    {"HiRatio.png", 83, 30, true},        {"LowRatio.png", 95, 30, true},
    {"Decay.png", 70, 22, true},          {"LowFreq.png", 76, 40, true},
    {"Font_edit.png", 6, 25 * 9 * 3, true}, {"Font_para.png", 6, 25 * 9 * 3, true},
    {"ZoomOut.png", 17, 2 * 15 * 3, false}, {"ZoomIn.png", 17, 2 * 15 * 3, false},
    {"Zoom_text.png", 50, 9 * 15 * 3, false}, {"AutozoomSW.png", 84, 2 * 14 * 3, false},
    {"Dial.png", 15, 2 * 23 * 3, false},  {"Type_close.png", 296, 23 * 3, false},
    {"Type_open.png", 296, 23 * 3, false}, {"ParaBox_move.png", 296, 92 * 3, false},
    {"ParaBox_close.png", 296, 92 * 3, false}, {"ParaBox_open.png", 296, 92 * 3, false},
    {"saur_bak_vr.png", 530, 450, false},
};

class BitmapTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BitmapTest, EveryPictureHasItsSize)
{
    for (const Size& s : kSizes) {
        const std::string path = std::string(ZQ_AUREL_BITMAP_DIR) + "/" + GetParam() + "/" + s.name;
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << path;
        EXPECT_EQ(cairo_image_surface_get_width(image), s.width) << s.name;
        EXPECT_EQ(cairo_image_surface_get_height(image), s.height) << s.name;
        if (s.magentaKey) {
            // The top-left pixel is background: the transparent key.
            const uint32_t pixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image));
            EXPECT_EQ(pixel, 0xFFFF00FFu) << s.name;
        }
        cairo_surface_destroy(image);
    }
}

// A handle's picture marks its hot spot and leaves its value's rectangle
// clear in every state: the value text ("6.3kHz" fills its rectangle) is
// drawn there over the graph, with nothing of the handle under it.
TEST_P(BitmapTest, HandlesKeepTheirValuesPlaceClearAndMarkTheirHotSpot)
{
    for (const AurelHandleGeometry& h : kAurelHandles) {
        SCOPED_TRACE(h.strip);
        const std::string path = std::string(ZQ_AUREL_BITMAP_DIR) + "/" + GetParam() + "/" + h.strip;
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << path;
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        auto pixel = [&](long x, long y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4); };
        for (long f = 0; f < h.frames; ++f) {
            const long top = f * h.height;
            long covered = 0;
            for (long y = h.textTop; y < h.textBottom; ++y)
                for (long x = h.textLeft; x < h.textRight; ++x)
                    covered += pixel(x, top + y) != 0xFFFF00FFu;
            EXPECT_EQ(covered, 0) << "frame " << f << ": pixels of the value's rectangle drawn";
            long marked = 0;
            for (long y = std::max(0L, h.cursorV - 3); y <= std::min(h.height - 1, h.cursorV + 3); ++y)
                for (long x = std::max(0L, h.cursorH - 3); x <= std::min(h.width - 1, h.cursorH + 3); ++x)
                    marked += pixel(x, top + y) != 0xFFFF00FFu;
            EXPECT_GE(marked, 4) << "frame " << f << ": no marker at the hot spot";
        }
        cairo_surface_destroy(image);
    }
}

// The time axis speaks the zoom box's unit: its last label is what the box
// reads for the range, and every label carries a unit.
TEST(GridLabelTest, TheTimeAxisHasTheZoomBoxsUnit)
{
    struct Case {
        double rangeMs;
        const char* box;      // the zoom box's text
        const char* quarter;  // the label a quarter along the axis
    } const cases[] = {
        {500, "500ms", "125ms"}, {1000, "1s", "0.25s"}, {2000, "2s", "0.5s"},   {3000, "3s", "0.75s"},
        {4000, "4s", "1s"},      {5000, "5s", "1.25s"}, {10000, "10s", "2.5s"}, {25000, "25s", "6.25s"},
        {50000, "50s", "12.5s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridLabel(c.rangeMs, c.rangeMs), c.box) << c.box;
        EXPECT_EQ(GridLabel(c.rangeMs, c.rangeMs / 4), c.quarter) << c.box;
        const std::string zero = GridLabel(c.rangeMs, 0);
        EXPECT_TRUE(zero == "0s" || zero == "0ms") << c.box << ": " << zero;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, BitmapTest, ::testing::Values("hall", "room", "plate"));

} // namespace
