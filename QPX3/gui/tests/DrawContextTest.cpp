// The pixel geometry of the drawing context on Cairo image surfaces.
#include "GuiTestSupport.h"

#include "gui/cfont.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

using namespace QPXGUI;
using namespace guitest;

namespace {

// Cairo and fontconfig keep font caches for the life of the process; they are
// released after the last test so that the leak checker sees only our memory.
struct ReleaseFontCaches : ::testing::Environment {
    void TearDown() override
    {
        CFontDesc::cleanup();
        cairo_debug_reset_static_data();
        FcFini();
    }
};
const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

const uint32_t kWhite = 0xFFFFFFFFu;
const uint32_t kBlack = 0xFF000000u;

class DrawTest : public ::testing::Test {
protected:
    ~DrawTest() override { context->forget(); }
    // Columns (or rows) lit in a row (or column).
    std::vector<int> litColumns(int y) const
    {
        std::vector<int> lit;
        for (int x = 0; x < 40; ++x)
            if (canvas.pixel(x, y) != kBlack)
                lit.push_back(x);
        return lit;
    }
    Canvas canvas{40, 40};
    CDrawContext* context = new CDrawContext(nullptr, canvas.cr, nullptr);
};

} // namespace

TEST_F(DrawTest, OnePixelFrameCoversTheHalfOpenRectangle)
{
    context->setFrameColor(kWhiteCColor);
    context->drawRect(CRect(10, 10, 20, 20));
    EXPECT_EQ(kWhite, canvas.pixel(10, 10));
    EXPECT_EQ(kWhite, canvas.pixel(19, 19));
    EXPECT_EQ(kWhite, canvas.pixel(19, 10));
    EXPECT_EQ(kWhite, canvas.pixel(10, 19));
    EXPECT_EQ(kBlack, canvas.pixel(20, 15));
    EXPECT_EQ(kBlack, canvas.pixel(15, 20));
    EXPECT_EQ(kBlack, canvas.pixel(9, 15));
    EXPECT_EQ(kBlack, canvas.pixel(15, 15));
    EXPECT_EQ((std::vector<int>{10, 19}), litColumns(15));
}

TEST_F(DrawTest, OddWidthFillFollowsTheShiftedPathEvenWidthTheWholeRect)
{
    context->setFillColor(kRedCColor);
    context->drawRect(CRect(0, 0, 10, 10), kDrawFilled);
    EXPECT_EQ(argb(kRedCColor), canvas.pixel(8, 8));
    EXPECT_EQ(kBlack, canvas.pixel(9, 5));
    context->setLineWidth(2);
    // Even width: the unshifted path (20, 21) to (29, 30).
    context->drawRect(CRect(20, 20, 30, 30), kDrawFilled);
    EXPECT_EQ(argb(kRedCColor), canvas.pixel(20, 21));
    EXPECT_EQ(argb(kRedCColor), canvas.pixel(28, 29));
    EXPECT_EQ(kBlack, canvas.pixel(25, 20));
    EXPECT_EQ(kBlack, canvas.pixel(29, 25));
}

TEST_F(DrawTest, FilledRectWithOffsetAndClip)
{
    context->setFillColor(kRedCColor);
    context->setOffset(CPoint(5, 5));
    context->setClipRect(CRect(0, 0, 8, 8));  // (5, 5, 13, 13) on the surface
    context->drawRect(CRect(0, 0, 20, 20), kDrawFilled);
    EXPECT_EQ(argb(kRedCColor), canvas.pixel(5, 5));
    EXPECT_EQ(argb(kRedCColor), canvas.pixel(12, 12));
    EXPECT_EQ(kBlack, canvas.pixel(13, 13));
    EXPECT_EQ(kBlack, canvas.pixel(4, 6));
}

TEST_F(DrawTest, DashUsesTheLineWidthForBothLengths)
{
    context->setFrameColor(kWhiteCColor);
    context->setLineWidth(3);
    context->setLineStyle(kLineOnOffDash);
    context->moveTo(CPoint(0, 10));
    context->lineTo(CPoint(30, 10));
    // Odd width: shifted to x + 0.5, so dashes of 3 on, 3 off from 0.5.
    const std::vector<int> lit = litColumns(9);
    ASSERT_FALSE(lit.empty());
    // Runs of 3 lit columns, 3 dark ones between them.
    std::vector<int> runs, gaps;
    int run = 1;
    for (size_t i = 1; i <= lit.size(); ++i) {
        if (i < lit.size() && lit[i] == lit[i - 1] + 1) {
            ++run;
            continue;
        }
        runs.push_back(run);
        if (i < lit.size())
            gaps.push_back(lit[i] - lit[i - 1] - 1);
        run = 1;
    }
    ASSERT_GE(runs.size(), 4u);
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        EXPECT_EQ(3, runs[i]);
    for (int gap : gaps)
        EXPECT_EQ(3, gap);
    EXPECT_EQ(CPoint(30, 10), context->getPenLocation());
}

TEST_F(DrawTest, LineToMovesThePenEvenWithoutCairo)
{
    auto* headless = new CDrawContext(nullptr, nullptr, nullptr);
    headless->moveTo(CPoint(1, 2));
    headless->lineTo(CPoint(7, 9));
    EXPECT_EQ(CPoint(7, 9), headless->getPenLocation());
    EXPECT_EQ(-1, headless->getStringWidthUTF8("abc"));
    headless->forget();
}

