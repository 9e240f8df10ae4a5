/*
 * Draws a compressor curve and an equaliser response from the processing core, and lets the
 * equaliser be edited through its band markers. Both graphs map pixels to units so that the first
 * and last pixel of the graph rectangle are the ends of the scale. Mouse, wheel and key input
 * picks a band, works out a plain parameter value and passes it to ApplyPlain(), which clamps and
 * broadcasts it. Message 1 opens an edit and 0 closes one. The mode and band left by a mouse or
 * wheel edit decide what the keys change afterwards.
 */
#include "YHMX_Graphs.h"

#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/DoDevazTables.h"

#include "module/YM7QParameterStorage.h"

#include "framework/gui/YEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. A plain cast would cut toward zero and
// shift points that lie at negative coordinates.
long RoundHalfAway(double v) { return static_cast<long>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

// ---- YHMX_CompGraph ---------------------------------------------------------------

YHMX_CompGraph::YHMX_CompGraph(YGuiEditor* editor, const YRect& rect, const YRect& graph, long tag, YBitmap* back,
                               YBitmap* disabledBack, const YColor& line, const YColor& disabledLine,
                               long lineWidth)
    : YControl(editor, rect, tag), mGraph(graph), mBack(back), mDisabledBack(disabledBack), mLine(line),
      mDisabledLine(disabledLine), mLineWidth(lineWidth)
{
    SetMouseEnabled(false);
}

// The result counts from the graph's left edge. A 121-pixel graph has w = 120, so -60 dB is 0, -30
// dB is 60 and 0 dB is 120.
long YHMX_CompGraph::XdBtoPointX(double d) const
{
    const long w = mGraph.right - mGraph.left - 1;
    return static_cast<long>((d + 60.0) / 60.0 * w + 0.5);
}

// Inverse of XdBtoPointX(); the graph must be at least two pixels wide, or w is zero.
double YHMX_CompGraph::PointXtoXdB(long i) const
{
    const long w = mGraph.right - mGraph.left - 1;
    return i * 60.0 / w - 60.0;
}

// Rows grow downward, so 0 dB is row 0 and -60 dB the last row. With 121 rows, -15 dB gives 0.25 *
// 120 = row 30.
long YHMX_CompGraph::YdBtoPointY(double d) const
{
    const long h = mGraph.bottom - mGraph.top - 1;
    return static_cast<long>((1.0 - (d + 60.0) / 60.0) * h + 0.5);
}

double YHMX_CompGraph::PointYtoYdB(long j) const
{
    const long h = mGraph.bottom - mGraph.top - 1;
    return -j * 60.0 / h;
}

// One point for each pixel column: column to input level, through the core's curve, then to a row.
// Without a core the list is empty and DrawGraph() stops after the background.
std::vector<YPoint> YHMX_CompGraph::GraphPoints() const
{
    std::vector<YPoint> points;
    if (!mCore)
        return points;
    for (long i = 0; i < mGraph.right - mGraph.left; ++i)
        points.push_back(YPoint{mGraph.left + i, mGraph.top + YdBtoPointY(mCore->GetCompCurve(PointXtoXdB(i)))});
    return points;
}

void YHMX_CompGraph::DrawGraph(YCanvas* canvas, YBitmap* back, const YColor& colour)
{
    YRect r;
    GetSize(r);
    if (back)
        canvas->DrawBitmap(back, r, kQRP_Point00);
    const std::vector<YPoint> points = GraphPoints();
    if (points.empty())
        return;
    canvas->SetColor(colour, 255);
    canvas->SetPenWidth(mLineWidth);
    // A curve value outside -60..0 dB maps to a row outside the rectangle; the clip keeps that
    // part off the rest of the control.
    canvas->SetClipRect(mGraph);
    canvas->MoveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        canvas->LineTo(points[i]);
    canvas->ResetClip();
}

void YHMX_CompGraph::Draw(YCanvas* canvas, unsigned long) { DrawGraph(canvas, mBack, mLine); }

void YHMX_CompGraph::DisableDraw(YCanvas* canvas, unsigned long)
{
    YRect r;
    GetSize(r);
    // Normal and disabled backgrounds share one bitmap: the disabled look is
    // its second column.
    if (mDisabledBack)
        canvas->DrawBitmap(mDisabledBack, r, YPoint{mDisabledBack == mBack ? r.right - r.left : 0, 0});
    // The background is already drawn, so null is passed to keep DrawGraph() from painting another
    // over it.
    DrawGraph(canvas, nullptr, mDisabledLine);
}

void YHMX_CompGraph::SetValueByTag(long tag, float value)
{
    YControl::SetValueByTag(tag, value);
    // The points are computed anew on each draw, so a change needs no more than a repaint. Other
    // tags leave the picture as it is.
    if (tag == 0 || (tag >= 3 && tag <= 6))
        WantUpdate(true);
}

// ---- YHMX_EqGraph -----------------------------------------------------------------

YHMX_EqGraph::YHMX_EqGraph(YGuiEditor* editor, const YRect& rect, const YRect& graph, long tag, YBitmap* back,
                           YBitmap* disabledBack, const YRect& pointSize, long disabledFrame, YBitmap* low,
                           YBitmap* mid, YBitmap* high)
    : YControl(editor, rect, tag), mGraph(rect), mBack(back), mDisabledBack(disabledBack), mPointSize(pointSize),
      mDisabledFrame(disabledFrame), mMarkers{low, mid, high}
{
    UseSetDefault(false);
    UseFineMode(false);
    // Replaces the provisional mGraph from the initialiser list and fills the frequency table,
    // which DrawEqGraph() needs.
    SetGraphSize(graph);
}

YHMX_EqGraph::~YHMX_EqGraph() { mCore = nullptr; }

// The table holds one frequency per pixel column and its size sets how many columns are drawn, so
// it must be rebuilt whenever the rectangle changes.
void YHMX_EqGraph::SetGraphSize(const YRect& rect)
{
    mGraph = rect;
    CreateFreqTable();
}

void YHMX_EqGraph::CreateFreqTable()
{
    mFreqTable.clear();
    for (long i = 0; i < mGraph.right - mGraph.left; ++i)
        mFreqTable.push_back(PointToFreq(mGraph.left + i));
}

void YHMX_EqGraph::SetLineInfo(long band, long width, const YColor& normal, const YColor& highlighted,
                               const YColor& disabled, unsigned char alpha)
{
    // Slot 0 styles the band 0 curve and its filled area, slots 1 to 3 the single bands. Other
    // numbers are ignored.
    if (band < 0 || band > 3)
        return;
    mLines[band] = LineInfo{width, normal, highlighted, disabled, alpha};
}

// An index of -2 means the band has no such parameter. Only band 2 has a Q, so callers must check
// before they use one.
void YHMX_EqGraph::BandIndices(long band, long& freq, long& gain, long& q)
{
    freq = gain = q = -2;
    switch (band) {
    case 1: freq = kDD_LowFreq; gain = kDD_LowGain; break;
    case 2: freq = kDD_MidFreq; gain = kDD_MidGain; q = kDD_MidQ; break;
    case 3: freq = kDD_HighFreq; gain = kDD_HighGain; break;
    default: break;
    }
}

// Logarithmic scale, 20 Hz at the left edge and 20 kHz at the last pixel. With left 0 and right
// 301 the span is 300, a decade takes 100 pixels and 200 Hz lies at x = 100.
long YHMX_EqGraph::FreqToPoint(double f) const
{
    const double span = (mGraph.right - 1) - mGraph.left;
    return RoundHalfAway(std::log10(f / 20.0) / std::log10(1000.0) * span + mGraph.left);
}

double YHMX_EqGraph::PointToFreq(long x) const
{
    const double span = (mGraph.right - 1) - mGraph.left;
    return 20.0 * std::pow(10.0, std::log10(1000.0) * (x - mGraph.left) / span);
}

// Linear scale, +20 dB on the top row and -20 dB on the last. With top 0 and bottom 201, 0 dB is
// row 100 and +10 dB is 0.75 * -200 + 200 = row 50.
long YHMX_EqGraph::GainToPoint(double g) const
{
    const double bottom = mGraph.bottom - 1;
    return RoundHalfAway((g + 20.0) / 40.0 * (mGraph.top - bottom) + bottom);
}

double YHMX_EqGraph::PointToGain(long y) const
{
    const double bottom = mGraph.bottom - 1;
    return (y - bottom) / (mGraph.top - bottom) * 40.0 - 20.0;
}

// Turns a column into the plain value of a parameter. With a parameter memory the frequency is
// written as text and parsed by the storage, so 1234.5 Hz goes in as "1.23k". A drag can run past
// the graph's edges, hence the limits of 20 Hz and 20 kHz.
double YHMX_EqGraph::PointToFreq(long x, long index) const
{
    double f = PointToFreq(x);
    char text[32];
    if (f < 20.0) {
        std::snprintf(text, sizeof text, "%.1f", 20.0);
    } else {
        f = std::min(f, 20000.0);
        if (f < 1000.0)
            std::snprintf(text, sizeof text, "%.1f", f);
        else if (f < 10000.0)
            std::snprintf(text, sizeof text, "%.2fk", f / 1000.0);
        else
            std::snprintf(text, sizeof text, "%.1fk", f / 1000.0);
    }
    // Below 20 Hz only the text was limited, not f, so the limit is applied again here.
    if (!HasMemory())
        return PlainFromReal(index, f < 20.0 ? 20.0 : f);
    float value = 0.0f;
    if (const YParameterStorageBase* storage = GetParameterStorage())
        storage->DisplayToYLib(index, text, value);
    return value;
}

double YHMX_EqGraph::PointToGain(long y, long index) const
{
    if (!HasMemory())
        return PlainFromReal(index, PointToGain(y));
    char text[32];
    std::snprintf(text, sizeof text, "%f", PointToGain(y));
    float value = 0.0f;
    if (const YParameterStorageBase* storage = GetParameterStorage())
        storage->DisplayToYLib(index, text, value);
    return value;
}

// Gives 0 for an index of -2, which lets MouseDown() read the Q of a band that has none.
double YHMX_EqGraph::Plain(long index) const
{
    const YParameterStorageBase* storage = GetParameterStorage();
    return storage && index >= 0 ? storage->GetYLibValue(index) : 0.0;
}

// The cast of a null or different storage yields null, so both count as having no memory.
bool YHMX_EqGraph::HasMemory() const
{
    auto* m7q = dynamic_cast<const YM7QParameterStorage*>(GetParameterStorage());
    return m7q && m7q->GetMemAPI();
}

// Reads the number back from the storage's display text; "1.2k" becomes 1200. The k must follow
// the digits directly. Callers check the storage first, since it is used here without a test.
double YHMX_EqGraph::RealOf(long index, double plain) const
{
    const YParameterStorageBase* storage = GetParameterStorage();
    char text[64] = {};
    storage->YLibToDisplay(index, static_cast<float>(plain), text, sizeof text - 1);
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end && (*end == 'k' || *end == 'K'))
        v *= 1000.0;
    return v;
}

