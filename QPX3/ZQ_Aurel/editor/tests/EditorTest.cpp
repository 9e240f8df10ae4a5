/*
 * Drives the reverb editor through a test rig the way a host would: it opens the editor, clicks,
 * drags, turns the wheel and sets parameters, then reads back the graph, the parameter box, the
 * display model and the messages collected in the wrapper. Time is a number that the tests move by
 * hand, so slides and button repeats run without waiting. Where a test moves the clock, a
 * following idle or drag lets the editor act on it. Two tests draw into cairo images and examine
 * pixels, and also write them as PNG files. The last test builds a graph alone, without an editor
 * around it.
 */
#include "EditorFixture.h"
#include "HandleGeometry.h"

#include "ZQ_Aurel/ReverbConv.h"
#include "framework/linux/draw/YCairoCanvasImp.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

// Zooming in lowers the range index (from 4s towards 500ms) and zooming out raises it.
const YPoint kZoomIn = {509, 394};
const YPoint kZoomOut = {492, 394};
// A click here reverses the parameter box between opening and closing; the wheel is tried at the
// same point.
const YPoint kDial = {520, 12};

class BuildTest : public ::testing::TestWithParam<long> {};

TEST_P(BuildTest, OpensWithItsBackgroundTypeAndStoredZoom)
{
    EditorRig rig(GetParam());
    rig.Open();
    // Indexed by reverb type: 0 hall, 1 room, 2 plate.
    const char* const kBack[3] = {"Back_Hall.png", "Back_Room.png", "Back_Plate.png"};
    EXPECT_STREQ(rig.editor.GetOpenError(), "");
    EXPECT_STREQ(rig.editor.GetBackgroundName(), kBack[GetParam()]);
    EXPECT_EQ(rig.editor.GetShape().GetReverbType(), GetParam());
    EXPECT_EQ(rig.Graph().GetZoom(), 4);
    EXPECT_STREQ(ZOOM_TEXT[rig.Graph().GetZoom()], "4s");
    EXPECT_TRUE(rig.editor.GetParaBox()->IsOpen());
    // Later tests fetch knobs by these tags and use them without a null check, so a missing handle
    // should be reported here first.
    for (long tag = 0; tag < 10; ++tag)
        EXPECT_NE(rig.Knob(tag), nullptr) << tag;
}

INSTANTIATE_TEST_SUITE_P(Builds, BuildTest, ::testing::Values(0L, 1L, 2L),
                         [](const ::testing::TestParamInfo<long>& i) { return std::string(BuildName(i.param)); });

TEST(ReverbEditorTest, WithoutReverbStorageBuildsNothing)
{
    // The second argument withholds the storage: opening then has to leave an error text and a
    // null graph.
    EditorRig rig(0, false);
    rig.Open();
    EXPECT_STRNE(rig.editor.GetOpenError(), "");
    EXPECT_EQ(rig.editor.GetGraph(), nullptr);
    rig.editor.SetParameter(1001, 1.0f); // no graph: nothing to zoom
    // No expectation follows; the test passes when the idle call copes with an editor that built
    // nothing.
    rig.Idle();
}

TEST(ReverbEditorTest, ZoomButtonsStepThroughTheRanges)
{
    EditorRig rig(0);
    rig.Open();
    // Starts at index 4 (4s). Four clicks reach index 0, and the fifth has to stay there instead
    // of running below the table.
    const char* const kAfter[] = {"3s", "2s", "1s", "500ms", "500ms"};
    for (const char* expected : kAfter) {
        rig.Click(kZoomIn.h, kZoomIn.v);
        EXPECT_STREQ(ZOOM_TEXT[rig.Graph().GetZoom()], expected);
    }
    // From index 0, eight clicks reach the last range, 50s; the two extra ones check that the
    // index stops at 8.
    for (int i = 0; i < 10; ++i)
        rig.Click(kZoomOut.h, kZoomOut.v);
    EXPECT_STREQ(ZOOM_TEXT[rig.Graph().GetZoom()], "50s");
    // The display model holds the range in milliseconds, so it has to follow the graph's index.
    EXPECT_FLOAT_EQ(rig.editor.GetShape().GetTimeSpan(), 50000.0f);
    // Editor-only values never reach the effect.
    for (const auto& s : rig.wrapper.sent)
        EXPECT_LT(s.first, 11);
}

