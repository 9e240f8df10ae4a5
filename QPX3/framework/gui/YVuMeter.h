// Level displays. Meters keep no ballistics: the editor pushes each meter's
// value (its tag is the meter channel) on its idle pass.
#pragma once

#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"

// [main thread] all methods.
class YVuMeter : public YControl {
public:
    YVuMeter(YGuiEditor* editor, const YRect& rect, long tag);
    ~YVuMeter() override = default;
};

// Frame trunc(frames x value) of a strip; the strip clamps it.
// [main thread] all methods.
class YAnimVuMeter : public YVuMeter, public YDrawBack, public YDrawAnim {
public:
    static YAnimVuMeter* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                long frameHeight, const YPoint& offset);
    YAnimVuMeter(YGuiEditor* editor, const YRect& rect, long tag) : YVuMeter(editor, rect, tag) {}
    ~YAnimVuMeter() override = default;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;

private:
    long Frame(const QRP_DrawAnim_DrawInfo& info);
};

// The needle's calibration, in whole degrees from the positive x axis,
// counter-clockwise (90 is straight up).
// [main thread] all methods.
class YNeedleVuInfo {
public:
    YNeedleVuInfo() = default;
    virtual ~YNeedleVuInfo() = default;

    virtual long GetInfinityDegree() { return mInfinity; }
    virtual long GetM20dbDegree() { return mM20db; }
    virtual long GetZeroDegree() { return mZero; }
    virtual long GetP3dbDegree() { return mP3db; }
    virtual void SetDegree(long infinity, long m20db, long zero, long p3db);
    // 0.1 lands on the -20 dB mark and 1.0 on 0 dB, linear in between and
    // beyond, clamped to the +3 dB and infinity marks.
    virtual long ValueToDegree(float value);

private:
    long mInfinity = 135;
    long mM20db = 130;
    long mZero = 75;
    long mP3db = 45;
};

// A needle from the pivot (relative to the control's top-left corner),
// between the inner and outer distance, drawn as a sub line (shifted by 4, 1)
// under the main line.
// [main thread] all methods.
class YLineNeedleVuMeter : public YVuMeter, public YNeedleVuInfo, public YDrawBack {
public:
    static YLineNeedleVuMeter* Create(YGuiEditor* editor, const YRect& rect, long tag, long infinityDegree,
                                      long m20dbDegree, long zeroDegree, long p3dbDegree, YBitmap* background,
                                      const YPoint& backgroundOffset, const YColor& mainColor, long mainPenWidth,
                                      long mainPenStyle, const YPoint& pivot, long inner, long outer,
                                      const YRect& clip);
    YLineNeedleVuMeter(YGuiEditor* editor, const YRect& rect, long tag);
    ~YLineNeedleVuMeter() override = default;

    virtual void SetMainIndicatorInfo(const YColor& color, long width, long style);
    virtual void SetDisableMainIndicatorInfo(const YColor& color, long width, long style);
    virtual void SetSubIndicatorInfo(const YColor& color, long width, long style);
    virtual void SetDisableSubIndicatorInfo(const YColor& color, long width, long style);
    virtual void SetOrigin(const YPoint& pivot) { mPivot = pivot; }
    virtual void SetOrigin(long x, long y) { SetOrigin(YPoint{x, y}); }
    virtual void SetDistance(long inner, long outer);
    // Relative to the control's top-left corner; all zero: no clip.
    virtual void SetClipRect(const YRect& clip) { mClip = clip; }

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;

private:
    void DrawNeedle(YCanvas* canvas, unsigned long time, bool enabled);

    YDrawLine mMain;
    YDrawLine mSub;
    YPoint mPivot = {0, 0};
    long mInner = 0;
    long mOuter = 0;
    YRect mClip = {0, 0, 0, 0};
};
