// An editor built from layout records, with a main page, an about page and a
// hover-text area, drawn by the Cairo back-end and driven by scripted
// gestures on a manual clock.
#include "CairoTestWrapper.h"
#include "PixelImage.h"
#include "framework/gui/YOldGuiEditor.h"
#include "framework/gui/YDial.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "framework/model/YVuBuffer.h"
#include "../../../gui/tests/FakeEventImp.h"
#include "../../../gui/tests/TestStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The colours differ from one another, so a single sampled pixel tells which picture, and which of
// its frames, was drawn there.
const YColor kMain = {30, 40, 60, 0};
const YColor kAbout = {90, 20, 20, 0};
const YColor kOff = {50, 50, 50, 0};
const YColor kOn = {0, 200, 0, 0};
const YColor kLightOff = {60, 60, 0, 0};
const YColor kLightOn = {250, 220, 0, 0};
const YColor kHoverText = {255, 255, 0, 0};
const YColor kLogo = {255, 255, 255, 0};
const YColor kMeterLow = {0, 0, 0, 0};
const YColor kMeterHigh = {0, 220, 220, 0};
constexpr int kDialFrames = 11;

// Each frame gets its own gray, so a pixel identifies the frame: frame 0 is 20, frame 5 is 120 and
// frame 10 is 220. The byte would wrap from i = 12 on (260).
YColor DialFrame(int i) { return YColor{uint8_t(20 + 20 * i), uint8_t(20 + 20 * i), uint8_t(20 + 20 * i), 0}; }

// The palette leaves the fourth colour field at 0, while a drawn pixel reads back with alpha 255,
// so only red, green and blue are taken over.
Pixel Opaque(const YColor& c) { return Pixel{255, c.red, c.green, c.blue}; }


// The artwork, generated here, by resource name.
std::map<std::string, cairo_surface_t*> MakeArtwork()
{
    std::vector<YColor> dial;
    for (int i = 0; i < kDialFrames; ++i)
        dial.push_back(DialFrame(i));
    return {
        {"main.png", Strip(200, 120, {kMain})},
        {"about.png", Strip(200, 120, {kAbout})},
        {"logo.png", Strip(40, 40, {kLogo})},
        {"onoff.png", Strip(20, 20, {kOff, kOn})},
        {"dial.png", Strip(40, 40, dial)},
        {"radio.png", Strip(20, 20, {kLightOff, kLightOn})},
        {"meter.png", Strip(10, 60, {kMeterLow, kMeterHigh})},
    };
}

struct ArtWrapper : CairoTestWrapper {
    ArtWrapper() { art = MakeArtwork(); }
};

// Turns the rectangle's edges into origin and size, so {60, 20, 100, 60} becomes x 60, y 20, width
// 40, height 40. Fields without a parameter start at zero, and callers fill in only the ones their
// kind needs.
QRP_Coordinate Record(long kind, long tag, long role, YRect r, const char* front, long frames = 1)
{
    QRP_Coordinate c{};
    c.kind = kind;
    c.tag = tag;
    c.role = role;
    c.x = r.left;
    c.y = r.top;
    c.width = r.right - r.left;
    c.height = r.bottom - r.top;
    c.frontBitmap = front;
    c.frameCount = frames;
    return c;
}

// Parameters: 0 the on/off button, 1 the dial, 2 the radio pair. Meter
// channel 0. The dial's value text shows in the hover area while it is
// dragged, and for a while after.
std::vector<QRP_Coordinate> MainRecords()
{
    QRP_Coordinate dial = Record(kQRP_Coordinate_AnimDial, 1, 0, {60, 20, 100, 60}, "dial.png", kDialFrames);
    // The sweep of 270 degrees is symmetric about 180, so the middle of the range lies straight
    // above the centre. The origin (20, 20) counts from the dial's own corner, which puts the
    // centre at (80, 40) in the editor.
    dial.dialMinDegree = 45;
    dial.dialMaxDegree = 315;
    dial.dialOriginX = 20;
    dial.dialOriginY = 20;
    QRP_Coordinate radioA = Record(kQRP_Coordinate_AnimRadioButton, 2, 0, {120, 20, 140, 40}, "radio.png", 2);
    // Copying keeps tag 2, which makes both lights show the same parameter; they differ only in
    // position and in radioValue, 0 for the first and 1 for this one.
    QRP_Coordinate radioB = radioA;
    radioB.x = 150;
    radioB.radioValue = 1;
    QRP_Coordinate text = Record(kQRP_Coordinate_DrawTextEdit, 1, kQRP_CoordinateRole_HoverText,
                                 {20, 90, 180, 110}, nullptr);
    text.backColor = {kHoverText.red, kHoverText.green, kHoverText.blue, 1};
    // The background record has an empty rectangle; the tests still expect an editor of 200 by
    // 120, the size of main.png.
    return {
        Record(kQRP_Coordinate_Background, kQRP_DefaultTag, 0, {0, 0, 0, 0}, "main.png"),
        Record(kQRP_Coordinate_AnimOnOffButton, 0, 0, {20, 20, 40, 40}, "onoff.png", 2),
        dial,
        radioA,
        radioB,
        Record(kQRP_Coordinate_AnimDisplay, 0, kQRP_CoordinateRole_Meter, {180, 20, 190, 80}, "meter.png", 2),
        text,
    };
}