// With a parameter memory its own text of the value; without one the
// storage's display text, so the start is always in dB or Hz (never the raw
// table index).
double YHMX_EqGraph::StartValue(long index) const
{
    const YParameterStorageBase* storage = GetParameterStorage();
    if (!storage || index < 0)
        return 0.0;
    // HasMemory() has already proved the type, so the cast cannot yield null here.
    if (HasMemory())
        return const_cast<YM7QParameterStorage*>(dynamic_cast<const YM7QParameterStorage*>(storage))
            ->MemApiValueToRealValue(index);
    return RealOf(index, storage->GetYLibValue(index));
}

// Binary search over the whole plain values. A target below the first text ends at the minimum,
// one above the last at the maximum.
double YHMX_EqGraph::PlainFromReal(long index, double real) const
{
    const YParameterStorageBase* storage = GetParameterStorage();
    if (!storage || index < 0)
        return 0.0;
    long lo = static_cast<long>(storage->GetYLibMinValue(index));
    long hi = static_cast<long>(storage->GetYLibMaxValue(index));
    // The texts rise with the plain value: the first not below `real`.
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        if (RealOf(index, mid) < real)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The search stops at the first text not below the target, but the one before may be closer.
    // With texts 100 and 200 and a target of 140 it stops at 200, then steps back because 40 <=
    // 60. A tie also goes to the lower value.
    if (lo > storage->GetYLibMinValue(index) &&
        std::fabs(RealOf(index, lo - 1) - real) <= std::fabs(RealOf(index, lo) - real))
        --lo;
    return lo;
}

