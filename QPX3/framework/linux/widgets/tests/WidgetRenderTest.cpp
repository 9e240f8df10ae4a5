// The menu and text-edit widgets drawn by the Cairo back-end, checked by
// their pixels.
#include "LinuxWidgetFixture.h"
#include "../../draw/tests/PixelImage.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const YColor kPaper = {250, 250, 240, 0};
const YColor kInk = {0, 0, 0, 0};
const YColor kSlate = {40, 50, 60, 0};

// Alpha comes first in a Pixel. The colour's own fourth component is ignored, so kPaper with 0
// there still compares as fully opaque 255.
Pixel Opaque(const YColor& c) { return Pixel{255, c.red, c.green, c.blue}; }

// Pixels of rect that are neither transparent nor the background.
int Marks(const PixelImage& img, const YRect& r, const YColor& back)
{
    // Right and bottom are exclusive, so YRect{10, 5, 70, 25} ends at pixel (69, 24). Partly
    // blended edge pixels of a glyph count too, as they differ from back.
    int n = 0;
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x)
            if (img.Set(int(x), int(y)) && !(img.At(int(x), int(y)) == Opaque(back)))
                ++n;
    return n;
}

TEST(WidgetRender, MenuShowsItsCurrentItemOverItsBackground)
{
    LinuxWrapper wrapper;
    TestEditor editor{&wrapper};
    YDrawMatrixMenu* menu = YDrawMatrixMenu::Create(&editor, YRect{10, 5, 70, 25}, 0, kInk, kPaper,
                                                    kQRP_AlignLeft | kQRP_AlignMiddle, 1, 0, 0, 4);
    // The image is larger than the menu's rectangle, so the pixels just outside it, (70, 24) and
    // (9, 5), can show that nothing spills over.
    PixelImage img(80, 30);
    menu->DoDraw(img.canvas.get(), 0);  // nothing current: background only
    EXPECT_EQ(img.At(10, 5), Opaque(kPaper));
    EXPECT_EQ(img.At(69, 24), Opaque(kPaper));
    EXPECT_FALSE(img.Set(70, 24));
    EXPECT_FALSE(img.Set(9, 5));
    EXPECT_EQ(Marks(img, YRect{10, 5, 70, 25}, kPaper), 0);

    menu->AddItem("Hall");
    menu->SetCurrentIndex(0);
    // Drawn onto the same image: the background had no marks before, so any mark found now comes
    // from the item's text.
    menu->DoDraw(img.canvas.get(), 0);
    EXPECT_GT(Marks(img, YRect{10, 5, 40, 25}, kPaper), 10);  // the word, at the left
    EXPECT_EQ(Marks(img, YRect{50, 5, 70, 25}, kPaper), 0);
    delete menu;
}

TEST(WidgetRender, TextEditDrawsItsValueUntilTheFieldOpens)
{
    RecordingField field;
    LinuxWrapper wrapper;
    wrapper.field = &field;
    TestEditor editor{&wrapper};
    YDrawTextEdit* edit =
        YDrawTextEdit::Create(&editor, YRect{0, 0, 60, 20}, 0, kQRP_WhiteColor, kQRP_AlignCenter | kQRP_AlignMiddle,
                              1, 0, 3);
    edit->SetBackColor(kSlate);
    // 0.42f times 100 is slightly below 42, and "%.0f" rounds it to "42".
    edit->SetTextConvProc([](float v, char* text) { std::snprintf(text, 256, "%.0f", double(v) * 100.0); });
    edit->SetValue(0.42f);

    PixelImage img(60, 20);
    edit->DoDraw(img.canvas.get(), 0);
    EXPECT_EQ(img.At(0, 0), Opaque(kSlate));
    EXPECT_EQ(img.At(59, 19), Opaque(kSlate));
    EXPECT_GT(Marks(img, YRect{15, 0, 45, 20}, kSlate), 10);  // "42", centred
    EXPECT_EQ(Marks(img, YRect{0, 0, 12, 20}, kSlate), 0);

    // While the host's field is open the control leaves the area to it.
    ASSERT_TRUE(edit->DoTakeFocus(nullptr, YPoint{5, 5}, kQRP_ButtonPrimary | kQRP_ButtonDoubleClick, 0, 0));
    // A fresh image is needed, because the first one already holds the drawn background and would
    // hide whether this call paints.
    PixelImage open(60, 20);
    edit->DoDraw(open.canvas.get(), 0);
    EXPECT_FALSE(open.Set(0, 0));
    EXPECT_FALSE(open.Set(30, 10));
    delete edit;
}

} // namespace