// Callers add kQRP_EditorCommandBase to these numbers when they go through SetEditorProperty;
// DoCommand compares them without the base.
enum : long { kCommandShowMain = 0, kCommandShowAbout = 1 };

struct LayoutEditor : YOldHoverGuiEditor {
    using YOldHoverGuiEditor::YOldHoverGuiEditor;
    // Both pages are built before one is chosen. ShowMain comes after the about page's background
    // and control exist, so the editor starts with the main page showing and the about page
    // hidden.
    void Open() override
    {
        const std::vector<QRP_Coordinate> main = MainRecords();
        CreateCoordinates(main.data(), long(main.size()));
        MakeAboutBackground("about.png");
        AddAboutEditorControl(CreateCoordinate(
            Record(kQRP_Coordinate_BitmapDisplay, kQRP_DefaultTag, 0, {80, 40, 120, 80}, "logo.png")));
        ShowMain();
        SetDialEditMode(kQRP_DialEditMode_Circular);
    }
    // A command number other than these two is ignored.
    void DoCommand(long command, const void*) override
    {
        if (command == kCommandShowAbout)
            ShowAbout();
        else if (command == kCommandShowMain)
            ShowMain();
    }
};

// Opens the editor for each test on a clock that moves only when a test or Click advances it. The
// wrapper must have its storage and meter buffer before DoOpen, because opening builds the
// controls on top of them.
struct LayoutEditorRender : ::testing::Test {
    LayoutEditorRender()
    {
        wrapper.storage = &storage;
        wrapper.vu = &vu;
        editor.DoOpen(kQRP_Point00);
    }
    // Closing happens in the destructor body, while the wrapper, storage and event are still
    // alive.
    ~LayoutEditorRender() override { editor.DoClose(); }

    // What the editor draws now into a fresh transparent image.
    std::unique_ptr<PixelImage> Render()
    {
        auto img = std::make_unique<PixelImage>(200, 120);
        // The image is new on each call, so an expected pixel must have been painted by this
        // update and cannot be left over from an earlier one.
        editor.DoUpdate(img->canvas.get(), now, kQRP_Rect0000);
        return img;
    }
    // The default mouse position lies on bare background, away from the controls. The clock is not
    // advanced here; a test that waits adds to now itself.
    void Idle(YPoint mouse = {5, 5}) { editor.DoIdle(&event, mouse, 0, 0, now); }
    void Click(YPoint at)
    {
        editor.DoMouseDown(&event, at, 1, 0, now += 10);
        editor.DoMouseUp(&event, at, 0, 0, now += 10);
    }

    // Declaration order matters: the editor takes the wrapper's address and the event takes imp's,
    // so each is declared after what it points to and is destroyed before it. Storage holds one
    // value for each of the tags 0 to 2.
    TestStorage storage{3};
    YVuBuffer vu{1, 0.0f};
    ArtWrapper wrapper;
    LayoutEditor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    unsigned long now = 1000;
};

TEST_F(LayoutEditorRender, BuildsTheMainPageFromItsRecords)
{
    long w = 0, h = 0;
    editor.GetSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 120);
    auto img = Render();
    EXPECT_EQ(img->At(5, 5), Opaque(kMain));
    EXPECT_EQ(img->At(199, 119), Opaque(kMain));
    EXPECT_EQ(img->At(30, 30), Opaque(kOff));
    EXPECT_EQ(img->At(80, 40), Opaque(DialFrame(0)));
    EXPECT_EQ(img->At(130, 30), Opaque(kLightOn));  // item 0 of the radio pair
    EXPECT_EQ(img->At(160, 30), Opaque(kLightOff));
    EXPECT_EQ(img->At(185, 50), Opaque(kMeterLow));
    EXPECT_EQ(img->At(100, 100), Opaque(kMain));  // no hover text yet
    EXPECT_EQ(img->At(100, 60), Opaque(kMain));   // the about page is hidden
    // One update leaves nothing waiting to be redrawn.
    EXPECT_FALSE(editor.GetUpdateFlag());
}