TEST(ReverbEditorTest, ZoomMenuValueSelectsTheRange)
{
    EditorRig rig(0);
    rig.Open();
    struct Case {
        float value;
        long zoom;
    };
    // The expected indices follow value x 9, truncated and limited to 0..8: 0.5 gives 4.5 and so
    // 4, while 1.0 gives 9 and is held at 8. The 0.01 added to 1/9 keeps that case off the border,
    // where float rounding could decide it.
    const Case kCases[] = {{0.0f, 0}, {1.0f / 9 + 0.01f, 1}, {0.5f, 4}, {0.99f, 8}, {1.0f, 8}, {-1.0f, 0}};
    for (const Case& c : kCases) {
        rig.editor.SetParameter(kRevTag_ZoomMenu, c.value);
        EXPECT_EQ(rig.Graph().GetZoom(), c.zoom) << c.value;
    }
}

// Held inside: fires at the press, 500 ms later, then every 250 ms; leaving
// stops it and coming back fires at once.
TEST(ReverbEditorTest, ZoomButtonRepeatsWhileHeld)
{
    EditorRig rig(0);
    rig.Open();
    // Begins at the shortest range, so the index equals the number of times the button has fired.
    rig.editor.SetParameter(kRevTag_ZoomMenu, 0.0f);
    struct Step {
        unsigned long at;
        bool inside;
        long zoom;
    };
    // The pointer is outside from 1100 on, so nothing fires at 1250 or later. Its return at 1410
    // fires at once, and the next repeat is due at 1410 + 250 = 1660, without another 500 ms wait.
    const Step kSteps[] = {{0, true, 1},    {499, true, 1},   {500, true, 2},   {749, true, 2},
                           {750, true, 3},  {1000, true, 4},  {1100, false, 4}, {1400, false, 4},
                           {1410, true, 5}, {1659, true, 5},  {1660, true, 6}};
    // The steps count from the press, so the start time is taken before the button goes down.
    const unsigned long start = rig.now;
    rig.Down(kZoomOut.h, kZoomOut.v);
    for (const Step& s : kSteps) {
        rig.now = start + s.at;
        // The step at 0 checks the press alone; the later ones need a drag event for the button to
        // see the new time and position.
        if (s.at > 0)
            rig.Drag(s.inside ? kZoomOut.h : 300, kZoomOut.v);
        EXPECT_EQ(rig.Graph().GetZoom(), s.zoom) << "at " << s.at;
    }
    rig.Up(kZoomOut.h, kZoomOut.v);
    // After the release, neither elapsed time nor a pointer over the button may fire it again.
    rig.now += 2000;
    rig.Drag(kZoomOut.h, kZoomOut.v);
    EXPECT_EQ(rig.Graph().GetZoom(), 6);
}

TEST(ReverbEditorTest, ViewStateSurvivesReopening)
{
    EditorRig rig(1);
    rig.Open();
    // The middle of the seventh ninth, which selects index 6 well away from a border.
    rig.editor.SetParameter(kRevTag_ZoomMenu, 6.5f / 9);
    rig.Click(kDial.h, kDial.v); // starts closing
    // Closing the editor in mid-slide stores the state the box was heading for, so it comes back
    // shut.
    rig.editor.DoClose();
    rig.Open();
    EXPECT_EQ(rig.Graph().GetZoom(), 6);
    EXPECT_FALSE(rig.editor.GetParaBox()->IsOpen());
    EXPECT_FALSE(rig.Graph().IsAutozoom());

    // The flag was off after the first reopening; switched on, it has to survive as well.
    rig.editor.SetParameter(kRevTag_Autozoom, 1.0f);
    rig.editor.DoClose();
    rig.Open();
    EXPECT_TRUE(rig.Graph().IsAutozoom());
}

