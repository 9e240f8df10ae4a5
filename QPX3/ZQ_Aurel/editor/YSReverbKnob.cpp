/*
 * Places a handle on a straight track from its current value and, the other way round, turns a
 * drag into a parameter index that is broadcast when it differs from the current one. GetKnobSize
 * is the forward mapping, shared by drawing, hit testing and the start of a drag; MouseDragged is
 * the inverse. Both take the visible time span from the graph. MouseDown has to come before a
 * drag, because it records the positions the drag is measured from. Handle rectangles are relative
 * to the control's rectangle, so SharedOrigin is added wherever they meet mouse points or the
 * canvas.
 */
#include "YSReverbKnob.h"

#include "RevShape.h"
#include "YSReverbGraph.h"

#include "ZQ_Aurel/ReverbConv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where a bare cast would give 2 and -2.
long Round(double x)
{
    return static_cast<long>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

// The bounds may come in either order, so a track can run right to left or upwards: v = 50 between
// 120 and 80 gives 80.
long LimitBetween(long v, long a, long b)
{
    return std::min(std::max(v, std::min(a, b)), std::max(a, b));
}

} // namespace

YSReverbKnob::YSReverbKnob(YGuiEditor* editor, const YRect& rect, long tag, RevShape& shape, YSReverbGraph* graph)
    : YControl(editor, rect, tag), mShape(shape), mGraph(graph)
{
    if (mGraph)
        mGraph->AddKnob(this);
}

YSReverbKnob* YSReverbKnob::Create(YGuiEditor* editor, const YRect& rect, long tag, RevShape& shape,
                                   YSReverbGraph* graph, const YRect& handle, const YPoint& cursor,
                                   const YPoint& trackStart, const YPoint& trackEnd, const YRect& text,
                                   YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset,
                                   YBitmap* font, const char* chars, long charWidth, long charHeight, long align,
                                   const YPoint& fontOffset)
{
    YSReverbKnob* knob = new YSReverbKnob(editor, rect, tag, shape, graph);
    knob->SetKnobSize(handle, cursor, trackStart, trackEnd);
    knob->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    knob->SetFontSize(text);
    knob->SetFontBitmap(font, chars, charWidth, charHeight, align, fontOffset);
    return knob;
}

void YSReverbKnob::SetKnobSize(const YRect& handle, const YPoint& cursor, const YPoint& trackStart,
                               const YPoint& trackEnd)
{
    mHandle = handle;
    mCursor = cursor;
    mTrackStart = trackStart;
    mTrackEnd = trackEnd;
}

YPoint YSReverbKnob::SharedOrigin() const
{
    YRect rect;
    GetSize(rect);
    return YPoint{rect.left, rect.top};
}

// A value outside the visible span is clamped, so its handle waits at the end of the track. On a
// track from 40 to 320, an initial delay of 125 gives 40 + 280 * 0.25 = 110.
void YSReverbKnob::GetKnobSize(YRect& rect)
{
    const long x2 = mTrackStart.h, y2 = mTrackStart.v, x3 = mTrackEnd.h, y3 = mTrackEnd.v;
    const double tmin = mGraph ? mGraph->GetMinTime() : 0.0;
    const double tmax = mGraph ? mGraph->GetMaxTime() : 1.0;
    auto onTime = [&](double t) { return Round(x2 + (x3 - x2) * (t - tmin) / (tmax - tmin)); };
    const RevLine& line = mShape.Line();
    long x = x2, y = y2;
    switch (GetTag()) {
    case 0:
        x = onTime(line.GetReverbTimeEditNob());
        break;
    case 1:
        x = Round(x2 + (x3 - x2) * (line.GetInitialDelay() / 500.0));
        break;
    case 2:
        x = onTime(mShape.GetDecayEditNob());
        break;
    case 3:
        x = onTime(line.GetIRoomSizeEditNob());
        break;
    case 4:
        x = Round(x2 + (x3 - x2) * mShape.GetDiffusion() / 10.0);
        break;
    case 5:
    case 6:
    case 9: {
        const float v = GetYLibValue();
        const float f = GetTag() == 5 ? ConvYLIBtoDisp_HPF(v) : GetTag() == 6 ? ConvYLIBtoDisp_LPF(v)
                                                                               : ConvYLIBtoDisp_LowFreq(v);
        x = Round(LogToReal(f, 20, 20000, x2, x3));
        // Takes y from the rounded x to keep the handle on a slanted track: from (0, 0) to (100,
        // 50), x = 40 gives y = 20. A track without width would divide by zero and uses y2.
        y = x3 != x2 ? Round(y2 + double(y3 - y2) * (x - x2) / (x3 - x2)) : y2;
        break;
    }
    case 7:
        x = onTime(line.GetHighRatioNob());
        break;
    case 8:
        x = onTime(line.GetLowRatioNob());
        break;
    default:
        break;
    }
    x = LimitBetween(x, x2, x3);
    y = LimitBetween(y, y2, y3);
    // Only the width and height of mHandle count; its own position is ignored.
    rect = YRect{x, y, x + (mHandle.right - mHandle.left), y + (mHandle.bottom - mHandle.top)};
}

