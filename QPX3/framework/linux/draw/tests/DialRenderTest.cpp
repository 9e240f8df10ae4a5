// A dial and a knob slider drawn by the Cairo back-end, checked pixel by pixel
// before and after scripted gestures.
#include "CairoTestWrapper.h"
#include "PixelImage.h"
#include "framework/gui/YDial.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/gui/YSlider.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "../../../gui/tests/FakeEventImp.h"
#include "../../../gui/tests/TestStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const YColor kBack = {90, 90, 90, 0};
const YColor kLit = {0, 220, 0, 0};
const YColor kUnlit = {220, 0, 0, 0};
const YColor kKnob = {0, 0, 255, 0};
const YColor kTrack = {30, 30, 30, 0};

using Wrapper = CairoTestWrapper;

// A dial at 0,0..60,60 (centre 30,30, needle from 5 to 25 pixels, lit when
// it points right) and a horizontal slider at 70,10..170,30 with a 20-pixel
// knob.
struct Editor : YGuiEditor {
    using YGuiEditor::YGuiEditor;
    YDrawDial* dial = nullptr;
    YKnobSlider* slider = nullptr;
    void Open() override
    {
        dial = YDrawDial::Create(this, YRect{0, 0, 60, 60}, 0, nullptr, kQRP_Point00, 5, 25, 270, kLit, kUnlit, 1, 0,
                                 kQRP_Dial_Clockwise, 30, 330, 30, 30);
        dial->SetBackColor(kBack);
        dial->SetEditMode(kQRP_DialEditMode_Circular);
        AddControl(dial);
        slider = YKnobSlider::Create(this, YRect{70, 10, 170, 30}, YRect{0, 0, 20, 20}, 1,
                                     GetBitmap("slider_back.png"), kQRP_Point00, GetBitmap("knob.png"),
                                     kQRP_Point00, 5);
        AddControl(slider);
    }
};

Pixel Opaque(const YColor& c) { return Pixel{255, c.red, c.green, c.blue}; }

struct DialRender : ::testing::Test {
    DialRender() : storage(2)
    {
        folder.AddSolid("slider_back.png", 100, 20, kTrack);
        folder.AddSolid("knob.png", 20, 20, kKnob);
        wrapper.folder = folder.path;
        wrapper.storage = &storage;
        storage.SetNormalizedValue(0, 0.5f);
    }
    ~DialRender() override
    {
        editor.DoClose();
    }
    std::unique_ptr<PixelImage> Render()
    {
        auto img = std::make_unique<PixelImage>(180, 60);
        editor.DoDraw(img->canvas.get(), 0);
        return img;
    }
    void Click(YPoint p)
    {
        editor.DoMouseDown(&event, p, kQRP_ButtonPrimary, 0, now += 1000);
        editor.DoMouseUp(&event, p, 0, 0, now += 10);
    }

    ArtFolder folder{"fwgui-dial"};
    TestStorage storage;
    Wrapper wrapper;
    Editor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    unsigned long now = 0;
};

TEST_F(DialRender, NeedleAndKnobFollowClicks)
{
    editor.DoOpen(kQRP_Point00);
    auto before = Render();
    EXPECT_EQ(before->At(0, 0), Opaque(kBack));
    EXPECT_EQ(before->At(59, 59), Opaque(kBack));
    // Value 0.5: the needle points straight up, from 5 to 25 pixels out.
    for (int y = 6; y <= 24; ++y)
        EXPECT_FALSE(before->At(30, y) == Opaque(kBack)) << y;
    EXPECT_EQ(before->At(30, 4), Opaque(kBack));
    EXPECT_EQ(before->At(30, 26), Opaque(kBack));
    EXPECT_EQ(before->At(45, 30), Opaque(kBack));
    // Value 0: the knob at the left end of the track.
    EXPECT_EQ(before->At(70, 10), Opaque(kKnob));
    EXPECT_EQ(before->At(89, 29), Opaque(kKnob));
    EXPECT_EQ(before->At(90, 20), Opaque(kTrack));
    EXPECT_EQ(before->At(169, 29), Opaque(kTrack));
    EXPECT_EQ(before->At(170, 20), (Pixel{0, 0, 0, 0}));

    Click(YPoint{50, 30});   // straight right of the centre: 270 degrees, value 0.8
    Click(YPoint{130, 20});  // the knob centre jumps there: value 0.625
    EXPECT_NEAR(storage.GetNormalizedValue(0), 0.8f, 1e-6);
    EXPECT_NEAR(storage.GetNormalizedValue(1), 0.625f, 1e-6);

    auto after = Render();
    for (int x = 36; x <= 54; ++x)
        EXPECT_EQ(after->At(x, 30), Opaque(kLit)) << x;  // towards the light: fully lit
    EXPECT_EQ(after->At(30, 15), Opaque(kBack));
    EXPECT_EQ(after->At(75, 20), Opaque(kTrack));
    EXPECT_EQ(after->At(120, 10), Opaque(kKnob));  // 0.625 * 80 = 50 pixels in
    EXPECT_EQ(after->At(139, 29), Opaque(kKnob));
    EXPECT_EQ(after->At(140, 20), Opaque(kTrack));
}

} // namespace
