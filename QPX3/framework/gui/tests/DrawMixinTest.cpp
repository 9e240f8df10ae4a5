/*
 * Checks the drawing helpers that controls inherit, first each on its own and then inside finished
 * controls. Drawing goes to a canvas that records each operation as text, so the tests compare the
 * exact operations and their order. In a bitmapCopy entry the first four numbers are the target
 * rectangle, and the pair after @ is the point in the bitmap where the copy starts. The log keeps
 * growing until it is cleared, so a test clears it between runs that it wants to compare
 * separately.
 */
#include "framework/gui/YDrawMixins.h"

#include "RecordingCanvasImp.h"
#include "framework/gui/YButton.h"
#include "framework/gui/YDial.h"
#include "framework/gui/YPicture.h"
#include "framework/gui/YSlider.h"
#include "framework/gui/YTextEdit.h"
#include "framework/gui/YVuMeter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace {

using Log = std::vector<std::string>;

// Members are built in this order and destroyed in reverse, so imp has to stay ahead of the canvas
// that points to it.
struct Fixture : ::testing::Test {
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas{&imp};
    YBitmap bitmap{new FakeBitmapImp("strip.png")};
    YBitmap fill{new FakeBitmapImp("fill.png")};
};

using DrawMixin = Fixture;

// SetBackColor stores the colour and also switches to it. DrawBackOff keeps the colour, so
// DrawBackColor brings back the same white; of the five draws only the second and fourth leave a
// fill.
TEST_F(DrawMixin, BackKindsAndSwitches)
{
    YDrawBack back;
    back.Draw_DrawBack(&canvas, 0, YRect{0, 0, 4, 4});
    EXPECT_TRUE(imp.Log().empty());
    back.SetBackColor(kQRP_WhiteColor);
    back.Draw_DrawBack(&canvas, 0, YRect{0, 0, 4, 4});
    back.DrawBackOff();
    back.Draw_DrawBack(&canvas, 0, YRect{0, 0, 4, 4});
    back.DrawBackColor();
    back.Draw_DrawBack(&canvas, 0, YRect{0, 0, 4, 4});
    back.DrawBackBitmap();  // no bitmap set: nothing
    back.Draw_DrawBack(&canvas, 0, YRect{0, 0, 4, 4});
    EXPECT_EQ(imp.Log(), (Log{"color 255,255,255 a255", "fill 0,0,4,4", "color 255,255,255 a255", "fill 0,0,4,4"}));
}

// A frame outside 0..9 is held at the nearer end: -3 draws frame 0 and 99 draws frame 9. With a
// frame height of 0 the rectangle's height, 20, is used, so frame 9 starts at 2 + 9 * 20 = 182.
TEST_F(DrawMixin, AnimFramesAreLimited)
{
    YDrawAnim anim;
    anim.SetAnimBitmap(&bitmap, 10, 0, YPoint{1, 2});
    const YRect rect = {0, 0, 30, 20};
    anim.Draw_DrawAnim(&canvas, 0, rect, -3);
    anim.Draw_DrawAnim(&canvas, 0, rect, 99);
    anim.Draw_DrawAnim(&canvas, 0, rect, 2);
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 0,0,30,20 @1,2", "bitmapCopy 0,0,30,20 @1,182", "bitmapCopy 0,0,30,20 @1,42"}));

    imp.Log().clear();
    YDrawAnim empty;
    empty.SetAnimBitmap(&bitmap, 0, 0, kQRP_Point00);  // no frames
    empty.Draw_DrawAnim(&canvas, 0, rect, 0);
    EXPECT_TRUE(imp.Log().empty());
}

// Cells lie below each other in the order of the table: '7' is at 100 + 7 * 8 = 156. A character
// the table lacks, such as 'x', draws the first cell and still takes up its width.
TEST_F(DrawMixin, BitmapFontsPickCellsFromTheirTables)
{
    YDrawFont font;
    font.SetFontBitmap(&bitmap, "0123456789", 6, 8, kQRP_AlignLeft | kQRP_AlignTop, YPoint{0, 100});
    font.Draw_DrawFont(&canvas, 0, YRect{10, 10, 100, 30}, "7x");
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 10,10,16,18 @0,156", "bitmapCopy 16,10,22,18 @0,100"}));

    imp.Log().clear();
    // Here no table is needed: the code divided by 16 gives the column and the remainder the row.
    // Two cells of 6 pixels set to the right start at 100 - 12 = 88. 0xE9 is negative where char
    // is signed, so it has to be read as unsigned to find its cell.
    YDrawAsciiFont ascii;
    ascii.SetAsciiFontBitmap(&bitmap, 6, 8, 0, kQRP_Point00);  // right, bottom
    const char text[] = {'A', static_cast<char>(0xE9), 0};
    ascii.Draw_DrawAsciiFont(&canvas, 0, YRect{0, 0, 100, 30}, text);
    // 'A' = 65: column 4, row 1; 0xE9 = 233: column 14, row 9.
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 88,22,94,30 @24,8", "bitmapCopy 94,22,100,30 @84,72"}));
}

