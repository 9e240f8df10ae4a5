/*
 * Draws the reverb as three envelope layers set one behind another, with a reverb time curve, a
 * filter curve and guide lines for the handle being dragged. Parameter values enter through
 * SetValueByTag, which updates the shared RevShape and marks the affected point lists dirty; Draw
 * recomputes just those lists before painting. The time range comes from the user's zoom, from
 * autozoom, or from a temporary edit zoom that holds during a drag. Idle detects the drag by
 * polling the editor. Registered overlap controls and handles are redrawn on top of the graph, and
 * their update flags count as the graph's own.
 */
#include "YSReverbGraph.h"

#include "AxisConv.h"
#include "YSReverbKnob.h"

#include "ZQ_Aurel/AurelParams.h"
#include "ZQ_Aurel/ReverbConv.h"
#include "ZQ_Aurel/YSReverbStorage.h"
#include "framework/gui/YGuiEditor.h"

#include <algorithm>
#include <cmath>

// Minimum and maximum time of each zoom index, in milliseconds. They must ascend, because
// DoAutozoom takes the first range that is long enough.
const GraphZoomRange kGraph_ZoomRange[kGraph_ZoomCount] = {{0, 500},   {0, 1000},  {0, 2000},
                                                           {0, 3000},  {0, 4000},  {0, 5000},
                                                           {0, 10000}, {0, 25000}, {0, 50000}};

// The row is the diffusion value 0..10 and the column is the layer. Row 10 also serves as the
// starting fill until a diffusion value arrives.
const YColor kGraph_PolyColors[11][kGraph_LayerCount] = {
    {{7, 29, 43, 0}, {7, 29, 43, 0}, {7, 29, 43, 0}},     {{7, 27, 57, 0}, {7, 36, 57, 0}, {7, 40, 57, 0}},
    {{7, 25, 70, 0}, {7, 43, 70, 0}, {7, 51, 70, 0}},     {{7, 23, 83, 0}, {7, 50, 83, 0}, {7, 63, 83, 0}},
    {{7, 21, 96, 0}, {7, 57, 96, 0}, {7, 74, 96, 0}},     {{6, 19, 110, 0}, {6, 64, 110, 0}, {6, 85, 110, 0}},
    {{6, 18, 123, 0}, {6, 71, 123, 0}, {6, 96, 123, 0}},  {{6, 16, 136, 0}, {6, 78, 136, 0}, {6, 108, 136, 0}},
    {{6, 14, 149, 0}, {6, 85, 149, 0}, {6, 119, 149, 0}}, {{6, 12, 163, 0}, {6, 92, 163, 0}, {6, 130, 163, 0}},
    {{6, 10, 176, 0}, {6, 99, 176, 0}, {6, 141, 176, 0}}};
const YColor kGraph_LineColor[kGraph_LayerCount] = {{0, 0, 255, 0}, {0, 139, 255, 0}, {0, 204, 255, 0}};

