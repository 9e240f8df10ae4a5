/*
 * Draws a level in two ways: as one frame of a bitmap strip, or as a line needle turned about a
 * pivot. Both read GetValue() at draw time and turn it into a whole number, a frame index or an
 * angle in degrees, with NaN and out-of-range values brought to an end of the scale. The enabled
 * and disabled draw calls share that calculation and differ in the look they ask for.
 */
#include "framework/gui/YVuMeter.h"

#include <algorithm>
#include <cmath>

YVuMeter::YVuMeter(YGuiEditor* editor, const YRect& rect, long tag) : YControl(editor, rect, tag)
{
    SetMouseEnabled(false);
}

// ---- YAnimVuMeter --------------------------------------------------------------

YAnimVuMeter* YAnimVuMeter::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                   long frameHeight, const YPoint& offset)
{
    auto* meter = new YAnimVuMeter(editor, rect, tag);
    meter->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return meter;
}

long YAnimVuMeter::Frame(const QRP_DrawAnim_DrawInfo& info)
{
    const float f = float(info.frames) * GetValue();
    // Out-of-range values (and NaN) land on an end frame; the strip clamps.
    if (!(f > 0.0f))
        return 0;
    if (f >= float(info.frames))
        return info.frames;
    return long(f);
}

void YAnimVuMeter::Draw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, Frame(QRP_AnimDrawInfo(*this, false)), false);
}

void YAnimVuMeter::DisableDraw(YCanvas* canvas, unsigned long time)
{
    // The frame count comes from the disabled draw info, so the index fits a strip with a
    // different number of frames.
    QRP_DrawBackAndFrame(*this, canvas, time, Frame(QRP_AnimDrawInfo(*this, true)), true);
}

// ---- YNeedleVuInfo -------------------------------------------------------------

void YNeedleVuInfo::SetDegree(long infinity, long m20db, long zero, long p3db)
{
    mInfinity = infinity;
    mM20db = m20db;
    mZero = zero;
    mP3db = p3db;
}

// With the default marks the span is 75 - 130 = -55, so 0.55 lies halfway, at 102.5, and gives
// 102. A value of 0 gives about 136.1 and is clamped to 135; 1.5 gives about 44.4 and is clamped
// to 45.
long YNeedleVuInfo::ValueToDegree(float value)
{
    const float span = float(GetZeroDegree() - GetM20dbDegree());
    const float line = span * ((value - 0.1f) / 0.9f) + float(GetM20dbDegree());
    // NaN rests the needle; huge values must not overflow the conversion.
    if (std::isnan(line))
        return GetInfinityDegree();
    const long d = long(std::max(-1.0e6f, std::min(1.0e6f, line)));
    // Degrees fall as the level rises, so the +3 dB mark is the lower bound and must not exceed
    // the infinity mark.
    return std::max(GetP3dbDegree(), std::min(GetInfinityDegree(), d));
}

// ---- YLineNeedleVuMeter --------------------------------------------------------

YLineNeedleVuMeter* YLineNeedleVuMeter::Create(YGuiEditor* editor, const YRect& rect, long tag,
                                               long infinityDegree, long m20dbDegree, long zeroDegree,
                                               long p3dbDegree, YBitmap* background,
                                               const YPoint& backgroundOffset, const YColor& mainColor,
                                               long mainPenWidth, long mainPenStyle, const YPoint& pivot,
                                               long inner, long outer, const YRect& clip)
{
    auto* meter = new YLineNeedleVuMeter(editor, rect, tag);
    meter->SetDegree(infinityDegree, m20dbDegree, zeroDegree, p3dbDegree);
    meter->SetBackBitmap(background, backgroundOffset);
    meter->SetMainIndicatorInfo(mainColor, mainPenWidth, mainPenStyle);
    // The pivot and distances replace those the constructor derived from the rectangle. The sub
    // line and the disabled pens aren't covered here and have their own setters.
    meter->SetOrigin(pivot);
    meter->SetDistance(inner, outer);
    meter->SetClipRect(clip);
    return meter;
}