void YHMX_EqGraph::BandToEqPointRect(short band, YRect& rect) const
{
    // Callers get an empty rectangle for an unknown band or without a core.
    rect = kQRP_Rect0000;
    if (band < 1 || band > 3 || !mCore)
        return;
    const long x = FreqToPoint(mCore->GetEqFreqValue(band));
    const long y = GainToPoint(mCore->GetEqLevValue(band));
    const long w = mPointSize.right - mPointSize.left, h = mPointSize.bottom - mPointSize.top;
    rect.left = x - w / 2;
    rect.top = y - h / 2;
    // Built from left plus w, so odd sizes keep their width: x = 50 and w = 11 give 45 to 56.
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

long YHMX_EqGraph::PointInsideToBand(const YPoint& p) const
{
    // Markers are drawn from band 1 to 3, so searching backwards finds the one on top where they
    // overlap. Two extra pixels on each side make a marker easier to hit.
    for (short band = 3; band >= 1; --band) {
        YRect r;
        BandToEqPointRect(band, r);
        if (r.left - 2 <= p.h && p.h < r.right + 2 && r.top - 2 <= p.v && p.v < r.bottom + 2)
            return band;
    }
    return -1;
}

bool YHMX_EqGraph::IsSelectedBand(long band) const
{
    // A selection of 0 stands for all bands, so bands 0 to 3 then count as selected.
    return band == mSelectBand || (mSelectBand == 0 && band >= 0 && band <= 3);
}

void YHMX_EqGraph::SetSelectBand(long band)
{
    if (band == mSelectBand)
        return;
    mSelectBand = band;
    WantUpdate(true);
}

YColor YHMX_EqGraph::GetGraphLineColor(long band)
{
    // The clamp protects the array lookup only; selection and hover are tested with the band as
    // passed. The disabled colour wins over both.
    const LineInfo& l = mLines[std::min(3L, std::max(0L, band))];
    if (!GetCanvasEnabled())
        return l.disabled;
    return IsSelectedBand(band) || IsMouseOverBand(band) ? l.highlighted : l.normal;
}

// Ends a drag or key edit silently; unlike KeyEditCancel() it sends no message 0.
void YHMX_EqGraph::ClearCaptureFlag()
{
    mCaptured = false;
    mKeyEditing = false;
}

void YHMX_EqGraph::KeyEditCancel()
{
    if (mKeyEditing) {
        mDragMode = 0;
        mKeyEditing = false;
        BroadcastMessage(0, this);
    }
    // With mode and band forgotten, the keys do nothing until the next mouse or wheel edit sets
    // them again.
    mKeyMode = 0;
    mKeyBand = -1;
}

void YHMX_EqGraph::DrawEqGraph(YCanvas* canvas)
{
    if (!mCore)
        return;
    canvas->SetClipRect(mGraph);
    const long zero = GainToPoint(0.0);
    const long count = static_cast<long>(mFreqTable.size());
    std::vector<YPoint> area;
    // The outline starts and ends on the 0 dB row just outside the graph, so the fill lies between
    // the curve and that row, above it for boost and below it for cut. The clip hides the two
    // ends.
    area.push_back(YPoint{mGraph.left - 1, zero});
    for (long i = 0; i < count; ++i)
        area.push_back(YPoint{mGraph.left + i, GainToPoint(mCore->filterPower(mFreqTable[size_t(i)], 0))});
    area.push_back(YPoint{mGraph.right + 1, zero});
    canvas->SetColor(mLines[0].highlighted, mLines[0].alpha);
    canvas->SetPenWidth(mLines[0].width);
    canvas->FillPoly(area.data(), static_cast<long>(area.size()));

    auto curve = [&](short band) {
        canvas->SetColor(GetGraphLineColor(band), 255);
        canvas->SetPenWidth(mLines[band].width);
        for (long i = 0; i < count; ++i) {
            const YPoint p = {mGraph.left + i, GainToPoint(mCore->filterPower(mFreqTable[size_t(i)], band))};
            if (i == 0)
                canvas->MoveTo(p);
            else
                canvas->LineTo(p);
        }
    };
    auto lit = [&](short band) { return IsSelectedBand(band) || IsMouseOverBand(band); };
    // Two passes put the highlighted curves on top. With only band 2 lit the order is 3, 1, 0, 2.
    for (short band = 3; band >= 0; --band)
        if (!lit(band))
            curve(band);
    for (short band = 3; band >= 0; --band)
        if (lit(band))
            curve(band);
    canvas->ResetClip();
}

void YHMX_EqGraph::DrawEqPoint(YCanvas* canvas)
{
    const long h = mPointSize.bottom - mPointSize.top;
    for (short band = 1; band <= 3; ++band) {
        YBitmap* marker = mMarkers[band - 1];
        if (!marker)
            continue;
        YRect r;
        BandToEqPointRect(band, r);
        // Marker frames are stacked vertically: 0 normal, 1 selected, and mDisabledFrame when the
        // control is disabled. For 12-pixel markers frame 1 starts at y = 12.
        const long frame = !GetCanvasEnabled() ? mDisabledFrame : (IsSelectedBand(band) ? 1 : 0);
        canvas->DrawBitmap(marker, r, YPoint{0, frame * h});
    }
}

void YHMX_EqGraph::Draw(YCanvas* canvas, unsigned long)
{
    YRect r;
    GetSize(r);
    if (mBack)
        canvas->DrawBitmap(mBack, r, kQRP_Point00);
    DrawEqGraph(canvas);
    DrawEqPoint(canvas);
}

void YHMX_EqGraph::DisableDraw(YCanvas* canvas, unsigned long)
{
    YRect r;
    GetSize(r);
    if (mDisabledBack)
        canvas->DrawBitmap(mDisabledBack, r, YPoint{mDisabledBack == mBack ? r.right - r.left : 0, 0});
    // Lines and markers choose their disabled look themselves through GetCanvasEnabled(), so both
    // draw paths can share them.
    DrawEqGraph(canvas);
    DrawEqPoint(canvas);
}

void YHMX_EqGraph::ChooseStart(const YPoint& point, long modifiers)
{
    // Shift leaves the mode at 0 until MouseDragged() sees which axis the pointer takes. The start
    // point and values are taken again, so movement made before the key was pressed is not counted
    // twice. Shift wins if Option is held too.
    if (modifiers & kQRP_ModShift) {
        mStart = point;
        mDragMode = 0;
        mStartGain = StartValue(mGainIndex);
        mStartFreq = StartValue(mFreqIndex);
    } else if ((modifiers & kQRP_ModOption) && mQIndex != -2) {
        mStart = point;
        mDragMode = kDragQ;
        mStartQ = Plain(mQIndex);
    }
}

void YHMX_EqGraph::ApplyPlain(long index, double plain)
{
    const YParameterStorageBase* storage = GetParameterStorage();
    if (!storage || index < 0)
        return;
    const double lo = storage->GetYLibMinValue(index), hi = storage->GetYLibMaxValue(index);
    // Plain values past the range stop at its ends, so callers may add steps or pixels without
    // checking.
    plain = std::min(hi, std::max(lo, plain));
    const float normalised = storage->YLibToNormalized(index, static_cast<float>(plain));
    // Nothing is sent when the storage already holds this value, for instance while a drag is held
    // against a limit.
    if (normalised != storage->GetNormalizedValue(index))
        BroadcastValueChanged(index, normalised);
}

bool YHMX_EqGraph::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    mStart = mLast = point;
    mDragMode = 0;
    mFreqIndex = mGainIndex = mQIndex = -2;
    mStartGain = mStartQ = mStartFreq = 0.0;
    const long band = PointInsideToBand(point);
    if (!(buttons & kQRP_ButtonPrimary) || mCaptured || mKeyEditing || band == -1)
        return YPane::MouseDown(event, point, buttons, modifiers, time);
    mCaptured = true;
    if (event)
        event->SetCursor(1);
    mHoverBand = band;
    // Selected before message 1, so a listener can already ask GetSelectBand() which band the edit
    // is for.
    SetSelectBand(band);
    BroadcastMessage(1, this);
    BandIndices(band, mFreqIndex, mGainIndex, mQIndex);
    mStartGain = StartValue(mGainIndex);
    // Q starts from its plain value, not a real one, because a Q drag adds pixels straight to it.
    mStartQ = Plain(mQIndex);
    mStartFreq = StartValue(mFreqIndex);
    mDragMode = kDragGainFreq;
    // Must come after the default mode and the start values, since a held modifier overrides them.
    ChooseStart(point, modifiers);
    return true;
}

