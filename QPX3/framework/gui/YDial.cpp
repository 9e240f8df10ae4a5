/*
 * Turns mouse presses and drags into normalized values for dials and rotary switches, and draws
 * them from their current value. A press is classified by HitTestPart, then BeginGesture records
 * the start value, point and angle and builds a converter; drags add their movement to that start,
 * so they rely on a press having come first. The converter turns angles so that the range runs
 * upward from its low to its high end, which spares the value code from handling direction and
 * wrap-around. Rotary switches keep this gesture but override the converter, the hit regions and
 * the value steps to land on items.
 */
#include "framework/gui/YDial.h"

#include "framework/gui/YCanvas.h"
#include "framework/gui/YEvent.h"
#include "framework/model/YConvProc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The argument order also settles NaN: the comparison inside std::max fails, so 0 comes back.
float Limit01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Two ends that name one angle leave no range to divide by.
bool SameAngle(long a, long b) { return YVectorToDegree::ConvertRange_0_P360(a - b) == 0; }

} // namespace

// ---- YVectorToDegree -------------------------------------------------------

long YVectorToDegree::ConvertRange_0_P360(long degree)
{
    // In C++ the remainder keeps the sign of the dividend, so -30 stays -30 here and needs the
    // extra turn to become 330.
    degree %= 360;
    return degree < 0 ? degree + 360 : degree;
}

// The result runs from -180 to 179: 340 becomes -20, and exactly 180 becomes -180.
long YVectorToDegree::ConvertRange_M180_P180(long degree)
{
    degree = ConvertRange_0_P360(degree);
    return degree >= 180 ? degree - 360 : degree;
}

void YVectorToDegree::SetMinMaxDegree(long minimum, long maximum)
{
    // A refused pair leaves the former range in place, so 0 and 360 change nothing.
    if (SameAngle(minimum, maximum))
        return;
    mMinDegree = minimum;
    mMaxDegree = maximum;
}

// Finds the raw angle that converts to 0, the middle of the arc the range does not cover.
// Clockwise 45 to 315 has its middle at 180, so the base is 360, that is 0.
long YVectorToDegree::GetBaseDegree()
{
    const long mid = (mMinDegree + mMaxDegree) / 2;
    long base = mid + 180;
    // A clockwise range with its minimum above its maximum passes through 0, so its gap lies at
    // the plain middle. For 300 to 60 the base is 180, and the ends convert to 120 and 240.
    if ((mDirection & kQRP_Dial_Clockwise) && mMinDegree > mMaxDegree)
        base = mid;
    // The mirrored case: counter-clockwise from 60 to 300 also passes through 0. The base drops
    // from 360 to 180, and the ends again convert to 120 and 240.
    if ((mDirection & kQRP_Dial_CounterClockwise) && mMinDegree < mMaxDegree)
        base -= 180;
    return ConvertRange_0_P360(base);
}

long YVectorToDegree::GetDegree(const YPoint& point)
{
    const double dx = double(point.h - mOrigin.h);
    // Screen v grows downward, so the difference is taken the other way round to give atan2 an
    // upward axis.
    const double dy = double(mOrigin.v - point.v);
    const long a = long(std::atan2(dy, dx) * 360.0 / (2.0 * kPi));
    // Changes from counter-clockwise-from-right to clockwise-from-down. A point straight below
    // gives -90, hence 360, which wraps to 0; a point to the left gives 180, hence 90.
    return ConvertRange_0_P360(270 - a);
}

// Measures the angle from the base in the direction in which the value grows. Both ends then
// convert with the minimum below the maximum, which the subtractions and comparisons in the dials
// depend on.
long YVectorToDegree::ConvertDegree(long degree)
{
    const long base = GetBaseDegree();
    if (mDirection & kQRP_Dial_CounterClockwise)
        return ConvertRange_0_P360((360 - degree) + base);
    return ConvertRange_0_P360(degree - base);
}