void YSReverbKnob::GetCursorPos(YPoint& point)
{
    YRect r;
    GetKnobSize(r);
    point = YPoint{r.left + mCursor.h, r.top + mCursor.v};
}

// For the room size and the two ratios, asks which parameter the longest visible time stands for
// and disables the handle when that is not above the limit. The answer changes with the zoom, so
// it is worked out on each call.
bool YSReverbKnob::IsEnabled()
{
    const float tmax = mGraph ? mGraph->GetMaxTime() : 0.0f;
    const RevLine& line = mShape.Line();
    switch (GetTag()) {
    case 7:
        return line.GetHighRatioParam_Float(tmax) > 1;
    case 8:
        return line.GetLowRatioParam_Float(tmax) > 1;
    case 3:
        return line.GetRoomSizeParam_Float(tmax) > 0;
    default:
        return true;
    }
}

bool YSReverbKnob::HitTest(YEvent*, const YPoint& point, long, long, unsigned long)
{
    if (!IsShow())
        return false;
    YRect r;
    GetKnobSize(r);
    const YPoint o = SharedOrigin();
    // Left and top edges belong to the handle, right and bottom do not: 10 pixels from 100 cover
    // 100 to 109.
    return point.h >= r.left + o.h && point.h < r.right + o.h && point.v >= r.top + o.v && point.v < r.bottom + o.v;
}