TEST(ReverbEditorTest, ParameterBoxSlidesShutAndOpen)
{
    EditorRig rig(0);
    rig.Open();
    YSReverbParaBox* box = rig.editor.GetParaBox();
    ASSERT_EQ(box->GetStatus(), YSReverbParaBox::kOpen);
    rig.Click(kDial.h, kDial.v);
    EXPECT_EQ(box->GetStatus(), YSReverbParaBox::kClosing);
    // The slide starts from its full value, since the click only changes the status and the idle
    // calls do the moving.
    EXPECT_EQ(box->GetSlide(), 89);
    // Steps come only after more than 15 ms.
    rig.Idle();
    const long first = box->GetSlide();
    // 10 ms is below the limit, so this idle call must leave the slide where it is.
    rig.Advance(10);
    rig.Idle();
    EXPECT_EQ(box->GetSlide(), first);
    // The first idle call may or may not have moved the box, depending on the time of the last
    // step; the count takes either case into account.
    int steps = first < 89 ? 1 : 0;
    // The limit of 100 ends the loop if the box never shuts.
    while (box->GetStatus() == YSReverbParaBox::kClosing && steps < 100) {
        // 16 is the smallest whole number of milliseconds above 15, so each pass makes one step.
        rig.Advance(16);
        rig.Idle();
        ++steps;
    }
    EXPECT_EQ(box->GetStatus(), YSReverbParaBox::kClosed);
    // The count fits 2 pixels a step: 44 steps leave 89 - 88 = 1, and the 45th reaches the end.
    EXPECT_EQ(steps, 45);
    // Wheel up on a closed box does nothing; down opens it.
    rig.Wheel(kDial, 1);
    EXPECT_EQ(box->GetStatus(), YSReverbParaBox::kClosed);
    rig.Wheel(kDial, -1);
    EXPECT_EQ(box->GetStatus(), YSReverbParaBox::kOpening);
    // Ten steps are far fewer than a whole slide takes, so the box is still part way when the
    // click comes.
    for (int i = 0; i < 10; ++i) {
        rig.Advance(16);
        rig.Idle();
    }
    // A click while opening turns it round from where it is.
    const long slide = box->GetSlide();
    rig.Click(kDial.h, kDial.v);
    EXPECT_EQ(box->GetStatus(), YSReverbParaBox::kClosing);
    EXPECT_EQ(box->GetSlide(), slide);
}

TEST(ReverbGraphTest, LayerOriginsAndLevelScale)
{
    EditorRig rig(0);
    rig.Open();
    // The origins lie on the floor's diagonal, as far right of x = 39 as above y = 293: 21, 51 and
    // 81 pixels.
    const YPoint kOrigins[3] = {{60, 272}, {90, 242}, {120, 212}};
    for (long k = 0; k < 3; ++k) {
        EXPECT_EQ(rig.Graph().GetLayer(k).originX, kOrigins[k].h);
        EXPECT_EQ(rig.Graph().GetLayer(k).originY, kOrigins[k].v);
    }
    // Brings the layer's points up to date with its values before the two are compared.
    rig.Graph().UpdateEnvelopePoints(0);
    const auto& layer = rig.Graph().GetLayer(0);
    for (long i = 0; i < kGraph_EnvelopeCount; ++i) {
        const float v = std::min(0.0f, std::max(-60.0f, layer.values[i]));
        // Screen y grows downwards, so the height is the origin less the point. The samples start
        // at points[1]; the point before them is not a sample.
        const long up = layer.originY - layer.points[1 + i].v;
        // Levels from -60 to 0 spread over 84 pixels and are truncated: -30 gives 42, and anything
        // at or below -60 lies on the floor.
        EXPECT_EQ(up, static_cast<long>(84 * (v + 60) / 60)) << i;
        EXPECT_GE(up, 0);
        EXPECT_LE(up, 84);
    }
}