// Inverse of ConvertDegree for the same range and direction. Changing either in between can move
// the base and give another angle.
long YVectorToDegree::RestoreDegree(long degree)
{
    const long base = GetBaseDegree();
    if (mDirection & kQRP_Dial_CounterClockwise)
        return ConvertRange_0_P360(360 - (degree - base));
    return ConvertRange_0_P360(degree + base);
}

// ---- YDial -----------------------------------------------------------------

YDial::YDial(YGuiEditor* editor, const YRect& rect, long tag) : YControl(editor, rect, tag)
{
    // The origin is relative to the control's top-left corner; here it starts at the centre of the
    // rectangle.
    mOrigin = YPoint{(rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2};
}

YDial::~YDial() = default;

YDial* YDial::Create(YGuiEditor* editor, const YRect& rect, long tag, long direction, long minDegree,
                     long maxDegree, long originX, long originY)
{
    return QRP_NewDial<YDial>(editor, rect, tag, direction, minDegree, maxDegree, originX, originY);
}

void YDial::SetMinMaxDegree(long minimum, long maximum)
{
    if (SameAngle(minimum, maximum))
        return;
    mMinDegree = minimum;
    mMaxDegree = maximum;
}

// With the cap of 90 on each side, the tail region covers at most about half the circle.
void YDial::SetReverseRange(long range) { mReverseRange = std::min(90L, std::max(0L, range)); }

// Builds a converter from the dial's present geometry. The mode goes unused here but is passed on
// for overrides.
void YDial::CreateVectorToDegree(long, bool reversed, YVectorToDegree& converter)
{
    long minimum = mMinDegree;
    long maximum = mMaxDegree;
    // Turning both ends by half a circle makes the pointer's tail read like its tip. A range of 30
    // to 330 becomes -150 to 150, whose base is 180, so the ends still convert to 30 and 330.
    if (reversed) {
        minimum -= 180;
        maximum -= 180;
    }
    converter.SetMinMaxDegree(minimum, maximum);
    converter.SetDirection(mDirection);
    YRect r;
    GetSize(r);
    // Points arrive in superview coordinates, so the control's own position is added to its
    // relative origin.
    converter.SetOrigin(YPoint{r.left + mOrigin.h, r.top + mOrigin.v});
}

bool YDial::HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // A dead-zone answer of kQRP_DialHit_Ignore still counts as a hit here; MouseDown is what
    // turns that press down.
    return HitTestPart(event, point, buttons, modifiers, time) != kQRP_DialHit_Outside;
}

long YDial::HitTestPart(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!YPane::HitTest(event, point, buttons, modifiers, time))
        return kQRP_DialHit_Outside;
    // The tail can be grabbed only in circular mode, since the other modes do not set the value
    // from the pressed angle.
    if (mEditMode != kQRP_DialEditMode_Circular || !mUseEditReverse)
        return kQRP_DialHit_Inside;
    YVectorToDegree converter;
    CreateVectorToDegree(kQRP_DialEditMode_Circular, true, converter);
    const long d = converter.GetDegree_Convert(point);
    const long lo = converter.GetMinDegree_Convert();
    const long hi = converter.GetMaxDegree_Convert();
    // The tail's converted angle for the current value. With ends 30 and 330 and value 0.5 it is
    // 180, so a reverse range of 30 accepts 150 to 210.
    const long pos = long(double(hi - lo) * double(GetValue()) + double(lo));
    if (pos - mReverseRange <= d && d <= pos + mReverseRange)
        return kQRP_DialHit_Reverse;
    return kQRP_DialHit_Inside;
}

// Negative before the low end, positive past the high end, 0 within the range. It reads
// mConverter, so the gesture's converter must have been built first.
long YDial::DeadZoneOvershoot(const YPoint& point)
{
    const long d = mConverter.GetDegree_Convert(point);
    const long lo = mConverter.GetMinDegree_Convert();
    const long hi = mConverter.GetMaxDegree_Convert();
    if (d < lo)
        return d - lo;
    if (d > hi)
        return d - hi;
    return 0;
}

