// Buttons, strip meters, needle meters and radio groups drawn by the Cairo
// back-end and driven by scripted clicks, checked pixel by pixel.
#include "CairoTestWrapper.h"
#include "PixelImage.h"
#include "framework/gui/YButton.h"
#include "framework/gui/YDrawMixins.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/gui/YMultiButton.h"
#include "framework/gui/YPicture.h"
#include "framework/gui/YVuMeter.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "../../../gui/tests/TestStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

const YColor kPanel = {60, 70, 80, 0};
const YColor kOff = {0, 0, 255, 0};
const YColor kOn = {255, 0, 0, 0};
const YColor kNeedleBack = {10, 10, 10, 0};
const YColor kSubNeedle = {128, 128, 128, 0};

Pixel Opaque(const YColor& c) { return Pixel{255, c.red, c.green, c.blue}; }


YColor Gray(int level) { return YColor{uint8_t(level), uint8_t(level), uint8_t(level), 0}; }

using Wrapper = CairoTestWrapper;

// Tags: 0 the on/off button, 1 a radio group of three lights, 2 the strip
// meter, 3 the needle meter.
struct Editor : YGuiEditor {
    using YGuiEditor::YGuiEditor;
    void Open() override
    {
        // Added first so that it lies beneath the other controls; it has no bitmap and shows only
        // its back colour.
        auto* panel = YBitmapPicture::Create(this, YRect{0, 0, 200, 150}, -2, nullptr, kQRP_Point00);
        panel->SetBackColor(kPanel);
        AddControl(panel);
        AddControl(YAnimOnOffButton::Create(this, YRect{10, 10, 30, 30}, 0, GetBitmap("onoff.png"), 2, 20,
                                            kQRP_Point00, 2, 9));
        // The three lights are handed to the group, and only the group is added to the editor.
        // They stand side by side at x 10, 30 and 50, so light 2 covers 50 to 70 and a click at
        // (60, 50) lands on it.
        auto* radio = YMultiButton::Create(this, 1);
        for (long i = 0; i < 3; ++i)
            radio->AddLightControl(i, YAnimOnOffButton::Create(this, YRect{10 + 20 * i, 40, 30 + 20 * i, 60}, 1,
                                                               GetBitmap("onoff.png"), 2, 20, kQRP_Point00, 2, 9));
        AddControl(radio);
        AddControl(YAnimVuMeter::Create(this, YRect{10, 70, 20, 80}, 2, GetBitmap("meter.png"), 10, 10,
                                        kQRP_Point00));
        // The pivot and the clip count from the meter's own corner (80, 10): pivot (50, 120) is
        // (130, 130) in the editor, and the clip's top of 50 is row 60. The radii 20 and 90 put an
        // upright needle between about y 110 and y 40.
        needle = YLineNeedleVuMeter::Create(this, YRect{80, 10, 180, 130}, 3, 135, 130, 75, 45,
                                            GetBitmap("needle_back.png"), kQRP_Point00, kQRP_WhiteColor, 1, 0,
                                            YPoint{50, 120}, 20, 90, YRect{0, 50, 100, 120});
        needle->SetSubIndicatorInfo(kSubNeedle, 1, 0);
        AddControl(needle);
    }
    YLineNeedleVuMeter* needle = nullptr;
};

// Artwork and starting values are set before DoOpen, since Open fetches the bitmaps by name. The
// editor is declared after the wrapper it points to, and is closed before either is destroyed.
struct WidgetRender : ::testing::Test {
    WidgetRender() : storage(4)
    {
        wrapper.art["onoff.png"] = Strip(20, 20, {kOff, kOn});
        // Frame i has gray 20 * i, so the sampled level gives the frame number: 100 is frame 5 and
        // 180 is frame 9.
        std::initializer_list<YColor> levels = {Gray(0),   Gray(20),  Gray(40),  Gray(60),  Gray(80),
                                                Gray(100), Gray(120), Gray(140), Gray(160), Gray(180)};
        wrapper.art["meter.png"] = Strip(10, 10, levels);
        wrapper.art["needle_back.png"] = Strip(100, 120, {kNeedleBack});
        wrapper.storage = &storage;
        storage.SetResolution(1, 1.0f / 3.0f);  // three items: 0, 0.5, 1
        // Lies in the middle of frame 5, which spans 0.5 to 0.6, so a small rounding error cannot
        // move it to a neighbouring frame.
        storage.SetNormalizedValue(2, 0.55f);
        storage.SetNormalizedValue(3, 0.75f);  // the needle straight up
        editor.DoOpen(kQRP_Point00);
    }
    ~WidgetRender() override { editor.DoClose(); }
    std::unique_ptr<PixelImage> Render()
    {
        auto img = std::make_unique<PixelImage>(200, 150);
        // Draws the whole editor into a new image, whatever was drawn before.
        editor.DoDraw(img->canvas.get(), now);
        return img;
    }
    void Click(YPoint at)
    {
        // Presses are at least 1000 apart on the clock, which keeps successive clicks separate;
        // the release follows 10 later.
        editor.DoMouseDown(nullptr, at, kQRP_ButtonPrimary, 0, now += 1000);
        editor.DoMouseUp(nullptr, at, 0, 0, now += 10);
    }