bool YHMX_EqGraph::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    if (!mCaptured)
        return YPane::MouseDragged(event, point, buttons, modifiers, time);
    // Lets a modifier pressed in mid-drag change the mode. This works only from the combined mode,
    // so releasing the key does not bring free movement back.
    if (mDragMode == kDragGainFreq && (modifiers & (kQRP_ModShift | kQRP_ModOption)))
        ChooseStart(point, modifiers);
    if (mDragMode == 0) {
        if (point == mLast)
            return true;
        const long dx = std::labs(point.h - mStart.h), dy = std::labs(point.v - mStart.v);
        // The axis locks once one direction exceeds 3 pixels: dx = 2, dy = 5 picks gain. Equal
        // distances also pick gain, because it is tested first.
        if (dx <= dy && dy > 3) {
            mDragMode = kDragGain;
        } else if (dy <= dx && dx > 3) {
            mDragMode = kDragFreq;
        } else {
            mLast = point;
            return true;
        }
    }
    // The target is the start position plus the whole distance moved, so rounding does not build
    // up from event to event. kDragGainFreq has both the gain and the frequency bit, so both
    // branches can run for one event.
    if ((mDragMode & kDragFreq) && point.h != mLast.h && mFreqIndex != -2)
        ApplyPlain(mFreqIndex, PointToFreq(FreqToPoint(mStartFreq) + (point.h - mStart.h), mFreqIndex));
    if ((mDragMode & kDragGain) && point.v != mLast.v && mGainIndex != -2)
        ApplyPlain(mGainIndex, PointToGain(GainToPoint(mStartGain) + (point.v - mStart.v), mGainIndex));
    // Moving right or up raises Q by one plain step per pixel: 10 right and 4 up add 14.
    if ((mDragMode & kDragQ) && point != mLast && mQIndex != -2)
        ApplyPlain(mQIndex, mStartQ + (point.h - mStart.h) + (mStart.v - point.v));
    mLast = point;
    return true;
}