TEST_F(DrawTest, CentredTextStartsHalfItsWidthLeftOfTheMiddleOnTheBaseline)
{
    // Underlined, so the ink of the line shows where the text starts and its baseline.
    CFontDesc* font = new CFontDesc("Helvetica", 12, kUnderlineFace);
    context->setFont(font);
    font->forget();
    context->setFontColor(kWhiteCColor);
    const char* text = "mmmmm";
    const CCoord width = context->getStringWidthUTF8(text);
    ASSERT_GT(width, 0);
    context->drawStringUTF8(text, CRect(0, 0, 100, 20), kCenterText, false);
    const int x = int(50.f - float(width) * 0.5f);
    // Baseline 20 + 6 - 10 - 1 = 15; the underline lies on the row below.
    int first = -1;
    for (int i = 0; i < 40 && first < 0; ++i)
        if (canvas.pixel(i, 16) != kBlack)
            first = i;
    EXPECT_EQ(x, first);
    EXPECT_EQ(kBlack, canvas.pixel(x, 17));
    // With a width of 41 the text starts at 29.
    EXPECT_EQ(29, CCoord(50.f - 41.f * 0.5f));
}

TEST_F(DrawTest, TextWiderThanItsRectangleIsClipped)
{
    context->setFont(kNormalFontBig);
    context->setFontColor(kWhiteCColor);
    context->drawStringUTF8("WWWWWWWWWW", CRect(10, 0, 20, 20), kLeftText, false);
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(kBlack, canvas.pixel(9, y));
        EXPECT_EQ(kBlack, canvas.pixel(20, y));
    }
    bool inked = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            inked = inked || canvas.pixel(x, y) != kBlack;
    EXPECT_TRUE(inked);
}

TEST_F(DrawTest, SetFontKeepsTheSameObjectForItsOwnSizeAndStyle)
{
    const int64_t before = kNormalFont->getNbReference();
    context->setFont(kNormalFont, 12, 0);
    EXPECT_EQ(kNormalFont, context->getFont());
    EXPECT_EQ(before + 1, kNormalFont->getNbReference());
    context->setFont(kNormalFont, 20);
    EXPECT_NE(kNormalFont, context->getFont());
    EXPECT_EQ(20, context->getFont()->getSize());
    EXPECT_EQ(before, kNormalFont->getNbReference());
}

TEST(Offscreen, CopyFromPutsTheSourceOffsetOnTheDestinationCorner)
{
    auto* offscreen = new COffscreenContext(nullptr, 10, 10, kBlackCColor);
    ASSERT_TRUE(offscreen->hasContext());
    offscreen->setFillColor(kGreenCColor);
    // Odd width: the fill follows the shifted path, one pixel short.
    offscreen->drawRect(CRect(4, 4, 7, 7), kDrawFilled);
    Canvas canvas(40, 40);
    auto* screen = new CDrawContext(nullptr, canvas.cr, nullptr);
    screen->setOffset(CPoint(10, 0));
    offscreen->copyFrom(screen, CRect(10, 10, 20, 20), CPoint(4, 4));
    // The green square (4, 4) lands on (10 + 10, 10).
    EXPECT_EQ(argb(kGreenCColor), canvas.pixel(20, 10));
    EXPECT_EQ(argb(kGreenCColor), canvas.pixel(21, 11));
    EXPECT_EQ(0xFF000000u, canvas.pixel(22, 12));
    EXPECT_EQ(0xFF000000u, canvas.pixel(19, 10));  // outside the destination
    screen->forget();
    offscreen->forget();
}

TEST(Offscreen, NonPositiveSizesHaveNoContextAndANormalisedClip)
{
    auto* offscreen = new COffscreenContext(nullptr, -5, 10);
    EXPECT_FALSE(offscreen->hasContext());
    CRect clip;
    offscreen->getClipRect(clip);
    EXPECT_EQ(CRect(-5, 0, 0, 10), clip);
    offscreen->drawRect(CRect(0, 0, 3, 3), kDrawFilled);  // nothing to draw on
    offscreen->forget();
}

TEST(Offscreen, HugeSizesAreRefusedWithoutWrapping)
{
    // 70000 x 70000 x 4 bytes wraps in 32 bits; the context refuses the size.
    auto* offscreen = new COffscreenContext(nullptr, 70000, 70000);
    EXPECT_FALSE(offscreen->hasContext());
    offscreen->forget();
}

TEST(Offscreen, DrawingIntoABitmapLandsInItsPixels)
{
    CBitmap* bitmap = stripBitmap(4, 4, {kBlackCColor});
    auto* offscreen = new COffscreenContext(nullptr, bitmap, true);
    offscreen->setFillColor(kYellowCColor);
    offscreen->drawRect(CRect(0, 0, 2, 4), kDrawFilled);
    offscreen->forget();
    const uint8_t* p = bitmap->getHandle();
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ(255, p[1]);
    EXPECT_EQ(255, p[2]);
    EXPECT_EQ(0, p[3]);
    EXPECT_EQ(0, p[(3 * 4 + 3) * 4 + 1]);  // the right half stays black
    bitmap->forget();
}