// Start point and last angle are both set to the press, so a drag call with the same point yields
// no movement. The reverse flag is set before the converter is built from it and is kept for the
// whole gesture.
void YDial::BeginGesture(const YPoint& point, long hit, long modifiers)
{
    mFine = IsFineMode(modifiers);
    mStartValue = GetValue();
    mStartPoint = point;
    mReverse = hit == kQRP_DialHit_Reverse;
    CreateVectorToDegree(mEditMode, mReverse, mConverter);
    mLastDegree = mConverter.GetDegree_Convert(point);
    mAngularMovement = 0;
    mLinearMovement = 0;
    mCursor.Press(point);
}

void YDial::HideCursorFor(YEvent* event)
{
    mCursor.Hide(event);
}

bool YDial::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    const long hit = HitTestPart(event, point, buttons, modifiers, time);
    // Leaves before any gesture state is touched.
    if (hit == kQRP_DialHit_Ignore)
        return false;
    BeginGesture(point, hit, modifiers);
    if (buttons & kQRP_ButtonPrimary) {
        if (mEditMode == kQRP_DialEditMode_Circular) {
            // A fine press does not jump to the pointer. The value stays as it is, and later drags
            // move it by the reduced factor.
            if (mFine)
                return true;
            mStartValue = PointToValue_Circular(event, point, buttons, modifiers, time);
            // Keeps the pointer and the value in step after a press in the dead zone. With ends 30
            // and 330, a press at 10 starts at value 0 with movement -20; dragging to 40 brings
            // the movement to 10 and the value to 10/300, just what the angle 40 stands for.
            mAngularMovement = DeadZoneOvershoot(point);
            // For a click rectangle, YRotarySwitch::MouseDown has already broadcast the item;
            // sending the angle's value as well would override it.
            if (hit != kQRP_DialHit_ClickRect)
                BroadcastValueChanged(GetTag(), mStartValue);
            return true;
        }
        if (mEditMode == kQRP_DialEditMode_Linear)
            HideCursorFor(event);
    }
    // In the linear and relative modes this first step has no movement. For a press without the
    // primary button, MouseDragged goes on to MouseUp and the result is false.
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YDial::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // A drag without the primary button is taken as the end of the gesture, which also covers a
    // release that was not reported.
    if (!(buttons & kQRP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    const bool fine = IsFineMode(modifiers);
    // Switching fine mode in mid-drag starts the sum afresh. Otherwise the new factor would apply
    // to all movement since the press and make the value jump.
    if (fine != mFine) {
        mFine = fine;
        CreateVectorToDegree(mEditMode, mReverse, mConverter);
        if (mEditMode == kQRP_DialEditMode_Linear) {
            mStartValue = GetValue();
            mLinearMovement = 0;
        } else if (mEditMode == kQRP_DialEditMode_Circular && !fine) {
            // On leaving fine mode the value has lagged behind the pointer, so circular mode takes
            // the pointer's angle again, as on a press.
            mStartValue = PointToValue_Circular(event, point, buttons, modifiers, time);
            mAngularMovement = DeadZoneOvershoot(point);
            // The pointer's angle is now the start; without this the step to
            // this point would be counted on top of it.
            mLastDegree = mConverter.GetDegree_Convert(point);
        } else {
            // Reached on entering fine mode in circular mode and on either change in relative
            // mode. The last angle is kept, so the step to this point still counts, with the new
            // factor.
            mStartValue = GetValue();
            mAngularMovement = 0;
        }
    }
    const float value = PointToValue(event, point, buttons, modifiers, time);
    // Unchanged values are not broadcast, so a drag held against an end of the range stays quiet.
    if (value != GetValue())
        BroadcastValueChanged(GetTag(), value);
    // The next linear step is measured from the point the cursor helper returns, which need not be
    // this event's point.
    mStartPoint = mCursor.Step(event, point);
    return true;
}

bool YDial::MouseUp(YEvent* event, const YPoint&, long, long, unsigned long)
{
    mCursor.Release(event);
    return false;
}

// Circular mode also drags by relative movement; the absolute mapping serves presses and the
// return from fine mode. A pointer crossing the dead zone thus does not flip the value from one
// end to the other.
float YDial::PointToValue(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (mEditMode == kQRP_DialEditMode_Linear)
        return PointToValue_Linear(event, point, buttons, modifiers, time);
    return PointToValue_RelativeCircular(event, point, buttons, modifiers, time);
}

float YDial::PointToValue_Circular(YEvent*, const YPoint& point, long, long, unsigned long)
{
    const long d = mConverter.GetDegree_Convert(point);
    const long lo = mConverter.GetMinDegree_Convert();
    const long hi = mConverter.GetMaxDegree_Convert();
    if (hi == lo)
        return GetValue();
    // Angles in the dead zone fall outside 0 to 1 and are clamped to the nearer end in converted
    // degrees. With ends 30 and 330, 180 gives 0.5 and 10 gives 0.
    return Limit01(float(d - lo) / float(hi - lo));
}

float YDial::PointToValue_RelativeCircular(YEvent*, const YPoint& point, long, long, unsigned long)
{
    const long d = mConverter.GetDegree_Convert(point);
    if (d == mLastDegree)
        return GetValue();
    const long lo = mConverter.GetMinDegree_Convert();
    const long hi = mConverter.GetMaxDegree_Convert();
    // Takes the shorter way round, so a step from 350 to 10 counts as 20 rather than -340. The sum
    // itself is not clamped: movement past an end must be undone before the value leaves it.
    mAngularMovement += YVectorToDegree::ConvertRange_M180_P180(d - mLastDegree);
    mLastDegree = d;
    if (hi == lo)
        return GetValue();
    const float f = mFine ? mFineResolution : 1.0f;
    // With ends 30 and 330, 30 degrees move the value by 0.1, or by 0.025 at the default fine
    // factor of 0.25.
    return Limit01(mStartValue + float(mAngularMovement) / float(hi - lo) * f);
}

float YDial::PointToValue_Linear(YEvent*, const YPoint& point, long, long, unsigned long)
{
    if (point == mStartPoint)
        return GetValue();
    // Rightward and upward movement both raise the value; a step of 3 right and 2 up adds 5.
    mLinearMovement += (point.h - mStartPoint.h) + (mStartPoint.v - point.v);
    const float f = mFine ? mFineResolution : 1.0f;
    const float v = Limit01(IncrementNormalizedValue(mStartValue, mLinearMovement, f * mLinearIncrementSpeed));
    // At an end the start is moved there and the surplus movement dropped, so turning back acts at
    // once. The circular modes keep their surplus instead, to stay matched to the pointer's angle.
    if ((v <= 0.0f && mLinearMovement < 0) || (v >= 1.0f && mLinearMovement > 0)) {
        mStartValue = v;
        mLinearMovement = 0;
    }
    return v;
}

// ---- YDrawDial -------------------------------------------------------------

YDrawDial::YDrawDial(YGuiEditor* editor, const YRect& rect, long tag) : YDial(editor, rect, tag)
{
    // A sixth of the mean of width and height: 60 by 60 gives an inner distance of 10 and an outer
    // one of 20.
    mInnerDistance = ((rect.right - rect.left) + (rect.bottom - rect.top)) / 12;
    mOuterDistance = 2 * mInnerDistance;
}

YDrawDial::~YDrawDial() = default;

YDrawDial* YDrawDial::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* backBitmap,
                             const YPoint& backOffset, long innerDistance, long outerDistance, long lightDegree,
                             const YColor& litColor, const YColor& unlitColor, long lineWidth, long lineStyle,
                             long direction, long minDegree, long maxDegree, long originX, long originY)
{
    auto* dial = QRP_NewDial<YDrawDial>(editor, rect, tag, direction, minDegree, maxDegree, originX, originY);
    dial->SetDistance(innerDistance, outerDistance);
    dial->SetLightDegree(lightDegree);
    dial->SetColor(litColor, unlitColor);
    // Black is just a starting colour; DrawNeedle replaces it on each draw.
    dial->SetLineInfo(kQRP_BlackColor, lineWidth, lineStyle);
    dial->SetBackBitmap(backBitmap, backOffset);
    return dial;
}

