#include "framework/gui/YFrameworkConstants.h"

#include "TestEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Usable where only constants are: nothing waits for a file's initialiser.
static_assert(kQRP_TransparentColor.red == 255 && kQRP_TransparentColor.green == 0 &&
                  kQRP_TransparentColor.blue == 255 && kQRP_TransparentColor.reserved == 0,
              "the transparent key is magenta");
static_assert(kQRP_Rect0000.right == 0 && kQRP_Point00.h == 0, "zero constants");

// A canvas made during static initialisation, before any test runs.
struct EarlyCanvas : YCanvas {
    bool IsOffscreen() override { return true; }
    YCanvasImp* GetCanvasImp() override { return nullptr; }
    YCanvasImp* CreateOffscreenCanvasImp(const YRect&) override { return nullptr; }
};
EarlyCanvas gEarlyCanvas;
YBitmap gEarlyBitmap(nullptr);

TEST(FrameworkConstants, FreshCanvasesAndBitmapsKeyOnMagenta)
{
    YColor early = kQRP_BlackColor, earlyBitmap = kQRP_BlackColor;
    EXPECT_TRUE(QRP_SameColor(gEarlyCanvas.GetTransparentColor(early), YColor{255, 0, 255, 0}));
    EXPECT_TRUE(QRP_SameColor(gEarlyBitmap.GetTransparentColor(earlyBitmap), YColor{255, 0, 255, 0}));
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas(&imp);
    YBitmap bitmap(new FakeBitmapImp("b.png"));
    YColor c = kQRP_BlackColor, b = kQRP_BlackColor;
    EXPECT_TRUE(QRP_SameColor(canvas.GetTransparentColor(c), kQRP_MagentaColor));
    EXPECT_TRUE(QRP_SameColor(bitmap.GetTransparentColor(b), kQRP_MagentaColor));
}

TEST(FrameworkConstants, PlatformStringIsTheSdks)
{
    EXPECT_STREQ(kQRP_PlatformString, Ostrel::kPlatformString);
}

// The meter fade moves 1 - e^-0.1 of the way per tick (plus a tiny fixed
// step): the first tick after power-off leaves e^-0.1 to single precision.
TEST(FrameworkConstants, MeterFadeStepIsOneMinusEToTheMinusOneTenth)
{
    TestStorage storage(1);
    TestWrapper wrapper;
    wrapper.storage = &storage;
    TestEditor editor(&wrapper);
    editor.DoOpen(kQRP_Point00);
    editor.SetPluginPower(false);
    editor.CalcVuDecay();
    const float speed = static_cast<float>(1.0 - std::exp(-0.1));
    EXPECT_FLOAT_EQ(speed, 0.0951626f);
    EXPECT_FLOAT_EQ(editor.GetVuCoef(), 1.0f - speed - 1.2e-7f);
}

} // namespace