namespace {

const YColor kCurveColor = {255, 0, 255, 0};
const YColor kEditColor = {204, 255, 0, 0};
YColor NetColor(long k)
{
    const AurelColor& c = kGraph_NetColor[k];
    return YColor{c.r, c.g, c.b, 0};
}

// One frequency per layer. The constructor places them on a logarithmic 20..20000 scale along the
// depth axis, which sets how far back each layer stands.
const float kLayerFreq[kGraph_LayerCount] = {100.0f, 1000.0f, 10000.0f};

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; a plain floor(x + 0.5) would
// turn -2.5 into -2.
long Round(double x)
{
    return static_cast<long>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

// Skips null and repeated pointers, so a control registered twice is still drawn once per pass.
template <typename T>
void AddUnique(std::vector<T*>& list, T* item)
{
    if (item && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

} // namespace

// The shape belongs to the caller and is kept by reference, so it must outlive the graph.
// Everything starts dirty, so the first Draw computes all the points.
YSReverbGraph::YSReverbGraph(YGuiEditor* editor, const YRect& rect, long tag, RevShape& shape, long type)
    : YControl(editor, rect, tag), mShape(shape), mEditColor(kEditColor)
{
    for (long k = 0; k < kGraph_LayerCount; ++k) {
        Layer& layer = mLayers[k];
        std::fill(std::begin(layer.values), std::end(layer.values), 0.0f);
        std::fill(std::begin(layer.points), std::end(layer.points), YPoint{0, 0});
        layer.line = kGraph_LineColor[k];
        layer.fill = kGraph_PolyColors[10][k];
        layer.net = NetColor(k);
        layer.originX = Round(LogToReal(kLayerFreq[k], 20, 20000, kGraph_PointH_FrontLeft,
                                        kGraph_PointH_FrontLeft + kGraph_Depth));
        layer.originY = Round(LogToReal(kLayerFreq[k], 20, 20000, kGraph_PointV_FrontBottom,
                                        kGraph_PointV_FrontBottom - kGraph_Depth));
        layer.dirty = true;
    }
    for (Curve* c : {&mReverbTime, &mFilter}) {
        std::fill(std::begin(c->values), std::end(c->values), 0.0f);
        std::fill(std::begin(c->points), std::end(c->points), YPoint{0, 0});
        c->color = kCurveColor;
        c->dirty = true;
    }
    mShape.SetTimeSpan(kGraph_ZoomRange[0].maximum - kGraph_ZoomRange[0].minimum);
    // GetEnvelopeLine is given an array but no length, so the shape has to be told here how many
    // values a layer reads.
    mShape.SetNumPoints(kGraph_EnvelopeCount);
    mShape.SetReverbType(static_cast<int16_t>(type));
    // Comes last because it asks the shape for its reverb time, which should already reflect the
    // type set above.
    DoAutozoom();
}

YSReverbGraph* YSReverbGraph::Create(YGuiEditor* editor, const YRect& rect, long tag, RevShape& shape, long type,
                                     YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset)
{
    YSReverbGraph* graph = new YSReverbGraph(editor, rect, tag, shape, type);
    graph->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return graph;
}

void YSReverbGraph::SetParameterStorage(const YParameterStorageBase* storage)
{
    YControl::SetParameterStorage(storage);
    // With a storage of any other class mStorage is null, and SetValueByTag then stops after the
    // base class has seen the value.
    mStorage = dynamic_cast<const YSReverbStorage*>(storage);
}

// The type can alter the envelopes and both curves, so all the point lists are marked.
void YSReverbGraph::SetReverbType(long type)
{
    mShape.SetReverbType(type);
    DoAutozoom();
    MarkTimeDirty();
    mFilter.dirty = true;
    WantUpdate(true);
}

// Marks what depends on the time axis: the layers and the reverb time curve. The filter curve has
// no time axis and is left alone.
void YSReverbGraph::MarkTimeDirty()
{
    for (Layer& layer : mLayers)
        layer.dirty = true;
    mReverbTime.dirty = true;
}

// Converts the normalised value to the parameter's own units, cuts the fraction toward zero and
// hands the result to the shape. Tags outside 0..10 reach only the base class.
void YSReverbGraph::SetValueByTag(long tag, float value)
{
    YControl::SetValueByTag(tag, value);
    if (!mStorage || tag < 0 || tag > 10)
        return;
    const int16_t v = static_cast<int16_t>(std::trunc(mStorage->NormalizedToYLib(tag, value)));
    switch (tag) {
    case 0:
        mShape.SetReverbTime_param(v);
        break;
    case 1:
        mShape.SetInitialDelay_param(v);
        break;
    case 2:
        mShape.SetDecay(v);
        break;
    case 3:
        mShape.SetRoomSize(v);
        break;
    case 4: {
        // The limit to 0..10 keeps the row index inside kGraph_PolyColors; a value of 12, for
        // example, uses row 10.
        const int16_t d = std::min<int16_t>(std::max<int16_t>(v, 0), 10);
        mShape.SetDiffusion(d);
        for (long k = 0; k < kGraph_LayerCount; ++k) {
            mLayers[k].line = kGraph_LineColor[k];
            mLayers[k].fill = kGraph_PolyColors[d][k];
            mLayers[k].net = NetColor(k);
        }
        break;
    }
    case 5:
        mShape.SetHPF_param(v);
        break;
    case 6:
        mShape.SetLPF_param(v);
        break;
    case 7:
        mShape.SetHighRatio_param(v);
        break;
    case 8:
        mShape.SetLowRatio_param(v);
        break;
    case 9:
        mShape.SetLowFreq_param(v);
        break;
    case 10:
        mShape.SetMix(v);
        // The mix leaves here without marking any points, so it causes no recomputation of its
        // own.
        DoAutozoom();
        return;
    default:
        return;
    }
    DoAutozoom();
    for (Layer& layer : mLayers)
        layer.dirty = true;
    // Tags 5 and 6, the filter limits, affect the filter curve. Decay (2) and diffusion (4) change
    // only the layers, and the remaining tags move the reverb time curve.
    if (tag == 5 || tag == 6)
        mFilter.dirty = true;
    else if (tag != 2 && tag != 4)
        mReverbTime.dirty = true;
}

void YSReverbGraph::AddOverlapControl(YControl* control)
{
    AddUnique(mOverlap, control);
}

void YSReverbGraph::AddKnob(YSReverbKnob* knob)
{
    AddUnique(mKnobs, knob);
}

void YSReverbGraph::AddZoomControl(YControl* control)
{
    AddUnique(mZoomControls, control);
}

void YSReverbGraph::AddAutozoomControl(YControl* control)
{
    AddUnique(mAutozoomControls, control);
}

// Indexes the range table directly, so callers must have checked that zoom is within it.
void YSReverbGraph::SetSpan(long zoom)
{
    mShape.SetTimeSpan(kGraph_ZoomRange[zoom].maximum - kGraph_ZoomRange[zoom].minimum);
    MarkTimeDirty();
}

void YSReverbGraph::UpdateZoomControls()
{
    for (YControl* c : mZoomControls)
        c->SetItemizedValue(GetEditZoom());
}

// While an edit zoom is active the new zoom is only remembered, and SetEditZoom applies it when
// the edit ends. An index out of range changes nothing, but the zoom controls are still refreshed.
void YSReverbGraph::SetZoom(long zoom)
{
    if (zoom >= 0 && zoom < kGraph_ZoomCount) {
        if (zoom != mZoom && mEditZoom < 0)
            SetSpan(zoom);
        mZoom = zoom;
    }
    UpdateZoomControls();
}

// A valid index replaces the time span for the length of an edit without touching mZoom; any other
// value ends the edit. With mZoom 3 and an edit zoom of 0 the span is 500, and ending the edit
// brings back 3000. If both are equal the span is already right and no points are marked.
void YSReverbGraph::SetEditZoom(long zoom)
{
    if (zoom >= 0 && zoom < kGraph_ZoomCount) {
        if (zoom != mEditZoom) {
            SetSpan(zoom);
            mEditZoom = zoom;
        }
    } else {
        if (mEditZoom >= 0 && mEditZoom != mZoom)
            SetSpan(mZoom);
        mEditZoom = -1;
    }
    UpdateZoomControls();
}

// Turning autozoom off keeps the range it last chose.
void YSReverbGraph::SetAutozoom(bool on)
{
    mAutozoom = on;
    for (YControl* c : mAutozoomControls)
        c->SetBoolValue(on);
    if (on)
        DoAutozoom();
}

// Picks the shortest range whose maximum, less 5 percent, still holds the reverb time. A time of
// 960 does not fit the 1000 range, whose limit is 950, so index 2 with 2000 is used. Times beyond
// 47500 get the last range.
void YSReverbGraph::DoAutozoom()
{
    if (!mAutozoom)
        return;
    const float t = mShape.Line().GetReverbTimeEditNob();
    long zoom = kGraph_ZoomCount - 1;
    for (long i = 0; i < kGraph_ZoomCount; ++i)
        if (0.95f * kGraph_ZoomRange[i].maximum >= t) {
            zoom = i;
            break;
        }
    SetZoom(zoom);
}

void YSReverbGraph::SetEditTag(long tag)
{
    if (tag == mEditTag)
        return;
    if (tag >= 0 && tag <= 10) {
        mEditTag = tag;
        // Tag 1, the initial delay, is edited on the shortest range. For other parameters the
        // current range is frozen, so autozoom cannot rescale the graph under the mouse: if a drag
        // at index 3 makes it choose 5, the span changes only on release.
        SetEditZoom(tag == 1 ? 0 : mZoom);
    } else {
        // Tags outside 0..10, such as those of the zoom buttons, all count as no edit.
        if (mEditTag == kQRP_DefaultTag)
            return;
        mEditTag = kQRP_DefaultTag;
        SetEditZoom(-1);
    }
    WantUpdate(true);
}

// Only the tag of the dragged pane matters. Parameter box read-outs carry the same tags as the
// handles, so dragging one of them starts the same edit.
void YSReverbGraph::Idle(YEvent*, const YPoint&, long, long, unsigned long)
{
    YPane* dragged = GetGuiEditor() ? GetGuiEditor()->GetPaneByMouseDragged() : nullptr;
    SetEditTag(dragged ? dragged->GetTag() : kQRP_DefaultTag);
}

// The graph must repaint when anything it draws has changed, so this also asks the overlap
// controls and handles. Otherwise a moved handle would leave its old image on the graph.
bool YSReverbGraph::GetUpdateFlag() const
{
    if (YControl::GetUpdateFlag() || mReverbTime.dirty || mFilter.dirty)
        return true;
    for (const Layer& layer : mLayers)
        if (layer.dirty)
            return true;
    for (YControl* c : mOverlap)
        if (c->GetUpdateFlag())
            return true;
    for (YSReverbKnob* k : mKnobs)
        if (k->GetUpdateFlag())
            return true;
    return false;
}

// The graph paints first, then the overlap controls, then the handles, which therefore end up on
// top.
void YSReverbGraph::DoDraw(YCanvas* canvas, unsigned long time)
{
    YControl::DoDraw(canvas, time);
    for (YControl* c : mOverlap)
        c->DoDraw(canvas, time);
    for (YSReverbKnob* k : mKnobs)
        k->DoDraw(canvas, time);
}

void YSReverbGraph::UpdateEnvelopePoints(long k)
{
    if (k < 0 || k >= kGraph_LayerCount || !mLayers[k].dirty)
        return;
    Layer& layer = mLayers[k];
    mShape.GetEnvelopeLine(static_cast<int>(k), layer.values);
    for (long i = 0; i < kGraph_EnvelopeCount; ++i) {
        // Levels are limited to -60..0. -60 lies on the layer's base line, 0 at full height and
        // -30 halfway up.
        const float v = std::min(0.0f, std::max(-60.0f, layer.values[i]));
        layer.points[1 + i] = YPoint{layer.originX + i,
                                     layer.originY - static_cast<long>(kGraph_GainPixels * (v + 60.0f) / 60.0f)};
    }
    // The first and last points are corners on the base line that close the polygon for FillPoly.
    // Envelope value i is therefore at points[1 + i], an offset DrawEdit relies on.
    layer.points[0] = YPoint{layer.originX, layer.originY};
    layer.points[kGraph_EnvelopeCount + 1] = YPoint{layer.originX + kGraph_EnvelopeCount, layer.originY};
    layer.dirty = false;
}

// Entry i of the curve is a time, drawn i pixels above the front bottom edge. The point is first
// placed on the front face and then moved by the axis converter to where it is drawn.
void YSReverbGraph::UpdateReverbTimePoints()
{
    if (!mReverbTime.dirty)
        return;
    mShape.GetReverbTimeCurve(mReverbTime.values, kGraph_CurveCount);
    AxisConv conv;
    conv.SetAxisX(int64_t(39), 293, 319, 203, 39, 293, 129, 203, 280);
    conv.SetE(0);
    const float span = GetMaxTime() - GetMinTime();
    for (long i = 0; i < kGraph_CurveCount; ++i) {
        // Scales time to the 280 pixel axis: 1500 in a span of 3000 gives 39 + 140 = 179. Times
        // past the span are held at the right edge by the next line.
        long x = static_cast<long>(39 + 280 * mReverbTime.values[i] / span);
        x = std::min<long>(kGraph_PointH_FrontRight, std::max<long>(kGraph_PointH_FrontLeft, x));
        int64_t px = x, py = kGraph_PointV_FrontBottom - i;
        conv.GetPoint(px, py);
        mReverbTime.points[i] = YPoint{static_cast<long>(px), static_cast<long>(py)};
    }
    mReverbTime.dirty = false;
}

// Here the index runs along the horizontal axis and the value is a level, the reverse of the
// reverb time curve. A level of -30 gives 293 - 42 = 251 before the axis conversion.
void YSReverbGraph::UpdateFilterPoints()
{
    if (!mFilter.dirty)
        return;
    mShape.GetFilterCurve(mFilter.values, kGraph_CurveCount);
    AxisConv conv;
    conv.SetAxisY(int64_t(39), 293, 129, 209, 39, 293, 129, 203, -84);
    conv.SetF(0);
    for (long i = 0; i < kGraph_CurveCount; ++i) {
        const float v = std::min(0.0f, std::max(-60.0f, mFilter.values[i]));
        long y = static_cast<long>(293 - 84 * (v + 60) / 60);
        y = std::min<long>(kGraph_PointV_FrontBottom, std::max<long>(kGraph_PointV_FrontTop, y));
        int64_t px = kGraph_PointH_FrontLeft + i, py = y;
        conv.GetPoint(px, py);
        mFilter.points[i] = YPoint{static_cast<long>(px), static_cast<long>(py)};
    }
    mFilter.dirty = false;
}

void YSReverbGraph::DrawEnvelopePoly(YCanvas* canvas, long k)
{
    canvas->SetColor(mLayers[k].fill, 255);
    canvas->FillPoly(mLayers[k].points, kGraph_EnvelopeCount + 2);
}

void YSReverbGraph::DrawEnvelopeNet(YCanvas* canvas, long k)
{
    const Layer& layer = mLayers[k];
    canvas->SetColor(layer.net, 255);
    // Draws a vertical line at every third envelope point, starting one point later on each layer
    // so that the nets do not line up. The count keeps the last index at or below
    // kGraph_EnvelopeCount, so the closing corner is never used.
    for (long j = 0; j < (kGraph_EnvelopeCount + 2 - k) / 3; ++j) {
        const YPoint& p = layer.points[1 + k + 3 * j];
        canvas->MoveTo(p.h, layer.originY);
        canvas->LineTo(p);
    }
}

void YSReverbGraph::DrawEnvelopeLine(YCanvas* canvas, long k)
{
    const Layer& layer = mLayers[k];
    canvas->SetColor(layer.line, 255);
    canvas->MoveTo(layer.points[0]);
    for (long i = 1; i < kGraph_EnvelopeCount + 2; ++i)
        canvas->LineTo(layer.points[i]);
    canvas->LineTo(layer.points[0]);
}

void YSReverbGraph::DrawReverbTime(YCanvas* canvas)
{
    canvas->SetColor(mReverbTime.color, 255);
    canvas->MoveTo(mReverbTime.points[0]);
    for (long i = 1; i < kGraph_CurveCount; ++i)
        canvas->LineTo(mReverbTime.points[i]);
}

void YSReverbGraph::DrawFilter(YCanvas* canvas)
{
    canvas->SetColor(mFilter.color, 255);
    canvas->MoveTo(mFilter.points[0]);
    for (long i = 1; i < kGraph_CurveCount; ++i)
        canvas->LineTo(mFilter.points[i]);
}

// Draws guides from the handle of the edited parameter to what it controls on the graph. Without a
// handle of that tag nothing is drawn. It reads the computed point lists, so Draw must update them
// first.
void YSReverbGraph::DrawEdit(YCanvas* canvas)
{
    YSReverbKnob* knob = nullptr;
    for (YSReverbKnob* k : mKnobs)
        if (k->GetTag() == mEditTag)
            knob = k;
    if (!knob)
        return;
    YPoint c;
    knob->GetCursorPos(c);
    canvas->SetColor(mEditColor, 255);
    auto square = [canvas](long l, long t, long r, long b) { canvas->FrameRect(YRect{l, t, r, b}); };
    switch (mEditTag) {
    case 0:
    case 1:
    case 2:
        canvas->MoveTo(c);
        // Drops to the front bottom edge, then follows the floor 90 pixels back, which marks the
        // same time at all depths.
        canvas->LineTo(c.h, 293);
        canvas->LineTo(c.h + 90, 203);
        for (const Layer& layer : mLayers) {
            const long x = c.h + layer.originX - 39;
            if (mEditTag == 2) {
                // Finds the envelope point at the handle's time. With c.h at 139, i is 100, and
                // points[101] lies at originX + 100, exactly the x computed above. The limits hold
                // when the handle is off the axis.
                const long i = std::min<long>(279, std::max<long>(0, c.h - 39));
                const long y = layer.points[i + 1].v;
                canvas->MoveTo(x, layer.originY);
                canvas->LineTo(x, y + 2);
                square(x - 2, y - 2, x + 3, y + 3);
            } else {
                canvas->MoveTo(x, layer.originY);
                canvas->LineTo(x, layer.originY + 2);
                square(x - 2, layer.originY - 2, x + 3, layer.originY + 3);
            }
        }
        break;
    case 3:
        // Outlines an upright plane at the handle's time: 84 pixels high at the front (293 to 209)
        // and at the back (203 to 119).
        canvas->MoveTo(c);
        canvas->LineTo(c.h, 293);
        canvas->LineTo(c.h + 90, 203);
        canvas->LineTo(c.h + 90, 119);
        canvas->LineTo(c.h, 209);
        canvas->LineTo(c.h, 293);
        break;
    case 5:
    case 6: {
        const long i = std::min<long>(89, std::max<long>(0, c.h - 39));
        const long y = mFilter.points[i].v;
        canvas->MoveTo(c);
        canvas->LineTo(c.h, y - 2);
        square(c.h - 2, y - 2, c.h + 3, y + 3);
        break;
    }
    case 7:
        canvas->MoveTo(c);
        canvas->LineTo(c.h, 201);
        square(c.h - 2, 201, c.h + 3, 206);
        break;
    case 8:
        canvas->MoveTo(c);
        canvas->LineTo(c.h, 203);
        // Runs diagonally from the back edge at 203 to the front edge; the square is centred on
        // (c.h - 90, 293), the full depth away.
        canvas->LineTo(c.h - 88, 291);
        square(c.h - 92, 291, c.h - 87, 296);
        break;
    case 9: {
        // The reverb time curve is indexed upward from the bottom edge at 293, so the handle's
        // height selects the entry: c.v of 253 reads entry 40.
        const long i = std::min<long>(89, std::max<long>(0, 293 - c.v));
        const long x = mReverbTime.points[i].h;
        canvas->MoveTo(c);
        canvas->LineTo(x + 2, c.v);
        square(x - 2, c.v - 2, x + 3, c.v + 3);
        break;
    }
    default:
        break;
    }
}

void YSReverbGraph::Draw(YCanvas* canvas, unsigned long time)
{
    // Up-to-date lists return at once, so a redraw caused only by a handle or button recomputes
    // nothing.
    for (long k = 2; k >= 0; --k)
        UpdateEnvelopePoints(k);
    UpdateReverbTimePoints();
    UpdateFilterPoints();
    YRect rect;
    GetSize(rect);
    // Uses the full rectangle and therefore runs before the origin moves to the graph's corner;
    // the point lists below are relative to that corner.
    Draw_DrawAnim(canvas, time, rect, GetEditZoom());
    YCanvasStateSt state(canvas);
    YPoint origin;
    canvas->GetOrigin(origin);
    canvas->SetOrigin(YPoint{origin.h + rect.left, origin.v + rect.top});
    // Layers go from the rearmost, 2, to the front, 0, so nearer fills cover farther ones. Nets
    // and outlines have passes of their own after all the fills; drawn layer by layer, the rear
    // ones would be hidden by the front fill.
    for (long k = 2; k >= 0; --k)
        DrawEnvelopePoly(canvas, k);
    for (long k = 2; k >= 0; --k)
        DrawEnvelopeNet(canvas, k);
    for (long k = 2; k >= 0; --k)
        DrawEnvelopeLine(canvas, k);
    DrawReverbTime(canvas);
    DrawFilter(canvas);
    DrawEdit(canvas);
}