void YDrawDial::SetDistance(long inner, long outer)
{
    mInnerDistance = inner;
    mOuterDistance = outer;
}

void YDrawDial::SetColor(const YColor& lit, const YColor& unlit)
{
    mLitColor = lit;
    mUnlitColor = unlit;
}

void YDrawDial::SetDisableColor(const YColor& lit, const YColor& unlit)
{
    mDisableLitColor = lit;
    mDisableUnlitColor = unlit;
}

// Works in raw degrees without a converter, so it has to settle for itself which way round the
// range runs.
void YDrawDial::GetNeedle(YPoint& inner, YPoint& outer, YColor& color, bool disabled)
{
    const long minimum = GetMinDegree();
    const long maximum = GetMaxDegree();
    const long direction = GetDirection();
    long sweep = maximum - minimum;
    // Clockwise from 300 to 60 the plain difference is -240; adding a turn gives a sweep of 120,
    // and value 0.5 lands on 360, straight down. The counter-clockwise case below mirrors this.
    if ((direction & kQRP_Dial_Clockwise) && maximum < minimum)
        sweep += 360;
    if ((direction & kQRP_Dial_CounterClockwise) && minimum < maximum)
        sweep -= 360;
    const float a = float(minimum) + float(sweep) * GetValue();
    const long needle = long(a);
    // Undoes the convention of YVectorToDegree::GetDegree to get a mathematical angle. Needle 90
    // gives 180, which points left; the sines below are negated because screen v grows downward.
    const double theta = double(270 - needle) * kPi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);

    YRect r;
    GetSize(r);
    YPoint origin;
    GetOrigin(origin);
    const YPoint centre = {r.left + origin.h, r.top + origin.v};
    inner = YPoint{centre.h + long(double(mInnerDistance) * c), centre.v + long(-double(mInnerDistance) * s)};
    outer = YPoint{centre.h + long(double(mOuterDistance) * c), centre.v + long(-double(mOuterDistance) * s)};

    const long toLight = long(a - float(mLightDegree) - 90.0f);
    // The offsets of 90 and 270 cancel out, leaving the cosine of the angle between needle and
    // light. The weight is 1 when the needle points along the light degree, one half at a right
    // angle and 0 when opposite.
    const double k = (1.0 + std::cos(double(270 - toLight) * kPi / 180.0)) / 2.0;
    const YColor& lit = disabled ? mDisableLitColor : mLitColor;
    const YColor& unlit = disabled ? mDisableUnlitColor : mUnlitColor;
    auto mix = [k](uint8_t l, uint8_t u) {
        // The weight lies between 0 and 1, so each channel stays between its lit and unlit values,
        // whichever is larger, and fits the byte.
        return uint8_t(long((double(l) - double(u)) * k + double(u)));
    };
    color = YColor{mix(lit.red, unlit.red), mix(lit.green, unlit.green), mix(lit.blue, unlit.blue), 0};
}