// The bar is cut in two at the amount, and each piece is copied from the matching place in its own
// bitmap, so the picture does not shift as the amount changes. Flag 8 fills from the far end: 30
// of 100 then covers 70..100, copied from 70.
TEST_F(DrawMixin, PileSplitsTheBar)
{
    YDrawPile pile;
    pile.SetPileBitmap(&bitmap, YPoint{0, 0}, &fill, YPoint{0, 50});
    const YRect bar = {0, 0, 100, 10};
    struct Case {
        long flags, amount;
        Log expected;
    };
    const Case kCases[] = {
        {1, 30, {"bitmapCopy 30,0,100,10 @30,0", "bitmapCopy 0,0,30,10 @0,50"}},
        {9, 30, {"bitmapCopy 0,0,70,10 @0,0", "bitmapCopy 70,0,100,10 @70,50"}},
    };
    for (const Case& k : kCases) {
        imp.Log().clear();
        pile.Draw_DrawPile(&canvas, 0, bar, k.flags, k.amount);
        EXPECT_EQ(imp.Log(), k.expected) << k.flags;
    }
    imp.Log().clear();
    // Amounts are held within the length of the bar, and a piece with no width is left out rather
    // than copied empty.
    pile.Draw_DrawPile(&canvas, 0, bar, 1, 150);  // as 100: base empty, skipped
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 0,0,100,10 @0,50"}));
    imp.Log().clear();
    pile.Draw_DrawPile(&canvas, 0, bar, 1, -5);  // as 0
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 0,0,100,10 @0,0"}));
}

// Longer names are cut without an error. Reading fontName back as a C string also shows that the
// end mark follows the 255th character.
TEST_F(DrawMixin, TextKeepsAt255CharactersOfAFontName)
{
    YDrawText text;
    const std::string name(300, 'n');
    text.SetTextInfo2(kQRP_BlackColor, 0, name.c_str(), 11, 0);
    YDrawText::QRP_DrawText_DrawInfo info;
    text.GetTextDrawInfo(info);
    EXPECT_EQ(std::string(info.fontName), name.substr(0, 255));
    EXPECT_EQ(info.kind, 2);
}

// The comparison is between pointers, so the row returned is the table's own and not a copy.
// Callers have to check for null before they use an index from it.
TEST_F(DrawMixin, AnimationTypesPickTheirRowOrNothing)
{
    const long table[2][3] = {{0, -1, 1}, {0, 1, 2}};
    EXPECT_EQ(QRP_AnimIndexRow(table, 0), table[0]);
    EXPECT_EQ(QRP_AnimIndexRow(table, 1), table[1]);
    for (long outside : {-1L, 2L, 100L})
        EXPECT_EQ(QRP_AnimIndexRow(table, outside), nullptr) << outside;
}

// Every control drawn with the shared looks: Draw takes the normal records,
// DisableDraw the disabled ones, and both show the same frame. Value 0.5 with
// four items is item 2, the "on" state of the buttons.
template <class C>
std::unique_ptr<YControl> Dressed(C* c, YBitmap* strip)
{
    c->SetBackColor(kQRP_WhiteColor);
    c->SetDisableBackColor(kQRP_BlackColor);
    // The plain bitmap picture and click button have no frames and do not derive from YDrawAnim,
    // so these calls would not compile for them.
    if constexpr (std::is_base_of_v<YDrawAnim, C>) {
        c->SetAnimBitmap(strip, 8, 20, YPoint{0, 0});
        // Starts 100 pixels further right in the same strip, which lets the log tell the two looks
        // apart.
        c->SetDisableAnimBitmap(strip, 8, 20, YPoint{100, 0});
    }
    c->SetResolution(1.0f / 3.0f);
    c->SetValue(2.0f / 3.0f);
    // No editor takes the control in, so the pointer owns it and deletes it through YControl.
    return std::unique_ptr<YControl>(c);
}

