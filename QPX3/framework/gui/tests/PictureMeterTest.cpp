/*
 * Checks passive panes, meaning still and animated pictures and level meters, by drawing them into
 * a recording back-end and comparing the logged lines. Value tests set a value, draw once and read
 * back either the strip frame or the needle's end points. Tests on the WidgetEditor fixture open a
 * whole editor, so pointer events, parameter changes and meter levels reach the pane through the
 * editor. The others build a pane with a null editor and delete it themselves.
 */
#include "framework/gui/YPicture.h"
#include "framework/gui/YVuMeter.h"

#include "WidgetFixture.h"
#include "framework/model/YVuBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Log = std::vector<std::string>;

// The drawing calls of one pane, as the recording back-end saw them.
Log Drawn(YPane* pane)
{
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas(&imp);
    pane->DoDraw(&canvas, 0);
    // The log is returned by value, so it outlives the local canvas it was recorded in.
    return imp.Log();
}

// Only the lines of the needles.
Log Needles(YPane* pane)
{
    // Keeps the pen movements in drawing order and drops clip, colour and pen lines, so a needle
    // shows up as one moveTo and lineTo pair.
    Log lines;
    for (const std::string& l : Drawn(pane))
        if (l.rfind("moveTo", 0) == 0 || l.rfind("lineTo", 0) == 0)
            lines.push_back(l);
    return lines;
}

// Both panes cover the same rectangle and the picture lies on top, yet enter, press, release and
// wheel must all reach the control underneath. Nothing may be sent for tag 1, the picture's
// parameter.
TEST_F(WidgetEditor, PicturesAreNeverUnderTheMouse)
{
    Log log;
    ProbeControl* below = nullptr;
    YAnimPicture* picture = nullptr;
    Open([&](TestEditor& e) {
        below = new ProbeControl(&e, YRect{0, 0, 40, 40}, 0, &log, "below");
        below->takesWheel = true;
        e.AddControl(below);
        picture = YAnimPicture::Create(&e, YRect{0, 0, 40, 40}, 1, e.GetBitmap("lamp"), 2, 40, kQRP_Point00);
        e.AddControl(picture);  // on top
    });
    Idle(YPoint{20, 20});
    EXPECT_EQ(editor.GetPaneByMouseOver(), below);
    Down(YPoint{20, 20});
    EXPECT_EQ(editor.GetPaneByMouseDragged(), below);
    Up(YPoint{20, 20});
    editor.DoMouseWheel(&event, YPoint{20, 20}, 1, now);
    EXPECT_EQ(log, (Log{"below enter", "below down", "below up", "below wheel"}));
    EXPECT_TRUE(Sent(1).empty());
}

TEST_F(WidgetEditor, AnimPictureShowsTheItemOfItsValue)
{
    storage.SetResolution(1, 0.5f);  // two items
    YAnimPicture* picture = nullptr;
    Open([&](TestEditor& e) {
        picture = YAnimPicture::Create(&e, YRect{0, 0, 40, 40}, 1, e.GetBitmap("lamp"), 2, 40, kQRP_Point00);
        e.AddControl(picture);
    });
    const std::pair<float, long> cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {0.75f, 1}, {1.0f, 1}};
    for (const auto& c : cases) {
        editor.SetParameter(1, c.first);
        // The flag is read before FrameDrawn draws, so it shows what SetParameter alone left
        // behind.
        EXPECT_TRUE(picture->GetUpdateFlag());
        EXPECT_EQ(FrameDrawn(picture, 40), c.second) << c.first;
    }
}

