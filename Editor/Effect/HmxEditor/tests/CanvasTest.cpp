// The Qt canvas: exact fills, aligned text, keyed and blended copies.
#include "QtTestApp.h"
#include "YM7QCanvasImp.h"

#include "FifoRescue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const YColor kRed{255, 0, 0, 0};
const YColor kWhite{255, 255, 255, 0};

// Fixture for canvas tests: the application object exists before any drawing, as Qt's fonts need
// it, and the static helpers draw on a fresh canvas and measure the result.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { hmxtest::ensureApp(); }

    // What draw(canvas) leaves on a new canvas of the given bounds, drawn
    // between BeginDrawing and EndDrawing.
    template <typename Draw>
    static QImage drawn(const YRect& bounds, Draw draw)
    {
        YM7QOffscreenCanvasImp canvas(bounds);
        canvas.BeginDrawing();
        draw(canvas);
        canvas.EndDrawing();
        return canvas.image();
    }

    // The bounding box of the pixels that are not transparent.
    static QRect inked(const QImage& image)
    {
        // A null QRect united with a pixel gives just that pixel, so the box starts at the first
        // ink and stays empty for a blank image.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

TEST_F(CanvasTest, FillRectCoversRightMinusLeftByBottomMinusTop)
{
    const QImage image = drawn(YRect{0, 0, 40, 30}, [](YM7QOffscreenCanvasImp& canvas) {
        canvas.SetColor(kRed, 255);
        canvas.FillRect(YRect{10, 10, 20, 15});
    });
    // Right and bottom are exclusive: columns 10 to 19 and rows 10 to 14. The count catches gaps
    // and blended edges, the box a wrong position.
    EXPECT_EQ(hmxtest::countRgb(image, qRgb(255, 0, 0)), 10 * 5);
    EXPECT_EQ(inked(image), QRect(10, 10, 10, 5));
}

// An outline drawn with the 3 pixel pen would push the box out past the rectangle, so the fill
// must not stroke its edge.
TEST_F(CanvasTest, FillRectKeepsItsSizeWithAWidePen)
{
    const QImage image = drawn(YRect{0, 0, 40, 30}, [](YM7QOffscreenCanvasImp& canvas) {
        canvas.SetPenWidth(3);
        canvas.SetColor(kRed, 255);
        canvas.FillRect(YRect{10, 10, 20, 15});
    });
    EXPECT_EQ(inked(image), QRect(10, 10, 10, 5));
}

TEST_F(CanvasTest, FrameRectRunsThroughItsFourCorners)
{
    const QImage image = drawn(YRect{0, 0, 40, 30}, [](YM7QOffscreenCanvasImp& canvas) {
        canvas.SetColor(kRed, 255);
        canvas.FrameRect(YRect{5, 5, 15, 12});
    });
    // Unlike a fill, the frame includes its right and bottom: columns 5 to 15 and rows 5 to 12, so
    // 11 by 8 pixels. QRect built from two points is inclusive as well.
    EXPECT_EQ(inked(image), QRect(QPoint(5, 5), QPoint(15, 12)));
    EXPECT_EQ(qAlpha(image.pixel(10, 8)), 0) << "a frame is not filled";
}

TEST_F(CanvasTest, ClipRectLimitsDrawingAndResetClipLiftsIt)
{
    YM7QOffscreenCanvasImp canvas(YRect{0, 0, 40, 30});
    canvas.BeginDrawing();
    canvas.SetColor(kRed, 255);
    canvas.SetClipRect(YRect{0, 0, 10, 10});
    canvas.FillRect(YRect{0, 0, 40, 30});
    // Read while drawing is still open, because the second fill would widen the box.
    EXPECT_EQ(inked(canvas.image()), QRect(0, 0, 10, 10));
    canvas.ResetClip();
    canvas.FillRect(YRect{30, 20, 40, 30});
    canvas.EndDrawing();
    // The second fill lies wholly outside the old clip. Its far corner at (39, 29) joined with the
    // first patch at (0, 0) spans the canvas, which shows that the clip is gone.
    EXPECT_EQ(inked(canvas.image()), QRect(0, 0, 40, 30));
}

TEST_F(CanvasTest, ClearMakesTheRectangleTransparent)
{
    const QImage image = drawn(YRect{0, 0, 20, 20}, [](YM7QOffscreenCanvasImp& canvas) {
        canvas.SetColor(kRed, 255);
        canvas.FillRect(YRect{0, 0, 20, 20});
        canvas.Clear(YRect{5, 5, 10, 10});
    });
    // The cleared square is 5 by 5, again without its right and bottom edges, so 25 of the 400
    // pixels lose their red.
    EXPECT_EQ(hmxtest::countRgb(image, qRgb(255, 0, 0)), 400 - 25);
}

// One alignment and where its ink should be. Neither left nor right means centred across; neither
// top nor bottom means centred down.
struct TextCase {
    const char* what;
    long flags;
    // Where the ink must lie in the 100 x 40 rectangle at (0, 0).
    bool left, right, top, bottom;
};

class DrawTextTest : public CanvasTest, public ::testing::WithParamInterface<TextCase> {};

// Checks the ink against the rectangle's edges or centre, with a few pixels of slack for the
// font's own spacing. Capital Ms have no descender, so their ink is nearly symmetric about the
// line's middle.
TEST_P(DrawTextTest, AlignsAsTheFlagsSay)
{
    const TextCase& c = GetParam();
    const QImage image = drawn(YRect{0, 0, 100, 40}, [&](YM7QOffscreenCanvasImp& canvas) {
        canvas.SetFont("DejaVu Sans", 10, 0);
        canvas.SetColor(kRed, 255);
        canvas.DrawText("MMMM", YRect{0, 0, 100, 40}, c.flags);
    });
    const QRect ink = inked(image);
    // A null box has left 0 and top 0, so without this stop a text that was never drawn would pass
    // as left top.
    ASSERT_FALSE(ink.isEmpty());
    const QPoint centre = ink.center();
    if (c.left) {
        EXPECT_LT(ink.left(), 5);
    } else if (c.right) {
        EXPECT_GT(ink.right(), 94);
    } else {
        EXPECT_NEAR(centre.x(), 50, 3);
    }
    if (c.top) {
        EXPECT_LT(ink.top(), 8);
    } else if (c.bottom) {
        EXPECT_GT(ink.bottom(), 32);
    } else {
        EXPECT_NEAR(centre.y(), 20, 3);
    }
}

// The low three bits choose left, centre or right, the next three top, middle or bottom; each case
// joins one of each.
INSTANTIATE_TEST_SUITE_P(Flags, DrawTextTest,
                         ::testing::Values(TextCase{"centre both ways", 0x02 | 0x10, false, false, false, false},
                                           TextCase{"left top", 0x01 | 0x08, true, false, true, false},
                                           TextCase{"right bottom", 0x04 | 0x20, false, true, false, true},
                                           TextCase{"left middle", 0x01 | 0x10, true, false, false, false}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, so "left top" becomes left_top.
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

// Adds an 8 by 4 image on disk, in a temporary folder that goes away with the fixture. Its halves
// are 16 pixels each, which is where the counts in the tests come from.
class BitmapTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Left half magenta (the key), right half white.
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(qRgb(255, 0, 255));
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        // PNG is lossless, so the magenta comes back exactly and can match the key.
        path = dir.filePath("keyed.png");
        ASSERT_TRUE(image.save(path));
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(BitmapTest, KeyedCopyLeavesNoMagentaAndKeepsTheRest)
{
    YM7QBitmapImp bitmap("keyed.png", path.toUtf8().constData());
    // Checked first because a bitmap that failed to load would also leave no magenta behind.
    ASSERT_EQ(bitmap.GetWidth(), 8);
    const QImage image = drawn(YRect{0, 0, 8, 4}, [&](YM7QOffscreenCanvasImp& canvas) {
        canvas.DrawBitmapTransparent(&bitmap, YRect{0, 0, 8, 4}, YPoint{0, 0}, kQRP_MagentaColor);
    });
    EXPECT_EQ(hmxtest::countRgb(image, qRgb(255, 0, 255)), 0);
    // All 4 by 4 white pixels must survive: the key removes only its own colour.
    EXPECT_EQ(hmxtest::countRgb(image, qRgb(255, 255, 255)), 16);
}

// The counterpart of the keyed copy: all 16 magenta pixels arrive, so the key applies only where
// it is asked for.
TEST_F(BitmapTest, PlainCopyKeepsTheKeyColour)
{
    YM7QBitmapImp bitmap("keyed.png", path.toUtf8().constData());
    const QImage image = drawn(YRect{0, 0, 8, 4}, [&](YM7QOffscreenCanvasImp& canvas) {
        canvas.DrawBitmapCopy(&bitmap, YRect{0, 0, 8, 4}, YPoint{0, 0});
    });
    EXPECT_EQ(hmxtest::countRgb(image, qRgb(255, 0, 255)), 16);
}

// The plain copy puts the magenta into the source canvas first, so the key has to be dropped in
// the copy from canvas to canvas.
TEST_F(BitmapTest, KeyedCanvasCopyLeavesNoMagenta)
{
    YM7QBitmapImp bitmap("keyed.png", path.toUtf8().constData());
    YM7QOffscreenCanvasImp source(YRect{0, 0, 8, 4});
    source.BeginDrawing();
    source.DrawBitmapCopy(&bitmap, YRect{0, 0, 8, 4}, YPoint{0, 0});
    source.EndDrawing();
    const QImage image = drawn(YRect{0, 0, 8, 4}, [&](YM7QOffscreenCanvasImp& canvas) {
        canvas.DrawCanvasTransparent(&source, YRect{0, 0, 8, 4}, YPoint{0, 0}, kQRP_MagentaColor);
    });
    EXPECT_EQ(hmxtest::countRgb(image, qRgb(255, 0, 255)), 0);
    EXPECT_EQ(hmxtest::countRgb(image, qRgb(255, 255, 255)), 16);
}

TEST_F(BitmapTest, AlphaBlendHonoursTheAlpha)
{
    YM7QBitmapImp bitmap("keyed.png", path.toUtf8().constData());
    const QImage image = drawn(YRect{0, 0, 8, 4}, [&](YM7QOffscreenCanvasImp& canvas) {
        canvas.SetColor(YColor{0, 0, 0, 0}, 255);
        canvas.FillRect(YRect{0, 0, 8, 4});
        canvas.DrawBitmapAlphablend(&bitmap, YRect{0, 0, 8, 4}, YPoint{0, 0}, 128);
    });
    // Column 6 lies in the white half. White at alpha 128 over opaque black gives 255 * 128 / 255
    // = 128; the tolerance of 3 allows for rounding.
    const QRgb p = image.pixel(6, 1);
    EXPECT_NEAR(qRed(p), 128, 3);
    EXPECT_NEAR(qGreen(p), 128, 3);
}

TEST_F(BitmapTest, AnImageThatFailsToLoadIsZeroByZeroAndDrawsNothing)
{
    YM7QBitmapImp bitmap("missing.png", dir.filePath("missing.png").toUtf8().constData());
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetHeight(), 0);
    // The name is kept even though nothing was loaded.
    EXPECT_STREQ(bitmap.GetResourceName(), "missing.png");
    const QImage image = drawn(YRect{0, 0, 8, 4}, [&](YM7QOffscreenCanvasImp& canvas) {
        canvas.DrawBitmapTransparent(&bitmap, YRect{0, 0, 8, 4}, YPoint{0, 0}, kQRP_MagentaColor);
    });
    EXPECT_TRUE(inked(image).isEmpty());
}

// A FIFO (nobody writes to it) or a folder in an image's place gives no
// image, at once: the FIFO is not opened to wait for a writer.
TEST_F(BitmapTest, AnImageThatIsNotAFileIsZeroByZeroWithoutWaiting)
{
    const std::string fifo = dir.filePath("fifo.png").toStdString();
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    bool waitedOn = false;
    {
        // The rescue lives only in this block, so its answer is copied out before the block ends.
        FifoRescue rescue(fifo);
        for (const char* name : {"fifo.png", "folder.png"}) {
            YM7QBitmapImp bitmap(name, dir.filePath(name).toUtf8().constData());
            EXPECT_EQ(bitmap.GetWidth(), 0) << name;
            EXPECT_EQ(bitmap.GetHeight(), 0) << name;
        }
        waitedOn = rescue.waitedOn();
    }
    EXPECT_FALSE(waitedOn) << "the FIFO was opened and waited on";
}

// An EndDrawing with no BeginDrawing before it, and a second one after, must change nothing; the 2
// by 2 fill between them still lands as 4 pixels.
TEST_F(CanvasTest, StrayEndDrawingDoesNotUnbalanceThePainter)
{
    YM7QOffscreenCanvasImp canvas(YRect{0, 0, 10, 10});
    canvas.EndDrawing();
    canvas.BeginDrawing();
    canvas.SetColor(kWhite, 255);
    canvas.FillRect(YRect{0, 0, 2, 2});
    canvas.EndDrawing();
    canvas.EndDrawing();
    EXPECT_EQ(hmxtest::countRgb(canvas.image(), qRgb(255, 255, 255)), 4);
}

}  // namespace