TEST(ReverbGraphTest, AutozoomFitsTheReverbTimeHandle)
{
    struct Case {
        long type, room, timeIndex;
        long zoom;
    };
    // 2.4 s: above 0.95 x 2 s, within 0.95 x 3 s. 52 s (plate, largest
    // room, 30 s index): beyond every range.
    const Case kCases[] = {{0, 30, 21, 3}, {2, 31, 69, 8}, {0, 30, 0, 0}};
    for (const Case& c : kCases) {
        EditorRig rig(c.type);
        rig.Open();
        // With the initial delay at its lowest index, the handle's time comes from the reverb time
        // and room size under test.
        rig.Set(1, 0);
        rig.Set(3, float(c.room));
        rig.Set(0, float(c.timeIndex));
        // Switching autozoom on has to choose the range at once from the values already set; 52 s
        // falls back to the longest, index 8.
        rig.editor.SetParameter(kRevTag_Autozoom, 1.0f);
        EXPECT_EQ(rig.Graph().GetZoom(), c.zoom) << "type " << c.type << " index " << c.timeIndex;
    }
}

TEST(ReverbGraphTest, InitialDelayDragShowsTheShortRange)
{
    EditorRig rig(0);
    rig.Open();
    ASSERT_EQ(rig.Graph().GetZoom(), 4);
    // The position is taken while the 4 s range is still shown, because the press itself changes
    // the scale.
    const YPoint p = rig.HandleCentre(rig.Knob(1));
    rig.Down(p.h, p.v);
    rig.Idle();
    EXPECT_EQ(rig.Graph().GetEditTag(), 1);
    // The graph and the display model have to change range together, or the handles and the curves
    // would use different time scales.
    EXPECT_FLOAT_EQ(rig.Graph().GetMaxTime(), 500.0f);
    EXPECT_FLOAT_EQ(rig.editor.GetShape().GetTimeSpan(), 500.0f);
    rig.Up(p.h, p.v);
    rig.Idle();
    // Releasing the handle ends the temporary range and brings back the 4 s chosen before.
    EXPECT_EQ(rig.Graph().GetEditTag(), kQRP_DefaultTag);
    EXPECT_FLOAT_EQ(rig.Graph().GetMaxTime(), 4000.0f);
    EXPECT_FLOAT_EQ(rig.editor.GetShape().GetTimeSpan(), 4000.0f);
}

TEST(ReverbGraphTest, DragBroadcastsOnlyWhenTheIndexChanges)
{
    EditorRig rig(0);
    rig.Open();
    rig.Set(1, 0);
    rig.Set(3, 30);
    rig.Set(0, 26);
    YSReverbKnob* knob = rig.Knob(0);
    const YPoint p = rig.HandleCentre(knob);
    // Drops whatever the setup sent, so that the counts below belong to the drag alone.
    rig.wrapper.sent.clear();
    rig.Down(p.h, p.v);
    // Back and forth within one step of the 4 s range (14 ms a pixel;
    // 2.9 s sits between 2.85 and 2.95 s).
    rig.Drag(p.h + 1, p.v);
    rig.Drag(p.h, p.v);
    rig.Drag(p.h + 1, p.v);
    EXPECT_TRUE(rig.wrapper.sent.empty());
    // 40 pixels are about 570 ms, well past the next border, yet the jump has to send one message
    // and not one for each index passed.
    rig.Drag(p.h + 40, p.v);
    ASSERT_EQ(rig.wrapper.sent.size(), 1u);
    EXPECT_EQ(rig.wrapper.sent[0].first, 0);
    EXPECT_GT(rig.editor.GetShape().GetReverbTime(), 26);
    // The same position again gives the same index, so nothing more is sent.
    rig.Drag(p.h + 40, p.v);
    EXPECT_EQ(rig.wrapper.sent.size(), 1u);
    rig.Up(p.h + 40, p.v);
}

TEST(ReverbGraphTest, DecayDraggedLeftOfTheDelayGivesTheShortestDecay)
{
    EditorRig rig(0);
    rig.Open();
    rig.Set(1, 127); // 200 ms
    rig.Set(2, 40);
    const YPoint p = rig.HandleCentre(rig.Knob(2));
    // On the 4 s range 400 pixels are about 5.7 s, which puts the handle left of the delay and
    // even left of time zero.
    rig.DragSideways(p, -400);
    EXPECT_EQ(rig.editor.GetShape().GetDecay(), 0);
}