TEST(BitmapPicture, DrawsItsBackgroundOrNothing)
{
    // With neither editor nor bitmap the pane still sets its clip rectangle, so an empty picture
    // logs exactly that one line.
    YBitmapPicture bare(nullptr, YRect{5, 5, 25, 25}, 0);
    EXPECT_FALSE(bare.GetMouseEnabled());
    EXPECT_EQ(Drawn(&bare), (Log{"clip 5,5,25,25"}));

    YBitmap bitmap(new FakeBitmapImp("panel"));
    YBitmapPicture* picture = YBitmapPicture::Create(nullptr, YRect{5, 5, 25, 25}, 0, &bitmap, YPoint{3, 4});
    // The copy covers the pane's own rectangle, and the part after @ is the offset handed to
    // Create.
    EXPECT_EQ(Drawn(picture), (Log{"clip 5,5,25,25", "bitmapCopy 5,5,25,25 @3,4"}));
    picture->SetCanvasEnabled(false);  // no disabled look: nothing
    EXPECT_EQ(Drawn(picture), (Log{"clip 5,5,25,25"}));
    delete picture;
}

// Ten frames of 10 pixels: 0.09 gives 0.9 and so frame 0, while 1.0 would give frame 10 and is
// held at 9. Negative values and NaN fall back to frame 0.
TEST(AnimVuMeter, FrameIsTheTruncatedShareOfTheStrip)
{
    YBitmap strip(new FakeBitmapImp("meter", 10, 100));
    YAnimVuMeter* meter = YAnimVuMeter::Create(nullptr, YRect{0, 0, 10, 10}, 0, &strip, 10, 10, kQRP_Point00);
    EXPECT_FALSE(meter->GetMouseEnabled());
    const std::pair<float, long> cases[] = {
        {0.0f, 0}, {0.09f, 0}, {0.1f, 1}, {0.5f, 5}, {0.9f, 9}, {1.0f, 9}, {3.0f, 9}, {-0.5f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        meter->SetValue(c.first);
        EXPECT_EQ(FrameDrawn(meter, 10), c.second) << c.first;
    }
    delete meter;
}

// The default line runs through 130 degrees at 0.1 and 75 at 1.0, about 61 degrees per unit. For
// 0.5 that is 130 - 24.4 = 105.6, cut to 105. Results stay within 45 and 135, and NaN gives the
// rest angle.
TEST(NeedleVuInfo, ValueToDegreeIsLinearBetweenTheMarksAndClamped)
{
    YNeedleVuInfo info;
    const std::pair<float, long> cases[] = {
        {0.0f, 135},  // the line gives 136: clamped to the rest angle
        {0.05f, 133}, {0.1f, 130}, {0.5f, 105}, {0.75f, 90}, {1.0f, 75},
        {1.5f, 45},   // only above 1 does the needle reach +3 dB
        {100.0f, 45}, {-100.0f, 135}, {std::numeric_limits<float>::quiet_NaN(), 135},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info.ValueToDegree(c.first), c.second) << c.first;
    // The order is rest angle, angle at 0.1, angle at 1.0, and end angle.
    info.SetDegree(150, 140, 40, 30);
    EXPECT_EQ(info.ValueToDegree(1.0f), 40);
    EXPECT_EQ(info.ValueToDegree(0.1f), 140);
}

struct NeedleMeter : ::testing::Test {
    YLineNeedleVuMeter* Make(const YRect& clip)
    {
        // The pivot 50,120 is relative to the control, so it lies at 60,140 on the canvas; the
        // needle runs from distance 20 to distance 90. Resetting the pointer deletes the previous
        // meter, so a test may call Make repeatedly.
        meter.reset(YLineNeedleVuMeter::Create(nullptr, YRect{10, 20, 110, 140}, 0, 135, 130, 75, 45, nullptr,
                                               kQRP_Point00, kQRP_WhiteColor, 1, 0, YPoint{50, 120}, 20, 90, clip));
        meter->SetValue(0.75f);  // 90 degrees: straight up
        return meter.get();
    }
    std::unique_ptr<YLineNeedleVuMeter> meter;
};

TEST_F(NeedleMeter, StraightUpNeedleTruncatesTowardZero)
{
    Make(kQRP_Rect0000);
    // sin of the single-precision right angle is just below 1: 20 -> 19, 90 -> 89.
    EXPECT_EQ(Needles(meter.get()), (Log{"moveTo 60,121", "lineTo 60,51"}));
    // The second needle is drawn first, 4 pixels right and 1 down, so that the main needle lies
    // over it.
    meter->SetSubIndicatorInfo(kQRP_GrayColor, 1, 0);
    EXPECT_EQ(Needles(meter.get()), (Log{"moveTo 64,122", "lineTo 64,52", "moveTo 60,121", "lineTo 60,51"}));
    meter->SetCanvasEnabled(false);  // no disabled lines given: none drawn
    EXPECT_TRUE(Needles(meter.get()).empty());
}

// An all-zero rectangle means no extra clip. Otherwise the rectangle is moved by the control's
// corner, so 0,0,50,60 becomes 10,20,60,80, and is then cut to the control's bounds.
TEST_F(NeedleMeter, ClipRectangleIsRelativeToTheControlAndStaysInside)
{
    const struct {
        YRect clip;
        Log clips;
    } cases[] = {
        {kQRP_Rect0000, {"clip 10,20,110,140"}},
        {YRect{0, 0, 50, 60}, {"clip 10,20,110,140", "clip 10,20,60,80"}},
        {YRect{-10, -10, 500, 500}, {"clip 10,20,110,140", "clip 10,20,110,140"}},
    };
    for (const auto& c : cases) {
        Make(c.clip);
        Log clips;
        for (const std::string& l : Drawn(meter.get()))
            if (l.rfind("clip", 0) == 0)
                clips.push_back(l);
        EXPECT_EQ(clips, c.clips) << RecordingCanvasImp::R(c.clip);
    }
}

TEST(NeedleMeterDefaults, PivotIsTakenRelativeToTheControl)
{
    // 40 x 20 at (100, 50): pivot (20, 40) from the corner, outer distance 30.
    YLineNeedleVuMeter meter(nullptr, YRect{100, 50, 140, 70}, 0);
    meter.SetMainIndicatorInfo(kQRP_WhiteColor, 1, 0);
    meter.SetValue(0.75f);
    // The pivot lands at 120,90 and the needle starts right on it. The outer end is 61 instead of
    // 60 because the length 30 is truncated to 29.
    EXPECT_EQ(Needles(&meter), (Log{"moveTo 120,90", "lineTo 120,61"}));
}

TEST_F(WidgetEditor, MetersTakeNoMouse)
{
    YLineNeedleVuMeter* needle = nullptr;
    Open([&](TestEditor& e) {
        needle = new YLineNeedleVuMeter(&e, YRect{0, 0, 50, 50}, 0);
        e.AddControl(needle);
    });
    // The hit test, the press and the hover each have to pass the meter by, since nothing else
    // lies at that point.
    EXPECT_EQ(editor.DoHitTest(&event, YPoint{25, 25}, 1, 0, now), nullptr);
    EXPECT_FALSE(Down(YPoint{25, 25}));
    Idle(YPoint{25, 25});
    EXPECT_EQ(editor.GetPaneByMouseOver(), nullptr);
}

TEST_F(WidgetEditor, StripMeterFollowsTheMeterBufferOnIdle)
{
    YVuBuffer vu(2, 0.0f);
    // The wrapper hands out a buffer only while this pointer is set, so it is set before the
    // editor opens.
    wrapper.vu = &vu;
    YAnimVuMeter* meter = nullptr;
    Open([&](TestEditor& e) {
        meter = YAnimVuMeter::Create(&e, YRect{0, 0, 10, 10}, 1, e.GetBitmap("meter"), 10, 10, kQRP_Point00);
        e.AddVuMeter(meter);
    });
    // The meter's tag picks the channel. Channel 0 would show frame 9, so frame 5, from 0.55 * 10
    // truncated, proves that channel 1 was read.
    vu.ResetValue(0, 0.9f);  // another channel
    vu.ResetValue(1, 0.55f);
    Idle();
    EXPECT_EQ(FrameDrawn(meter, 10), 5);
}

} // namespace