// The line colour depends on the value, so it is stored in the draw info before each draw; the
// line calls take just the points. The background comes first, or it would cover the needle.
void YDrawDial::DrawNeedle(YCanvas* canvas, unsigned long time, bool disabled)
{
    YPoint inner, outer;
    YColor color;
    GetNeedle(inner, outer, color, disabled);
    YRect back;
    GetCanvasEnableRect_SuperViewOrigin(back);
    QRP_DrawLine_DrawInfo line;
    if (disabled) {
        GetDisableLineDrawInfo(line);
        line.color = color;
        SetDisableLineDrawInfo(line);
        DisableDraw_DrawBack(canvas, time, back);
        DisableDraw_DrawLine(canvas, time, inner, outer);
    } else {
        GetLineDrawInfo(line);
        line.color = color;
        SetLineDrawInfo(line);
        Draw_DrawBack(canvas, time, back);
        Draw_DrawLine(canvas, time, inner, outer);
    }
}

void YDrawDial::Draw(YCanvas* canvas, unsigned long time) { DrawNeedle(canvas, time, false); }

void YDrawDial::DisableDraw(YCanvas* canvas, unsigned long time) { DrawNeedle(canvas, time, true); }

// ---- YAnimDial -------------------------------------------------------------

YAnimDial::YAnimDial(YGuiEditor* editor, const YRect& rect, long tag) : YDial(editor, rect, tag) {}

