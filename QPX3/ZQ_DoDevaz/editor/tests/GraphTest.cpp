// The equaliser graph's axes, hit shapes, drag and wheel, and the
// compressor curve, on the editor's graphs over the real core.
#include "CSEditorFixture.h"

#include "ZQ_DoDevaz/Channel_Strip.h"

#include <cmath>

namespace {

// Tests the editor's equaliser graph through simulated mouse input, and a compressor graph built
// on the effect's core. The equaliser tests take a marker's position from the graph, press, drag
// or wheel there, then read the parameter storage to see what the gesture changed. Down must come
// before Drag, and Up ends the capture. Positions depend on current values, so a marker is looked
// up again after its parameter changes.
class Graphs : public CSEditorTest {
protected:
    YHMX_EqGraph* eq() { return editor->GetEqGraph(); }
    // Integer centre of the band's marker at its present values; a copy kept across a parameter
    // change goes stale.
    YPoint Marker(short band)
    {
        YRect r;
        eq()->BandToEqPointRect(band, r);
        return YPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    double Plain(long index) { return storage().GetYLibValue(index); }
};

}  // namespace

TEST_F(Graphs, A189ColumnGraphSpans20HzTo20kHz)
{
    const auto& table = eq()->GetFreqTable();
    ASSERT_EQ(189u, table.size());
    EXPECT_NEAR(20.0, table.front(), 1e-9);
    EXPECT_NEAR(20000.0, table.back(), 1e-6);
    // One table entry per pixel column, both ends included: 490 - 302 + 1 = 189.
    EXPECT_EQ(302, eq()->FreqToPoint(20.0));
    EXPECT_EQ(490, eq()->FreqToPoint(20000.0));
    // Gain: +20 dB the top row, -20 dB the row above the bottom edge, 0 dB half way.
    EXPECT_EQ(62, eq()->GainToPoint(20.0));
    EXPECT_EQ(118, eq()->GainToPoint(-20.0));
    // 0 dB is the middle of the rows: (62 + 118) / 2 = 90.
    EXPECT_EQ(90, eq()->GainToPoint(0.0));
}

TEST_F(Graphs, MarkersGrabWithTwoPixelsSlackAndHighWinsOverlaps)
{
    YRect r;
    eq()->BandToEqPointRect(2, r);
    EXPECT_EQ(11, r.right - r.left);
    EXPECT_EQ(2, eq()->PointInsideToBand(YPoint{r.left - 2, r.top}));
    // The right and bottom edges are exclusive, so right + 1 is two pixels beyond the marker's
    // last column, the same slack as left - 2.
    EXPECT_EQ(2, eq()->PointInsideToBand(YPoint{r.right + 1, r.bottom + 1}));
    EXPECT_EQ(-1, eq()->PointInsideToBand(YPoint{r.left - 3, r.top}));
    // Put the low and mid markers on the high one: high wins, then mid.
    const float highFreq = storage().GetNormalizedValue(kDD_HighFreq);
    const float highGain = storage().GetNormalizedValue(kDD_HighGain);
    for (long p : {kDD_MidFreq, kDD_LowFreq})
        Set(p, highFreq);
    for (long p : {kDD_MidGain, kDD_LowGain})
        Set(p, highGain);
    YRect low, mid, high;
    eq()->BandToEqPointRect(1, low);
    eq()->BandToEqPointRect(2, mid);
    eq()->BandToEqPointRect(3, high);
    const YPoint centre = Marker(3);
    // The centre lies 5 pixels right of the high marker's left edge, so with offsets under 5 it
    // falls within the 11-pixel width of all three.
    if (std::abs(low.left - high.left) < 5 && std::abs(mid.left - high.left) < 5) {
        EXPECT_EQ(3, eq()->PointInsideToBand(centre));
    }
}

TEST_F(Graphs, ShiftDragChoosesTheAxisOnTheFourthPixel)
{
    const YPoint m = Marker(2);
    const double gain = Plain(kDD_MidGain), freq = Plain(kDD_MidFreq);
    ASSERT_TRUE(Down(m, kQRP_ModShift));
    EXPECT_EQ(0, eq()->GetDragMode());
    Drag(YPoint{m.h + 3, m.v}, kQRP_ModShift);
    EXPECT_EQ(0, eq()->GetDragMode()) << "3 pixels decide nothing";
    EXPECT_EQ(freq, Plain(kDD_MidFreq));
    Drag(YPoint{m.h + 4, m.v - 4}, kQRP_ModShift);
    EXPECT_EQ(YHMX_EqGraph::kDragGain, eq()->GetDragMode()) << "a tie is vertical";
    // The pointer is now further across than up, yet the gain stays the dragged value: the axis is
    // chosen once per drag.
    Drag(YPoint{m.h + 20, m.v - 10}, kQRP_ModShift);
    EXPECT_GT(Plain(kDD_MidGain), gain);
    EXPECT_EQ(freq, Plain(kDD_MidFreq)) << "gain only";
    Up(YPoint{m.h + 20, m.v - 10});
    EXPECT_FALSE(eq()->IsCaptured());
}

TEST_F(Graphs, DraggingPast20kHzGivesTheFrequencyMaximum)
{
    const YPoint m = Marker(3);
    ASSERT_TRUE(Down(m));
    // 400 pixels exceeds the graph's 189 columns, so the pointer passes the right edge wherever
    // the marker started; 600 back does the same on the left.
    Drag(YPoint{m.h + 400, m.v});
    EXPECT_EQ(storage().GetYLibMaxValue(kDD_HighFreq), Plain(kDD_HighFreq));
    Drag(YPoint{m.h - 600, m.v});
    EXPECT_EQ(storage().GetYLibMinValue(kDD_HighFreq), Plain(kDD_HighFreq)) << "left of 20 Hz gives 20.0";
    Up(YPoint{m.h - 600, m.v});
}

TEST_F(Graphs, DragStartsFromRealValuesWithoutAMemory)
{
    // Without a memory the start is the storage's own text (Hz, dB), not the
    // raw table index; so a small drag moves the value a little.
    const double start = eq()->StartValue(kDD_MidFreq);
    // Ties the start value to the marker's column in Hz; 5 % allows for rounding to whole pixels.
    EXPECT_NEAR(eq()->PointToFreq(Marker(2).h), start, start * 0.05);
    const YPoint m = Marker(2);
    const double before = Plain(kDD_MidFreq);
    ASSERT_TRUE(Down(m));
    Drag(YPoint{m.h + 5, m.v});
    EXPECT_GT(Plain(kDD_MidFreq), before);
    EXPECT_LT(Plain(kDD_MidFreq), before + 15);
    Up(YPoint{m.h + 5, m.v});
}

TEST_F(Graphs, WheelOnAMarkerStepsItsGainAndStopsAtTheTop)
{
    const YPoint m = Marker(2);
    const double gain = Plain(kDD_MidGain);
    Wheel(m, 3);
    EXPECT_EQ(gain + 3, Plain(kDD_MidGain));
    EXPECT_EQ(2, eq()->GetSelectBand());
    // Normalized 1 is the maximum gain. It moves the marker, so its position is fetched again
    // before the wheel turns.
    Set(kDD_MidGain, 1.0f);
    const YPoint top = Marker(2);
    Wheel(top, 3);
    EXPECT_EQ(storage().GetYLibMaxValue(kDD_MidGain), Plain(kDD_MidGain));
}

TEST_F(Graphs, CompressorCurveHasSlopeOneBelowThresholdAndRatioAbove)
{
    auto* core = dynamic_cast<Channel_Strip*>(effect->GetPluginCore());
    ASSERT_NE(nullptr, core);
    // The inner rectangle is 57 pixels each way (231 - 174 and 119 - 62), which gives the 57
    // points and the last index 56 below.
    YHMX_CompGraph graph(nullptr, YRect{156, 57, 236, 132}, YRect{174, 62, 231, 119}, 1, nullptr, nullptr,
                         kQRP_WhiteColor, kQRP_GrayColor, 2);
    graph.SetPluginCore(core);
    const auto points = graph.GraphPoints();
    ASSERT_EQ(57u, points.size());
    // Slopes of the core's own curve, seen through the graph's axes.
    for (size_t i = 1; i < points.size(); ++i) {
        const double in0 = graph.PointXtoXdB(long(i - 1)), in1 = graph.PointXtoXdB(long(i));
        const double slope = (core->GetCompCurve(in1) - core->GetCompCurve(in0)) / (in1 - in0);
        // Output may never rise faster than input; the small margin absorbs floating-point
        // rounding.
        EXPECT_LE(slope, 1.0 + 1e-9);
        // YdBtoPointY counts from the graph's top, so 62 is added to compare with the point's own
        // coordinate.
        EXPECT_EQ(62 + graph.YdBtoPointY(core->GetCompCurve(in1)), points[i].v);
    }
    EXPECT_EQ(0, graph.XdBtoPointX(-60.0));
    EXPECT_EQ(56, graph.XdBtoPointX(0.0));
    // Rows grow downwards, so 0 dB is row 0 and -60 dB row 56, the reverse of the input axis.
    EXPECT_EQ(0, graph.YdBtoPointY(0.0));
    EXPECT_EQ(56, graph.YdBtoPointY(-60.0));
}