TEST(ReverbGraphTest, RatioAndRoomHandlesDisableBeyondTheRange)
{
    EditorRig rig(0);
    rig.Open();
    rig.Set(1, 0);
    rig.Set(3, 31);
    rig.Set(0, 69); // 31 s
    rig.editor.SetParameter(kRevTag_ZoomMenu, 0.0f); // 500 ms
    // These three handles belong to times near 31 s, far outside 500 ms; disabled, they must also
    // ignore a drag.
    for (long tag : {3L, 7L, 8L}) {
        YSReverbKnob* knob = rig.Knob(tag);
        EXPECT_FALSE(knob->IsEnabled()) << tag;
        const YPoint p = rig.HandleCentre(knob);
        rig.wrapper.sent.clear();
        rig.DragSideways(p, -200);
        EXPECT_TRUE(rig.wrapper.sent.empty()) << tag;
    }
    // The reverb time handle lies outside the range too, but stays usable.
    EXPECT_TRUE(rig.Knob(0)->IsEnabled());
    rig.editor.SetParameter(kRevTag_ZoomMenu, 1.0f); // 50 s
    for (long tag : {3L, 7L, 8L})
        EXPECT_TRUE(rig.Knob(tag)->IsEnabled()) << tag;
}

TEST(ReverbGraphTest, RoomSizeMovesTheReverbTimeHandle)
{
    EditorRig rig(0);
    rig.Open();
    rig.Set(0, 26);
    rig.Set(3, 10);
    YRect before, after;
    rig.Knob(0)->GetKnobSize(before);
    // The time index is left at 26: a larger room alone lengthens the time, and with it the
    // handle's place.
    rig.Set(3, 31);
    rig.Knob(0)->GetKnobSize(after);
    EXPECT_GT(after.left, before.left);
}

// Values from the parameter memory's thread wait for the editor's idle.
TEST(ReverbEditorTest, DeviceValuesReachTheEditorOnItsOwnThread)
{
    EditorRig rig(0);
    rig.Open();
    rig.Set(0, 10);
    const float target = rig.Norm(0, 40);
    std::thread device([&] { rig.editor.QueueDeviceParameter(0, target); });
    // Joining first makes sure the value is queued, so the old index below shows that it waits for
    // idle and not that the thread was late.
    device.join();
    EXPECT_EQ(rig.editor.GetShape().GetReverbTime(), 10);
    rig.Idle();
    EXPECT_EQ(rig.editor.GetShape().GetReverbTime(), 40);
}

TEST_P(BuildTest, RendersToPng)
{
    EditorRig rig(GetParam());
    rig.Open();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kRevEditorWidth, kRevEditorHeight);
    cairo_t* cr = cairo_create(surface);
    {
        // The canvas objects live only in this block and are gone before the pixels are read.
        YCairoOnscreenCanvasImp imp(cr);
        YOnscreenCanvas canvas(&imp);
        rig.editor.DoDraw(&canvas, rig.now);
    }
    // Cairo requires a flush before the surface's memory is read directly.
    cairo_surface_flush(surface);
    const std::string dir = std::string(ZQ_AUREL_ARTIFACT_DIR);
    // If the folder can't be made, the PNG write below fails and reports it.
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::string path = dir + "/editor_" + BuildName(GetParam()) + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);

    // Inside the front layer, off its net lines: one of its fill colours.
    const auto& layer = rig.Graph().GetLayer(0);
    // 13 and 30 move from graph to editor coordinates; the pixel lies 100 samples along the layer
    // and one above its base.
    const long x = 13 + layer.originX + 100, y = 30 + layer.originY - 1;
    // Sample 100 is points[101]. The layer must be more than 2 pixels high there, or the chosen
    // pixel could fall on the outline.
    ASSERT_GT(layer.originY - layer.points[101].v, 2);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // ARGB32 pixels are 32-bit words with alpha in the top byte, so they compare directly with the
    // opaque colour assembled below.
    const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4);
    bool isFill = false;
    for (const auto& row : kGraph_PolyColors)
        isFill = isFill || p == (0xFF000000u | (uint32_t(row[0].red) << 16) | (uint32_t(row[0].green) << 8) |
                                 row[0].blue);
    EXPECT_TRUE(isFill) << std::hex << p;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The frequency handles at 6.3 kHz: their texts fill the value's rectangle,