    TestStorage storage;
    Wrapper wrapper;
    Editor editor{&wrapper};
    unsigned long now = 1000;
};

TEST_F(WidgetRender, DrawsEveryWidgetFromItsValueAndWritesAPng)
{
    auto img = Render();
    char path[] = "/tmp/fwgui-widgetsXXXXXX";
    // mkstemp creates the file and writes its name into path. Only the name is needed, so the
    // descriptor is closed and cairo opens the file again by path.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(cairo_surface_write_to_png(img->surface, path), CAIRO_STATUS_SUCCESS);
    cairo_surface_t* back = cairo_image_surface_create_from_png(path);
    // The surface already holds the pixels in memory, so the file can go before the checks.
    std::remove(path);
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);

    EXPECT_EQ(PixelAt(back, 5, 5), Opaque(kPanel));
    EXPECT_EQ(PixelAt(back, 15, 15), Opaque(kOff));
    // The last pixel inside the button: its right and bottom edges at 30 are exclusive.
    EXPECT_EQ(PixelAt(back, 29, 29), Opaque(kOff));
    EXPECT_EQ(PixelAt(back, 15, 45), Opaque(kOn));  // radio item 0 lit
    EXPECT_EQ(PixelAt(back, 35, 45), Opaque(kOff));
    EXPECT_EQ(PixelAt(back, 55, 45), Opaque(kOff));
    EXPECT_EQ(PixelAt(back, 15, 75), Opaque(Gray(100)));  // 0.55 of 10 frames: frame 5

    // The needle: pivot (130, 130); the main line on x = 130 from y 111 up to
    // 41, the sub line on x = 134; the clip keeps everything above y 60 out.
    EXPECT_EQ(PixelAt(back, 130, 100), Opaque(kQRP_WhiteColor));
    EXPECT_EQ(PixelAt(back, 130, 60), Opaque(kQRP_WhiteColor));
    EXPECT_EQ(PixelAt(back, 130, 59), Opaque(kNeedleBack));
    // Within the needle's length but above the clip.
    EXPECT_EQ(PixelAt(back, 130, 45), Opaque(kNeedleBack));
    // Only 12 from the pivot, inside the inner radius of 20, where no line is drawn.
    EXPECT_EQ(PixelAt(back, 130, 118), Opaque(kNeedleBack));
    EXPECT_EQ(PixelAt(back, 134, 100), Opaque(kSubNeedle));
    // The pixel beside the line is untouched, so the line is one pixel wide with no soft edge.
    EXPECT_EQ(PixelAt(back, 131, 100), Opaque(kNeedleBack));
    EXPECT_EQ(PixelAt(back, 185, 100), Opaque(kPanel));
    cairo_surface_destroy(back);
}

TEST_F(WidgetRender, ScriptedClicksRedrawTheWidgets)
{
    Render();
    Click(YPoint{20, 20});  // on/off button: on
    // Item 2 of three stores 2 / 2 = 1.0.
    Click(YPoint{60, 50});  // radio: item 2
    EXPECT_FLOAT_EQ(storage.GetNormalizedValue(0), 1.0f);
    EXPECT_FLOAT_EQ(storage.GetNormalizedValue(1), 1.0f);
    storage.SetNormalizedValue(3, 1.0f);  // the needle swings to 0 dB: 75 degrees
    storage.SetNormalizedValue(2, 1.0f);
    // The values written straight to storage reach the meters on this tick. The mouse is kept
    // outside the editor.
    editor.DoIdle(nullptr, YPoint{-1, -1}, 0, 0, now += 100);

    auto img = Render();
    EXPECT_EQ(img->At(15, 15), Opaque(kOn));
    EXPECT_EQ(img->At(15, 45), Opaque(kOff));
    EXPECT_EQ(img->At(55, 45), Opaque(kOn));
    // A value of 1.0 times 10 frames would be frame 10, so it has to be held at the last one,
    // frame 9.
    EXPECT_EQ(img->At(15, 75), Opaque(Gray(180)));
    EXPECT_EQ(img->At(130, 100), Opaque(kNeedleBack));  // no longer vertical
    // At 75 degrees the needle leans right: somewhere right of the pivot, high up.
    int lit = 0;
    // Row 65 is 65 above the pivot; at 75 degrees the needle has moved about 65 * tan 15 = 17 to
    // the right by then, near x 147. Scanning the row avoids depending on the exact pixel, and the
    // gray sub line is not counted.
    for (int x = 131; x < 180; ++x)
        lit += img->At(x, 65) == Opaque(kQRP_WhiteColor);
    EXPECT_GT(lit, 0);
}

} // namespace