YAnimDial::~YAnimDial() = default;

YAnimDial* YAnimDial::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                             long frameHeight, const YPoint& offset, long direction, long minDegree,
                             long maxDegree, long originX, long originY)
{
    auto* dial = QRP_NewDial<YAnimDial>(editor, rect, tag, direction, minDegree, maxDegree, originX, originY);
    dial->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return dial;
}

void YAnimDial::Draw(YCanvas* canvas, unsigned long time)
{
    const long frames = QRP_AnimDrawInfo(*this, false).frames;
    // Adding 0.5 rounds to the nearest frame. With 5 frames, 0.9 gives 4.1 and so frame 4, while
    // 1.0 gives 4.5 and stays on frame 4.
    QRP_DrawBackAndFrame(*this, canvas, time, long(float(frames - 1) * GetValue() + 0.5f), false);
}

void YAnimDial::DisableDraw(YCanvas* canvas, unsigned long time)
{
    // The frame count comes from the disabled draw info, so that strip may differ in length from
    // the normal one.
    const long frames = QRP_AnimDrawInfo(*this, true).frames;
    QRP_DrawBackAndFrame(*this, canvas, time, long(float(frames - 1) * GetValue() + 0.5f), true);
}

// ---- YRotarySwitch ---------------------------------------------------------

YRotarySwitch::YRotarySwitch(YGuiEditor* editor, const YRect& rect, long tag) : YDial(editor, rect, tag)
{
    SetLinearIncrementSpeed(kQRP_RotarySwitch_IncrementSpeed);
}

YRotarySwitch::~YRotarySwitch() = default;

YRotarySwitch* YRotarySwitch::Create(YGuiEditor* editor, const YRect& rect, long tag, long direction,
                                     long minDegree, long maxDegree, long originX, long originY,
                                     const YRect* clickRects, long count)
{
    auto* sw = QRP_NewDial<YRotarySwitch>(editor, rect, tag, direction, minDegree, maxDegree, originX, originY);
    sw->AddClickRects(clickRects, count);
    return sw;
}

void YRotarySwitch::AddClickRect(const YRect& rect, long value) { mClickRects.Add(rect, value); }

void YRotarySwitch::AddClickRects(const YRect* rects, long count) { mClickRects.AddAll(rects, count); }

long YRotarySwitch::PointToClickRectValue(YEvent*, const YPoint& point, long, long, unsigned long)
{
    YRect r;
    GetSize(r);
    // The click rectangles are relative to the control, so its current rectangle goes along with
    // the superview point.
    return mClickRects.ValueAt(point, r);
}

void YRotarySwitch::CreateVectorToDegree(long mode, bool reversed, YVectorToDegree& converter)
{
    YDial::CreateVectorToDegree(mode, reversed, converter);
    // Half an item more on each side, so the end items are as wide as the
    // others.
    const long n = FloatToItemized(1.0f, GetResolution()) + 1;
    // These ends come from the converter the base class has just filled, so that call must stay
    // first.
    const long lo = converter.GetMinDegree_Convert();
    const long hi = converter.GetMaxDegree_Convert();
    // For ends 90 and 270 with 10 items this is 180 / 20 = 9, which widens the range to 81 to 279.
    const long half = (hi - lo) / (2 * n);
    long newMin = lo - half;
    // Converted angles wrap at 360, so ends of 0 and 360 would be the same angle and be refused,
    // and a negative end would wrap above the maximum. The limits 1 and 359 keep the ends apart
    // and in order.
    if (newMin <= 0)
        newMin = 1;
    long newMax = hi + half;
    if (newMax >= 360)
        newMax = 359;
    // SetMinMaxDegree expects raw degrees, so the widened ends are converted back. Both are
    // restored before the call changes the range, and with it the base.
    converter.SetMinMaxDegree(converter.RestoreDegree(newMin), converter.RestoreDegree(newMax));
}