// and no pixel of the handle's picture (its marker, its outline) lies in it.
TEST(ReverbGraphTest, NothingOfAFrequencyHandleCoversItsValue)
{
    EditorRig rig(0);
    rig.Open();
    for (long tag : {5L, 6L, 9L})
        rig.Set(tag, 50);
    cairo_surface_t* surface = Render(rig.editor, rig.now);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (const AurelHandleGeometry& h : kAurelHandles) {
        if (h.tag != 5 && h.tag != 6 && h.tag != 9)
            continue;
        SCOPED_TRACE(h.strip);
        char text[64] = {};
        // One byte is held back so that the zeroed buffer stays terminated.
        rig.Knob(h.tag)->NormalizedToDisplay(rig.Knob(h.tag)->GetValue(), text, sizeof text - 1);
        EXPECT_STREQ(text, "6.3kHz");
        // The colours of the handle's picture in its normal state.
        cairo_surface_t* strip =
            cairo_image_surface_create_from_png((rig.wrapper.folder + "/" + h.strip).c_str());
        ASSERT_EQ(cairo_surface_status(strip), CAIRO_STATUS_SUCCESS);
        std::set<uint32_t> handleColours;
        const unsigned char* sd = cairo_image_surface_get_data(strip);
        // Covers one frame height from the top of the strip, which is the first frame, the normal
        // state.
        for (long y = 0; y < h.height; ++y)
            for (long x = 0; x < h.width; ++x) {
                const uint32_t c = *reinterpret_cast<const uint32_t*>(sd + y * cairo_image_surface_get_stride(strip) + x * 4);
                // Opaque magenta is the transparent key and not a colour of the handle.
                if (c != 0xFFFF00FFu)
                    handleColours.insert(c);
            }
        cairo_surface_destroy(strip);
        // With no colours to look for, the count below would be 0 whatever was drawn.
        ASSERT_FALSE(handleColours.empty());
        YRect r;
        rig.Knob(h.tag)->GetKnobSize(r);
        // The value's rectangle is relative to the handle, the handle to the graph, and the graph
        // starts at 13, 30 in the editor.
        const long left = 13 + r.left + h.textLeft, top = 30 + r.top + h.textTop;
        long covered = 0;
        for (long y = top; y < 30 + r.top + h.textBottom; ++y)
            for (long x = left; x < 13 + r.left + h.textRight; ++x)
                covered += handleColours.count(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
        EXPECT_EQ(covered, 0) << "pixels of the handle in its text at (" << left << ", " << top << ")";
    }
    cairo_surface_write_to_png(surface, (std::string(ZQ_AUREL_ARTIFACT_DIR) + "/frequency_handles.png").c_str());
    cairo_surface_destroy(surface);
}

} // namespace

namespace {

TEST(ReverbGraphTest, WithoutReverbStorageValuesAreIgnored)
{
    RevShape shape;
    // The null first argument stands in place of the storage, without which values can't be
    // converted to indices.
    YSReverbGraph graph(nullptr, YRect{13, 30, 517, 402}, kQRP_DefaultTag, shape, 0);
    const int16_t before = shape.GetReverbTime();
    graph.SetValueByTag(0, 0.9f);
    graph.SetValueByTag(4, 0.1f);
    EXPECT_EQ(shape.GetReverbTime(), before);
    // 10 is the diffusion a new shape starts with, so the value sent above has left it alone.
    EXPECT_EQ(shape.GetDiffusion(), 10);
}

} // namespace