TEST_F(DrawMixin, ControlsDrawTheNormalOrTheDisabledLook)
{
    const YRect r = {10, 20, 40, 40};
    struct Case {
        const char* name;
        std::function<std::unique_ptr<YControl>()> make;
        long frame;  // -1: a background only
    };
    // The value 2 / 3 is item 2 for the switches. With 8 frames the dial rounds 2 / 3 * 7 = 4.67
    // to 5, and the slider and the meter cut 2 / 3 * 8 = 5.33 to 5.
    const Case cases[] = {
        {"bitmap picture", [&] { return Dressed(new YBitmapPicture(nullptr, r, 0), &bitmap); }, -1},
        {"bitmap click button", [&] { return Dressed(new YBitmapClickButton(nullptr, r, 0), &bitmap); }, -1},
        {"anim picture: the item", [&] { return Dressed(new YAnimPicture(nullptr, r, 0), &bitmap); }, 2},
        {"anim dial: the nearest of 8", [&] { return Dressed(new YAnimDial(nullptr, r, 0), &bitmap); }, 5},
        {"anim slider: trunc of 8", [&] { return Dressed(new YAnimSlider(nullptr, r, 0), &bitmap); }, 5},
        {"meter: trunc of 8", [&] { return Dressed(new YAnimVuMeter(nullptr, r, 0), &bitmap); }, 5},
        {"rotary switch: the item", [&] { return Dressed(new YAnimRotarySwitch(nullptr, r, 0), &bitmap); }, 2},
        {"slide switch: the item", [&] { return Dressed(new YAnimSlideSwitch(nullptr, r, 0), &bitmap); }, 2},
        {"toggle switch: on", [&] { return Dressed(new YAnimToggleSwitch(nullptr, r, 0), &bitmap); }, 2},
        {"click button: not pressed", [&] { return Dressed(new YAnimClickButton(nullptr, r, 0), &bitmap); }, 0},
        {"on-off button: on", [&] { return Dressed(new YAnimOnOffButton(nullptr, r, 0), &bitmap); }, 2},
        {"8-frame button: on", [&] { return Dressed(new Y8AnimOnOffButton(nullptr, r, 0), &bitmap); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<YControl> control = c.make();
        for (bool disabled : {false, true}) {
            imp.Log().clear();
            if (disabled)
                control->DisableDraw(&canvas, 0);
            else
                control->Draw(&canvas, 0);
            Log expected = {disabled ? "color 0,0,0 a255" : "color 255,255,255 a255", "fill 10,20,40,40"};
            // Frames are 20 high, so frame 5 is expected at 0,100 for the normal look and at
            // 100,100 for the disabled one.
            if (c.frame >= 0)
                expected.push_back("bitmapCopy 10,20,40,40 @" + std::string(disabled ? "100," : "0,") +
                                   std::to_string(c.frame * 20));
            EXPECT_EQ(imp.Log(), expected) << (disabled ? "disabled" : "normal");
        }
    }
}

// Both looks share one text rectangle but have their own colour, alignment and font. The corner at
// (10, 20) moves 2,3,20,15 to 12,23,30,35, and the text goes on after the background.
TEST_F(DrawMixin, TextEditsDrawTheNormalOrTheDisabledLook)
{
    const YRect r = {10, 20, 40, 40};
    YDrawTextEdit edit(nullptr, r, 0);
    edit.SetBackColor(kQRP_WhiteColor);
    edit.SetDisableBackColor(kQRP_BlackColor);
    edit.SetTextInfo(kQRP_GrayColor, kQRP_AlignLeft, 1, 0);
    edit.SetDisableTextInfo(kQRP_MagentaColor, kQRP_AlignRight, 2, 0);
    edit.SetFontSize(YRect{2, 3, 20, 15});  // the text rectangle, from the control's corner
    edit.SetText("12");
    edit.Draw(&canvas, 0);
    edit.DisableDraw(&canvas, 0);
    EXPECT_EQ(imp.Log(), (Log{"color 255,255,255 a255", "fill 10,20,40,40", "color 128,128,128 a255", "font 1 0",
                              "text 12 f1 12,23,30,35", "color 0,0,0 a255", "fill 10,20,40,40",
                              "color 255,0,255 a255", "font 2 0", "text 12 f4 12,23,30,35"}));

    imp.Log().clear();
    YAsciiFontTextEdit ascii(nullptr, r, 0);
    // No back colour is set on this control, so the cell is the only thing drawn. 'A' is at 4 * 5
    // = 20 across and 1 * 7 = 7 down, and the disabled look adds its own 200.
    ascii.SetAsciiFontBitmap(&bitmap, 5, 7, kQRP_AlignLeft | kQRP_AlignTop, YPoint{0, 0});
    ascii.SetDisableAsciiFontBitmap(&bitmap, 5, 7, kQRP_AlignLeft | kQRP_AlignTop, YPoint{200, 0});
    ascii.SetText("A");  // code 65: column 4, row 1
    ascii.Draw(&canvas, 0);
    ascii.DisableDraw(&canvas, 0);
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 10,20,15,27 @20,7", "bitmapCopy 10,20,15,27 @220,7"}));

    imp.Log().clear();
    YFontTextEdit font(nullptr, r, 0);
    // '2' is the third character of the table, so its cell starts at 2 * 7 = 14 in both looks, and
    // only the horizontal start differs.
    font.SetFontBitmap(&bitmap, "0123456789", 5, 7, kQRP_AlignLeft | kQRP_AlignTop, YPoint{0, 0});
    font.SetDisableFontBitmap(&bitmap, "0123456789", 5, 7, kQRP_AlignLeft | kQRP_AlignTop, YPoint{300, 0});
    font.SetText("2");
    font.Draw(&canvas, 0);
    font.DisableDraw(&canvas, 0);
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 10,20,15,27 @0,14", "bitmapCopy 10,20,15,27 @300,14"}));
}

} // namespace