bool YSReverbKnob::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!IsEnabled())
        return false;
    YRect r;
    GetKnobSize(r);
    const YPoint o = SharedOrigin();
    mDragStart = YPoint{r.left + o.h, r.top + o.v};
    mMouseStart = point;
    mLastMouse = point;
    // The point equals mLastMouse here, so with button bit 0 set this only returns true and a
    // plain click changes nothing. Without that bit it ends in MouseUp and returns false.
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YSReverbKnob::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    if (!(buttons & 1))
        return MouseUp(event, point, buttons, modifiers, time);
    if (point.h == mLastMouse.h && point.v == mLastMouse.v)
        return true;
    const YPoint o = SharedOrigin();
    const long x2 = mTrackStart.h, y2 = mTrackStart.v, x3 = mTrackEnd.h, y3 = mTrackEnd.v;
    // Moves the handle's starting corner by the whole mouse travel, so a handle grabbed off its
    // corner does not jump: corner 100, grabbed at 104, mouse now at 114 gives 110.
    const double hx = point.h + mDragStart.h - mMouseStart.h;
    const double hy = point.v + mDragStart.v - mMouseStart.v;
    // Fractions of the track, not clamped: a mouse beyond the ends gives values below 0 or above
    // 1.
    const double u = x3 != x2 ? (hx - (o.h + x2)) / (x3 - x2) : 0.0;
    const double v = y3 != y2 ? (hy - (o.v + y2)) / (y3 - y2) : 0.0;
    const double tmin = mGraph ? mGraph->GetMinTime() : 0.0;
    const double tmax = mGraph ? mGraph->GetMaxTime() : 0.0;
    const float t = static_cast<float>(tmin + (tmax - tmin) * u);
    // Horizontal and vertical travel both count for the filters; along a slanted track the sum
    // runs from 0 to 2.
    const float f = static_cast<float>(RealToLog(u + v, 0, 2, 20, 20000));
    const RevLine& line = mShape.Line();
    long index = 0, current = 0;
    bool known = true;
    switch (GetTag()) {
    case 0:
        index = line.GetReverbTimeParam(t);
        current = mShape.GetReverbTime();
        break;
    case 1:
        index = line.GetInitialDelayParam(static_cast<float>(500 * u));
        current = mShape.GetInitialDelay();
        break;
    case 2:
        index = line.GetDecayParam(t);
        current = mShape.GetDecay();
        break;
    case 3:
        index = line.GetRoomSizeParam(t);
        current = mShape.GetRoomSize();
        break;
    case 4:
        // Rounds to the nearest step and limits it to 0 to 10, so u = 0.47 gives 5 and u = 1.3
        // gives 10.
        index = std::min(10L, std::max(0L, Round(10 * u)));
        current = mShape.GetDiffusion();
        break;
    case 5:
        index = static_cast<long>(ConvDisptoYLIB_HPF(f));
        current = static_cast<long>(GetYLibValue());
        break;
    case 6:
        index = static_cast<long>(ConvDisptoYLIB_LPF(f));
        current = static_cast<long>(GetYLibValue());
        break;
    case 9:
        index = static_cast<long>(ConvDisptoYLIB_LowFreq(f));
        current = static_cast<long>(GetYLibValue());
        break;
    case 7:
        index = line.GetHighRatioParam(t);
        current = mShape.GetHighRatio();
        break;
    case 8:
        index = line.GetLowRatioParam(t);
        current = mShape.GetLowRatio();
        break;
    case 10: {
        const YParameterStorageBase* storage = GetParameterStorage();
        if (!storage) {
            known = false;
            break;
        }
        index = static_cast<long>(storage->NormalizedToYLib(10, static_cast<float>(v)));
        current = static_cast<long>(GetYLibValue());
        break;
    }
    default:
        known = false;
        break;
    }
    // Comparing whole indices keeps mouse moves within one step from sending anything.
    if (known && index != current)
        BroadcastValueChanged(GetTag(), YLibToNormalized(static_cast<float>(index)));
    mLastMouse = point;
    return true;
}

bool YSReverbKnob::MouseUp(YEvent*, const YPoint&, long, long, unsigned long)
{
    // A further drag needs a new MouseDown to set these again.
    mDragStart = mMouseStart = mLastMouse = YPoint{0, 0};
    return false;
}

void YSReverbKnob::Draw(YCanvas* canvas, unsigned long time)
{
    // Disabled wins over being the edited handle.
    const long state = !IsEnabled() ? 2 : (mGraph && mGraph->GetEditTag() == GetTag()) ? 1 : 0;
    YRect r;
    GetKnobSize(r);
    const YPoint o = SharedOrigin();
    const YRect at{r.left + o.h, r.top + o.v, r.right + o.h, r.bottom + o.v};
    Draw_DrawAnim(canvas, time, at, state);
    char text[256] = {0};
    NormalizedToDisplay(GetValue(), text, sizeof text - 1);
    // The text rectangle is relative to the handle's corner, so the read-out travels with it.
    const YRect textRect{at.left + mText.left, at.top + mText.top, at.left + mText.right, at.top + mText.bottom};
    QRP_DrawFont_DrawInfo info;
    GetFontDrawInfo(info);
    const long count = static_cast<long>(strnlen(info.chars, sizeof info.chars));
    // Each state has its own full glyph set, stacked downwards in the font bitmap: 12 glyphs of
    // height 10 in state 2 start 240 lower.
    info.offset.v += count * info.height * state;
    Draw_DrawFont(canvas, time, textRect, text, info);
}