bool YHMX_EqGraph::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (mCaptured) {
        // Kept for KeyDown() before the drag state is cleared. A Shift click that never picked an
        // axis leaves mode 0, which turns the keys off.
        mKeyMode = mDragMode;
        mKeyBand = mSelectBand;
        // Sent while the capture flag and drag mode are still set, so a listener can read what
        // kind of drag has ended.
        BroadcastMessage(0, this);
        mStart = mLast = kQRP_Point00;
        mDragMode = 0;
        mFreqIndex = mGainIndex = mQIndex = -2;
        mStartGain = mStartQ = mStartFreq = 0.0;
        mCaptured = false;
    }
    return YPane::MouseUp(event, point, buttons, modifiers, time);
}

bool YHMX_EqGraph::MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time)
{
    const long band = PointInsideToBand(point);
    if (mCaptured || mKeyEditing || band == -1)
        return YControl::MouseWheel(event, point, distance, time);
    // Sets mode and band as a drag would, so the arrow keys can carry on from a wheel edit.
    mKeyMode = kDragGainFreq;
    mDragMode = kDragGainFreq;
    mKeyBand = band;
    // Closes the edit of the band selected before, while GetSelectBand() still returns it.
    if (mSelectBand != band && mSelectBand != -1)
        BroadcastMessage(0, this);
    SetSelectBand(band);
    BroadcastMessage(1, this);
    long f, g, q;
    BandIndices(band, f, g, q);
    // The wheel changes gain only, one plain step per unit of distance.
    ApplyPlain(g, Plain(g) + distance);
    return true;
}