long YRotarySwitch::HitTestPart(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    // Tested before the pane's own area, so a click rectangle may lie outside it, and one inside
    // takes precedence over the angle regions.
    if (PointToClickRectValue(event, point, buttons, modifiers, time) != -1)
        return kQRP_DialHit_ClickRect;
    if (!YPane::HitTest(event, point, buttons, modifiers, time))
        return kQRP_DialHit_Outside;
    if (GetEditMode() != kQRP_DialEditMode_Circular)
        return kQRP_DialHit_Inside;
    const float resolution = GetResolution();
    const long last = FloatToItemized(1.0f, resolution);
    YVectorToDegree converter;
    if (GetUseEditReverse()) {
        CreateVectorToDegree(kQRP_DialEditMode_Circular, true, converter);
        const long d = converter.GetDegree_Convert(point);
        const long lo = converter.GetMinDegree_Convert();
        const long hi = converter.GetMaxDegree_Convert();
        const long span = hi - lo;
        // Half an item step of tolerance on each side; a lone item has no step to divide by, so
        // the whole span is used.
        const long w = last > 0 ? span / (2 * last) : span;
        if (span != 0 && lo - w <= d && d <= hi + w &&
            FloatToItemized(float(d - lo) / float(span), resolution) == GetItemizedValue())
            return kQRP_DialHit_Reverse;
    }
    CreateVectorToDegree(kQRP_DialEditMode_Circular, false, converter);
    const long d = converter.GetDegree_Convert(point);
    const long lo = converter.GetMinDegree_Convert();
    const long hi = converter.GetMaxDegree_Convert();
    const long span = hi - lo;
    const long w = last > 0 ? span / (2 * last) : span;
    // Continuing the example of 81 to 279 with 10 items, the span is 198 and the margin 198 / 18 =
    // 11, so presses below 70 or above 290 are ignored.
    if (d < lo - w || d > hi + w)
        return kQRP_DialHit_Ignore;
    return kQRP_DialHit_Inside;
}

float YRotarySwitch::PointToValue_Circular(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                           unsigned long time)
{
    const float resolution = GetResolution();
    const float v = YDial::PointToValue_Circular(event, point, buttons, modifiers, time);
    // Going to an item index and back gives the item's exact value, so a press starts the gesture
    // on an item.
    return ItemizedToFloat(FloatToItemized(v, resolution), resolution);
}

float YRotarySwitch::PointToValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    // Snaps just the returned value. The movement summed in the base class stays unrounded, so
    // drags smaller than an item add up instead of being lost.
    return SnapToOtherItem(YDial::PointToValue(event, point, buttons, modifiers, time));
}

bool YRotarySwitch::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    const long item = PointToClickRectValue(event, point, buttons, modifiers, time);
    // Sent before the base class starts the gesture, which then withholds its own circular
    // broadcast for this hit.
    if (item != -1)
        BroadcastItem(item);
    return YDial::MouseDown(event, point, buttons, modifiers, time);
}

// ---- YAnimRotarySwitch -----------------------------------------------------

YAnimRotarySwitch::YAnimRotarySwitch(YGuiEditor* editor, const YRect& rect, long tag)
    : YRotarySwitch(editor, rect, tag)
{
}

YAnimRotarySwitch::~YAnimRotarySwitch() = default;

YAnimRotarySwitch* YAnimRotarySwitch::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                             long frames, long frameHeight, const YPoint& offset, long direction,
                                             long minDegree, long maxDegree, long originX, long originY,
                                             const YRect* clickRects, long count)
{
    auto* sw = QRP_NewDial<YAnimRotarySwitch>(editor, rect, tag, direction, minDegree, maxDegree, originX, originY);
    sw->AddClickRects(clickRects, count);
    sw->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return sw;
}

void YAnimRotarySwitch::Draw(YCanvas* canvas, unsigned long time)
{
    // The item index serves directly as the frame number, so the strip must hold its frames in
    // item order.
    QRP_DrawBackAndFrame(*this, canvas, time, GetItemizedValue(), false);
}

void YAnimRotarySwitch::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, GetItemizedValue(), true);
}
