/*
 * Checks the drawing layer's coordinate rules without a screen: a canvas is built over a recording
 * implementation, drawn on, and the log of what reached that implementation is compared as text.
 * Shapes go in as local coordinates and are expected in the log shifted by the canvas origin.
 * Further tests cover when the drawing flag is set, how a bitmap's transparent colour picks the
 * copy, how an offscreen canvas maps its area and how a guard restores state.
 */
#include "framework/gui/YCanvas.h"

#include "RecordingCanvasImp.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

TEST(Geometry, RectanglesHoldTheirLeftAndTopEdgesOnly)
{
    // Width and height are both 20, so h runs from 10 to 29 and v from 20 to 39: (29,39) is
    // inside, h 30 or v 40 is not.
    const YRect r = {10, 20, 30, 40};
    const struct {
        YPoint p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},  {{29, 39}, true},  {{30, 20}, false}, {{10, 40}, false},
        {{9, 25}, false},  {{15, 19}, false}, {{20, 30}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRP_RectContains(r, c.p), c.inside) << c.p.h << "," << c.p.v;
    EXPECT_FALSE(QRP_RectContains(YRect{5, 5, 5, 5}, YPoint{5, 5}));  // empty
    EXPECT_EQ(QRP_Offset(r, YPoint{-10, 5}), (YRect{0, 25, 20, 45}));
    EXPECT_EQ(QRP_Offset(YPoint{3, 4}, YPoint{-3, 6}), (YPoint{0, 10}));
}

TEST(Canvas, TranslatesByTheOriginAndClearToo)
{
    RecordingCanvasImp imp;
    YOnscreenCanvas c(&imp);
    c.SetOrigin(YPoint{10, 20});
    c.FillRect(YRect{0, 0, 5, 5});
    c.Clear(YRect{0, 0, 5, 5});
    c.SetClipRect(YRect{1, 1, 2, 2});
    c.MoveTo(1, 2);
    c.LineTo(YPoint{3, 4});
    c.DrawText("a", YRect{0, 0, 4, 4}, 9);
    EXPECT_EQ(imp.Log(), (Log{"fill 10,20,15,25", "clear 10,20,15,25", "clip 11,21,12,22", "moveTo 11,22",
                              "lineTo 13,24", "text a f9 10,20,14,24"}));
}

TEST(Canvas, PolygonsLeaveTheCallersPointsAlone)
{
    RecordingCanvasImp imp;
    YOnscreenCanvas c(&imp);
    c.SetOrigin(YPoint{5, 7});
    static const YPoint kTriangle[3] = {{0, 0}, {10, 0}, {0, 10}};  // read-only storage
    // The shift by the origin has to work on a copy. Done in place it would write to const
    // storage, and FillPoly would start from moved points, with 10,14 as its first corner.
    c.FramePoly(kTriangle, 3);
    c.FillPoly(kTriangle, 3);
    EXPECT_EQ(imp.Log(), (Log{"framePoly 5,7 15,7 5,17", "fillPoly 5,7 15,7 5,17"}));
    EXPECT_EQ(kTriangle[1], (YPoint{10, 0}));
}

TEST(Canvas, DrawingFlagMarksOnlyDrawingCalls)
{
    struct Case {
        const char* what;
        void (*call)(YCanvas&, YBitmap&);
        bool marks;
    };
    static const Case kCases[] = {
        {"SetColor", [](YCanvas& c, YBitmap&) { c.SetColor(kQRP_WhiteColor, 255); }, false},
        {"SetClipRect", [](YCanvas& c, YBitmap&) { c.SetClipRect(YRect{0, 0, 1, 1}); }, false},
        {"SetFont", [](YCanvas& c, YBitmap&) { c.SetFont(2, 0); }, true},
        {"FillRect", [](YCanvas& c, YBitmap&) { c.FillRect(YRect{0, 0, 1, 1}); }, true},
        {"copy into width 0", [](YCanvas& c, YBitmap& b) { c.DrawBitmapCopy(&b, YRect{0, 0, 0, 5}, kQRP_Point00); },
         false},
        {"stretch from height 0",
         [](YCanvas& c, YBitmap& b) { c.DrawBitmapStretchCopy(&b, YRect{0, 0, 5, 5}, YRect{0, 0, 5, 0}); }, false},
        {"bitmap copy", [](YCanvas& c, YBitmap& b) { c.DrawBitmapCopy(&b, YRect{0, 0, 5, 5}, kQRP_Point00); },
         true},
    };
    for (const Case& k : kCases) {
        // New objects for each row keep the flag and log of one call from reaching the next.
        RecordingCanvasImp imp;
        YOnscreenCanvas c(&imp);
        YBitmap b(new FakeBitmapImp("b"));
        k.call(c, b);
        EXPECT_EQ(c.GetDrawingFlag(), k.marks) << k.what;
        // The label takes part in the test: an empty log is asked of a non-marking row with "copy"
        // in its name, here the copy into width 0.
        if (!k.marks && std::string(k.what).find("copy") != std::string::npos) {
            EXPECT_TRUE(imp.Log().empty()) << k.what;
        }
    }
}

TEST(Canvas, TransparentModeOfTheSourceChoosesTheCopy)
{
    RecordingCanvasImp imp;
    YOnscreenCanvas c(&imp);
    YBitmap b(new FakeBitmapImp("b"));
    c.DrawBitmap(&b, YRect{0, 0, 4, 4}, YPoint{2, 3});
    b.SetTransparentColor(kQRP_MagentaColor);
    c.DrawBitmap(&b, YRect{0, 0, 4, 4}, YPoint{2, 3});
    EXPECT_EQ(imp.Log(), (Log{"bitmapCopy 0,0,4,4 @2,3", "bitmapKey 0,0,4,4 @2,3"}));
}

TEST(Canvas, OffscreenCanvasMapsItsAreaToItsImage)
{
    RecordingCanvasImp parent;
    YOnscreenCanvas screen(&parent);
    YOffscreenCanvas off(&screen, YRect{100, 50, 140, 70});
    EXPECT_EQ(parent.lastOffscreenRect, (YRect{0, 0, 40, 20}));
    YPoint o;
    // The origin is the area's negated left top corner, so 100,50 in area coordinates lands on 0,0
    // of the 40 by 20 image.
    EXPECT_EQ(off.GetOrigin(o), (YPoint{-100, -50}));
    EXPECT_TRUE(off.IsOffscreen());
    parent.Log().clear();
    off.FillRect(YRect{100, 50, 110, 60});
    // A copy from it takes the source point in the area's coordinates.
    screen.DrawCanvasCopy(&off, YRect{0, 0, 10, 10}, YPoint{105, 55});
    EXPECT_EQ(parent.Log(), (Log{"fill 0,0,10,10", "canvasCopy 0,0,10,10 @5,5"}));
}

TEST(Canvas, StateGuardRestoresTheOrigin)
{
    RecordingCanvasImp imp;
    YOnscreenCanvas c(&imp);
    c.SetOrigin(YPoint{3, 4});
    {
        // The inner block matters: the origin comes back when the guard is destroyed, before
        // GetOrigin asks for it.
        YCanvasStateSt guard(&c);
        c.SetOrigin(YPoint{30, 40});
    }
    YPoint o;
    EXPECT_EQ(c.GetOrigin(o), (YPoint{3, 4}));
}

} // namespace