YLineNeedleVuMeter::YLineNeedleVuMeter(YGuiEditor* editor, const YRect& rect, long tag)
    : YVuMeter(editor, rect, tag)
{
    const long width = rect.right - rect.left;
    const long height = rect.bottom - rect.top;
    // Below the middle of the control, one height under its bottom edge, so
    // the needle's tip (1.5 heights out) sweeps through the control.
    mPivot = YPoint{width / 2, 2 * height};
    mOuter = long(1.5 * double(height));
}

void YLineNeedleVuMeter::SetMainIndicatorInfo(const YColor& color, long width, long style)
{
    mMain.SetLineInfo(color, width, style);
}

void YLineNeedleVuMeter::SetDisableMainIndicatorInfo(const YColor& color, long width, long style)
{
    mMain.SetDisableLineInfo(color, width, style);
}

void YLineNeedleVuMeter::SetSubIndicatorInfo(const YColor& color, long width, long style)
{
    mSub.SetLineInfo(color, width, style);
}

void YLineNeedleVuMeter::SetDisableSubIndicatorInfo(const YColor& color, long width, long style)
{
    mSub.SetDisableLineInfo(color, width, style);
}

void YLineNeedleVuMeter::SetDistance(long inner, long outer)
{
    mInner = inner;
    mOuter = outer;
}

void YLineNeedleVuMeter::DrawNeedle(YCanvas* canvas, unsigned long time, bool enabled)
{
    const float radians = float(double(ValueToDegree(GetValue())) * 0.017453292519943295);
    const double c = std::cos(double(radians));
    const double s = std::sin(double(radians));
    YRect own;
    GetSize(own);
    const long px = own.left + mPivot.h;
    const long py = own.top + mPivot.v;
    // The sine is negated because canvas y grows downward while the angles run counter-clockwise.
    // With the pivot at (100, 200), a reach of 150 and 45 degrees, both products truncate to 106
    // and the tip lands at (206, 94).
    const YPoint from = {px + long(double(mInner) * c), py + long(-double(mInner) * s)};
    const YPoint to = {px + long(double(mOuter) * c), py + long(-double(mOuter) * s)};
    const YPoint subFrom = {from.h + 4, from.v + 1};
    const YPoint subTo = {to.h + 4, to.v + 1};

    // The background goes first, before the clip is set, so the clip limits only the needle.
    if (enabled)
        Draw_DrawBack(canvas, time, own);
    else
        DisableDraw_DrawBack(canvas, time, own);
    if (mClip != kQRP_Rect0000) {
        // Kept inside the pane's own area as well, so a large clip rectangle
        // cannot let the needle run over the neighbours.
        YRect area;
        GetCanvasEnableRect_SuperViewOrigin(area);
        const YRect clip = {std::max(area.left, mClip.left + own.left), std::max(area.top, mClip.top + own.top),
                            std::min(area.right, mClip.right + own.left),
                            std::min(area.bottom, mClip.bottom + own.top)};
        // If the two areas don't meet, right can fall below left. Raising it to left gives an
        // empty rectangle, not an inverted one: 40 to 20 becomes 40 to 40.
        canvas->SetClipRect(YRect{clip.left, clip.top, std::max(clip.left, clip.right),
                                  std::max(clip.top, clip.bottom)});
    }
    if (enabled) {
        mSub.Draw_DrawLine(canvas, time, subFrom, subTo);
        mMain.Draw_DrawLine(canvas, time, from, to);
    } else {
        mSub.DisableDraw_DrawLine(canvas, time, subFrom, subTo);
        mMain.DisableDraw_DrawLine(canvas, time, from, to);
    }
}

void YLineNeedleVuMeter::Draw(YCanvas* canvas, unsigned long time) { DrawNeedle(canvas, time, true); }

void YLineNeedleVuMeter::DisableDraw(YCanvas* canvas, unsigned long time) { DrawNeedle(canvas, time, false); }