TEST_F(LayoutEditorRender, ScriptedGesturesChangeWhatIsDrawn)
{
    Render();

    // The on/off button: through the effect and back on the next tick.
    Click(YPoint{30, 30});
    EXPECT_FLOAT_EQ(storage.GetNormalizedValue(0), 1.0f);
    Idle();
    EXPECT_EQ(Render()->At(30, 30), Opaque(kOn));

    // A press straight above the dial's centre: 180 degrees of 45..315.
    editor.DoMouseDown(&event, YPoint{80, 24}, 1, 0, now += 10);
    // (180 - 45) / (315 - 45) = 135 / 270 = 0.5.
    EXPECT_FLOAT_EQ(storage.GetNormalizedValue(1), 0.5f);
    EXPECT_EQ(editor.GetPaneByMouseDragged() != nullptr, true);
    Idle();
    auto dragging = Render();
    // Half of the ten steps between 11 frames is frame 5, a gray of 120.
    EXPECT_EQ(dragging->At(80, 40), Opaque(DialFrame(5)));
    EXPECT_EQ(dragging->At(100, 100), Opaque(kHoverText));  // the dial's text, on the hover layer
    // Row 89 is just above the text's rectangle, which starts at 90, so the hover layer must not
    // spill over its edge.
    EXPECT_EQ(dragging->At(100, 89), Opaque(kMain));

    // Released: the text stays for the hold time, then goes.
    editor.DoMouseUp(&event, YPoint{80, 24}, 0, 0, now += 10);
    Idle();
    // The text must still show 400 after the release and be gone at 600, so the test accepts any
    // hold time between those two.
    now += 400;
    Idle();
    EXPECT_EQ(Render()->At(100, 100), Opaque(kHoverText));
    now += 200;
    Idle();
    auto after = Render();
    EXPECT_EQ(after->At(100, 100), Opaque(kMain));
    EXPECT_EQ(after->At(80, 40), Opaque(DialFrame(5)));  // the base layer kept the dial

    // The other radio light takes the group's value.
    Click(YPoint{160, 30});
    Idle();
    auto radio = Render();
    EXPECT_EQ(radio->At(130, 30), Opaque(kLightOff));
    EXPECT_EQ(radio->At(160, 30), Opaque(kLightOn));

    // The meter follows its channel.
    vu.ResetValue(0, 1.0f);
    Idle();
    auto metered = Render();
    EXPECT_EQ(metered->At(185, 50), Opaque(kMeterHigh));

    // What the incremental redraws built equals a full redraw, pixel by pixel.
    PixelImage full(200, 120);
    // DoDraw paints everything at once, while metered came from DoUpdate after a series of partial
    // changes. Neither the clock nor a value moves between the two, so any difference means that a
    // change was not redrawn.
    editor.DoDraw(full.canvas.get(), now);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(full.At(x, y), metered->At(x, y)) << x << "," << y;
}

TEST_F(LayoutEditorRender, CommandsSwitchPages)
{
    Render();
    // Switches the button on before leaving the page, so that its value and its picture can be
    // checked for surviving the round trip.
    Click(YPoint{30, 30});
    Idle();
    EXPECT_FALSE(editor.SetEditorProperty(kQRP_EditorCommandBase + kCommandShowAbout, nullptr));
    auto about = Render();
    EXPECT_EQ(about->At(5, 5), Opaque(kAbout));
    EXPECT_EQ(about->At(100, 60), Opaque(kLogo));
    EXPECT_EQ(about->At(30, 30), Opaque(kAbout));  // main controls are not drawn...
    editor.DoMouseDown(&event, YPoint{30, 30}, 1, 0, now += 10);  // ...and not hit
    editor.DoMouseUp(&event, YPoint{30, 30}, 0, 0, now += 10);
    // The button toggles, so a press that reached it through the about page would have brought the
    // value back to 0.
    EXPECT_FLOAT_EQ(storage.GetNormalizedValue(0), 1.0f);

    EXPECT_FALSE(editor.SetEditorProperty(kQRP_EditorCommandBase + kCommandShowMain, nullptr));
    auto main = Render();
    EXPECT_EQ(main->At(5, 5), Opaque(kMain));
    EXPECT_EQ(main->At(30, 30), Opaque(kOn));
}

TEST_F(LayoutEditorRender, RenderedPageWrittenAsPngReadsBackTheSame)
{
    Click(YPoint{30, 30});
    Idle();
    auto img = Render();
    char dir[] = "/tmp/fwlayout-XXXXXX";
    const std::string folder = mkdtemp(dir);
    const std::string png = folder + "/layout-editor.png";
    ASSERT_EQ(cairo_surface_write_to_png(img->surface, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_t* back = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(back), 200);
    ASSERT_EQ(cairo_image_surface_get_height(back), 120);
    // Cairo keeps premultiplied pixels and PNG does not, but at alpha 255 the conversion loses
    // nothing, so exact equality can be asked for.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(PixelAt(back, x, y), img->At(x, y)) << x << "," << y;
    EXPECT_EQ(PixelAt(back, 30, 30), Opaque(kOn));
    cairo_surface_destroy(back);
    // The file goes first because rmdir removes only an empty folder.
    std::remove(png.c_str());
    rmdir(folder.c_str());
}

} // namespace
