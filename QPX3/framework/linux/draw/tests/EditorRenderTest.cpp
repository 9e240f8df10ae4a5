// A small editor drawn by the Cairo back-end into a PNG, checked pixel by pixel.
#include "CairoTestWrapper.h"
#include "PixelImage.h"
#include "framework/gui/YDrawMixins.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "framework/linux/draw/YLinuxEventImp.h"
#include "framework/linux/draw/YLinuxView.h"
#include "../../../gui/tests/TestStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const YColor kDark = {20, 20, 20, 0};
const YColor kGreen = {0, 200, 0, 0};
const YColor kRed = {255, 0, 0, 0};
const YColor kBlue = {0, 0, 255, 0};
const YColor kPanel = {60, 70, 80, 0};

struct Wrapper : CairoTestWrapper {
    YLinuxView view;
    // The base class hands nsView to the editor, and here it points at this object's own member. A
    // copied wrapper would still point at the view of the first one.
    Wrapper() { nsView = &view; }
};

struct Panel : YPane, YDrawBack {
    Panel(YGuiEditor* e, const YRect& r) : YPane(e) { SetSize(r); }
    void Draw(YCanvas* c, unsigned long t) override
    {
        YRect r;
        GetSize(r);
        Draw_DrawBack(c, t, r);
    }
};

// On: red, off: blue.
struct Button : YControl, YDrawBack {
    Button(YGuiEditor* e, const YRect& r, long tag) : YControl(e, r, tag) {}
    void Draw(YCanvas* c, unsigned long t) override
    {
        // The colour is chosen at draw time from the current value, so a changed value becomes
        // visible only once the control is drawn again.
        SetBackColor(GetBoolValue() ? kRed : kBlue);
        YRect r;
        GetSize(r);
        Draw_DrawBack(c, t, r);
    }
    bool MouseDown(YEvent*, const YPoint&, long, long, unsigned long) override
    {
        // Sends the opposite of the current value to the effect and sets nothing on the control
        // here. The button turns red only after an Idle has fetched the value and a Render has
        // followed.
        BroadcastValueChanged(GetTag(), GetBoolValue() ? 0.0f : 1.0f);
        return false;
    }
};

// A vertical bar filled from the bottom by the value.
struct Bar : YControl, YDrawPile {
    Bar(YGuiEditor* e, const YRect& r, long tag, YBitmap* base, YBitmap* fill) : YControl(e, r, tag)
    {
        SetPileBitmap(base, kQRP_Point00, fill, kQRP_Point00);
    }
    void Draw(YCanvas* c, unsigned long t) override
    {
        YRect r;
        GetSize(r);
        // The fill height is the value times the bar height, cut to whole pixels: 0.25 of 80 gives
        // 20, while 0.99 gives 79.2 and so 79. kFromEnd measures it from the bottom edge.
        Draw_DrawPile(c, t, r, kFromEnd, static_cast<long>(GetValue() * (r.bottom - r.top)));
    }
};

struct Label : YControl, YDrawText, YDrawLine {
    // The tag -2 lies outside the storage's three values, 0 to 2; the label shows a fixed text and
    // follows no value.
    Label(YGuiEditor* e, const YRect& r) : YControl(e, r, -2)
    {
        SetTextInfo(kQRP_WhiteColor, kQRP_AlignLeft | kQRP_AlignTop, 1, 0);
        SetLineInfo(kQRP_WhiteColor, 1, 0);
    }
    void Draw(YCanvas* c, unsigned long t) override
    {
        YRect r;
        GetSize(r);
        Draw_DrawText(c, t, r, "Mix");
        // A line paints both of its end points while a rectangle excludes right and bottom, hence
        // the two - 1. For 100,10..190,40 the line runs from 100,39 to 189,39.
        Draw_DrawLine(c, t, YPoint{r.left, r.bottom - 1}, YPoint{r.right - 1, r.bottom - 1});
    }
};

struct Editor : YGuiEditor {
    using YGuiEditor::YGuiEditor;
    Button* button = nullptr;
    void Open() override
    {
        // The panel covers the whole editor with an opaque colour, so it goes in first; drawn
        // after the controls it would hide them.
        auto* panel = new Panel(this, YRect{0, 0, 200, 100});
        panel->SetBackColor(kPanel);
        AddPane(GetRootView(), panel);
        button = new Button(this, YRect{10, 10, 30, 30}, 0);
        AddControl(button);
        AddControl(new Bar(this, YRect{50, 10, 60, 90}, 1, GetBitmap("bar_base.png"), GetBitmap("bar_fill.png")));
        AddControl(new Label(this, YRect{100, 10, 190, 40}));
        // The folder holds no file of this name. Opening and drawing must carry on with the other
        // controls, leaving only this bar out.
        AddControl(new Bar(this, YRect{70, 10, 80, 90}, 2, GetBitmap("missing.png"), GetBitmap("bar_fill.png")));
    }
};

