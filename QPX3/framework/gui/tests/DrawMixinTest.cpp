#include "framework/gui/YDrawMixins.h"

#include "RecordingCanvasImp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Log = std::vector<std::string>;

struct Fixture : ::testing::Test {
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas{&imp};
    YBitmap bitmap{new FakeBitmapImp("strip.png")};
    YBitmap fill{new FakeBitmapImp("fill.png")};
};

using DrawMixin = Fixture;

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

TEST_F(DrawMixin, BitmapFontsPickCellsFromTheirTables)
{
    YDrawFont font;
    font.SetFontBitmap(&bitmap, "0123456789", 6, 8, kQRP_AlignLeft | kQRP_AlignTop, YPoint{0, 100});
    font.Draw_DrawFont(&canvas, 0, YRect{10, 10, 100, 30}, "7x");
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 10,10,16,18 @0,156", "bitmapCopy 16,10,22,18 @0,100"}));

    imp.Log().clear();
    YDrawAsciiFont ascii;
    ascii.SetAsciiFontBitmap(&bitmap, 6, 8, 0, kQRP_Point00);  // right, bottom
    const char text[] = {'A', static_cast<char>(0xE9), 0};
    ascii.Draw_DrawAsciiFont(&canvas, 0, YRect{0, 0, 100, 30}, text);
    // 'A' = 65: column 4, row 1; 0xE9 = 233: column 14, row 9.
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 88,22,94,30 @24,8", "bitmapCopy 94,22,100,30 @84,72"}));
}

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
    pile.Draw_DrawPile(&canvas, 0, bar, 1, 150);  // as 100: base empty, skipped
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 0,0,100,10 @0,50"}));
    imp.Log().clear();
    pile.Draw_DrawPile(&canvas, 0, bar, 1, -5);  // as 0
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 0,0,100,10 @0,0"}));
}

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

} // namespace