bool YHMX_EqGraph::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    mDragMode = 0;
    long step = 0;
    switch (key) {
    case kQRP_KeyPageDown: step = -10; break;
    case kQRP_KeyPageUp: step = 10; break;
    case kQRP_KeyLeft:
    case kQRP_KeyDown: step = -1; break;
    case kQRP_KeyRight:
    case kQRP_KeyUp: step = 1; break;
    default: break;
    }
    // Keys act only after a mouse or wheel edit has left a mode and a band, and not during a drag.
    // Other keys go to the base class.
    if (mKeyMode == 0 || mKeyBand == -1 || mCaptured || step == 0)
        return YControl::KeyDown(event, ch, modifiers, key, time);
    // Only the first key press sends message 1; further presses belong to the same edit until
    // KeyUp() closes it.
    if (!mKeyEditing) {
        mKeyEditing = true;
        SetSelectBand(mKeyBand);
        BroadcastMessage(1, this);
    }
    long f, g, q;
    BandIndices(mKeyBand, f, g, q);
    const bool horizontal = key == kQRP_KeyLeft || key == kQRP_KeyRight;
    // Left and Right change frequency, or Q if the last drag was a Q drag. Up, Down and the page
    // keys change gain.
    const long index = horizontal ? ((mKeyMode & kDragQ) ? q : f) : g;
    if (index != -2)
        ApplyPlain(index, Plain(index) + step);
    return true;
}

bool YHMX_EqGraph::KeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    // Releasing any key closes the edit, whichever key opened it.
    if (mKeyEditing) {
        mDragMode = 0;
        mKeyEditing = false;
        BroadcastMessage(0, this);
    }
    return YControl::KeyUp(event, ch, modifiers, key, time);
}

void YHMX_EqGraph::Idle(YEvent*, const YPoint& point, long, long, unsigned long)
{
    // During a drag the hover stays on the grabbed band, even when the pointer crosses another
    // marker.
    if (mCaptured)
        return;
    const long band = PointInsideToBand(point);
    if (band != mHoverBand) {
        mHoverBand = band;
        WantUpdate(true);
    }
}

void YHMX_EqGraph::SetValueByTag(long tag, float value)
{
    YControl::SetValueByTag(tag, value);
    if (tag >= 10 && tag <= 16)
        WantUpdate(true);
}