struct EditorRender : ::testing::Test {
    // Artwork and the starting value must be in place before a test calls DoOpen, because Open
    // fetches the bitmaps by name from this folder.
    EditorRender() : storage(3)
    {
        folder.AddSolid("bar_base.png", 10, 80, kDark);
        folder.AddSolid("bar_fill.png", 10, 80, kGreen);
        wrapper.folder = folder.path;
        wrapper.storage = &storage;
        storage.SetNormalizedValue(1, 0.25f);
    }
    ~EditorRender() override
    {
        // Closes the editor while wrapper, storage and folder still exist; members are destroyed
        // only after this body has run.
        editor.DoClose();
    }
    // Draws what wants drawing into a fresh transparent image.
    std::unique_ptr<PixelImage> Render()
    {
        // A new image each time makes an untouched pixel read as 0,0,0,0, which tells "not drawn
        // this time" from "drawn with the same colour".
        auto img = std::make_unique<PixelImage>(200, 100);
        editor.DoUpdate(img->canvas.get(), 0, kQRP_Rect0000);
        return img;
    }
    void Idle()
    {
        // One timer tick, with the event built on the wrapper's view. It brings changed storage
        // values to the controls and marks those for redrawing.
        YLinuxEventImp imp(&wrapper.view);
        YEvent e(&imp);
        editor.DoIdle(&e, wrapper.view.mouse, 0, 0, e.GetTime());
    }

    // The order matters: members are destroyed in reverse, so the editor goes before the wrapper
    // it points to, and the wrapper before the storage.
    ArtFolder folder{"fwgui-editor"};
    TestStorage storage;
    Wrapper wrapper;
    Editor editor{&wrapper};
};

Pixel Opaque(const YColor& c) { return Pixel{255, c.red, c.green, c.blue}; }

TEST_F(EditorRender, FullRedrawWrittenAsPngMatchesPixelByPixel)
{
    editor.DoOpen(kQRP_Point00);
    ASSERT_TRUE(editor.GetUpdateFlag());
    auto img = Render();
    // Own records the name for removal; a leftover file would keep the folder from being deleted.
    const std::string png = folder.Own("editor.png");
    // Cairo stores colours multiplied by alpha and PNG does not. At alpha 255 the conversion
    // changes nothing, so exact comparison after the round trip is valid.
    ASSERT_EQ(cairo_surface_write_to_png(img->surface, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_t* back = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back), 200);

    EXPECT_EQ(PixelAt(back, 0, 0), Opaque(kPanel));
    EXPECT_EQ(PixelAt(back, 199, 99), Opaque(kPanel));
    EXPECT_EQ(PixelAt(back, 10, 10), Opaque(kBlue));  // button off
    EXPECT_EQ(PixelAt(back, 29, 29), Opaque(kBlue));
    EXPECT_EQ(PixelAt(back, 30, 30), Opaque(kPanel));
    // Bar at 0.25 of 80 pixels: 60 dark above, 20 green below.
    EXPECT_EQ(PixelAt(back, 55, 10), Opaque(kDark));
    EXPECT_EQ(PixelAt(back, 55, 69), Opaque(kDark));
    EXPECT_EQ(PixelAt(back, 55, 70), Opaque(kGreen));
    EXPECT_EQ(PixelAt(back, 55, 89), Opaque(kGreen));
    EXPECT_EQ(PixelAt(back, 55, 90), Opaque(kPanel));
    // A bar whose base image is missing draws nothing at all.
    EXPECT_EQ(PixelAt(back, 75, 50), Opaque(kPanel));
    // The label's underline runs along its last row, one pixel high.
    EXPECT_EQ(PixelAt(back, 100, 39), Opaque(kQRP_WhiteColor));
    EXPECT_EQ(PixelAt(back, 189, 39), Opaque(kQRP_WhiteColor));
    EXPECT_EQ(PixelAt(back, 100, 40), Opaque(kPanel));
    // The panel's red is 60 and the text's 255, so a value above 150 means a pixel about half
    // covered or more. The rows stop at 29, which keeps the underline in row 39 out of the count.
    int light = 0;  // and the text left a mark in its top-left corner
    for (int y = 10; y < 30; ++y)
        for (int x = 100; x < 130; ++x)
            light += PixelAt(back, x, y).r > 150;
    EXPECT_GT(light, 10);
    cairo_surface_destroy(back);

    EXPECT_FALSE(editor.GetUpdateFlag());
}

TEST_F(EditorRender, IncrementalRedrawTouchesOnlyWhatChanged)
{
    editor.DoOpen(kQRP_Point00);
    Render();
    Idle();
    // No value has changed since the full draw, so the tick marks nothing and the new image stays
    // empty.
    auto nothing = Render();
    EXPECT_EQ(nothing->At(15, 15), Pixel{});

    // A click toggles the button through the effect; the next tick brings the
    // value back and only the button redraws.
    YLinuxEventImp imp(&wrapper.view);
    YEvent e(&imp);
    editor.DoMouseDown(&e, YPoint{15, 15}, 1, 0, 1);
    editor.DoMouseUp(&e, YPoint{15, 15}, 0, 0, 2);
    EXPECT_FLOAT_EQ(storage.GetNormalizedValue(0), 1.0f);
    // Written straight to the storage, without passing through a control. The bar must pick it up
    // on the tick: half of 80 is 40 pixels, so green starts at row 90 - 40 = 50 and row 49 is
    // still dark.
    storage.SetNormalizedValue(1, 0.5f);  // and the effect moves the bar
    Idle();
    ASSERT_TRUE(editor.GetUpdateFlag());
    auto changed = Render();
    EXPECT_EQ(changed->At(15, 15), Opaque(kRed));
    EXPECT_EQ(changed->At(55, 50), Opaque(kGreen));
    EXPECT_EQ(changed->At(55, 49), Opaque(kDark));
    EXPECT_EQ(changed->At(0, 0), Pixel{});  // the panel was not drawn again
    // This pixel is on the label's underline, white after the full draw; it stays empty because
    // the label did not change.
    EXPECT_EQ(changed->At(120, 39), Pixel{});
}

} // namespace
