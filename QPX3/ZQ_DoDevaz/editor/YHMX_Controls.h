// The channel strip's pictures, switches, buttons and meters.
#pragma once

#include "framework/gui/YButton.h"
#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"
#include "framework/gui/YPicture.h"
#include "framework/gui/YVuMeter.h"

#include <vector>

class YChannel_StripStorage;

// A picture from a bitmap at a source offset; no value.
// [main thread] all methods.
class YHMX_BitmapPicture : public YBitmapPicture {
public:
    YHMX_BitmapPicture(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, const YPoint& offset);
    YBitmap* GetBitmap() const;
    // Covers and panels look the same when greyed.
    void DisableDraw(YCanvas* canvas, unsigned long time) override { Draw(canvas, time); }
};

// A frame-strip picture whose frame follows the value (band LEDs).
// [main thread] all methods.
class YHMX_AnimPicture : public YAnimPicture {
public:
    YHMX_AnimPicture(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames, long frameHeight);
    long GetFrame() { return GetValue() >= 0.5f ? mFrames - 1 : 0; }

private:
    long mFrames;
};

// n positions chosen by clicking one of n areas (editor coordinates), by
// wheel or by keys. Frames 0..n-1 normal, n..2n-1 highlighted, 2n..3n-1
// disabled.
// [main thread] all methods.
class YHMX_KneeSwitch : public YControl {
public:
    YHMX_KneeSwitch(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* picture, YBitmap* disabled,
                    long itemCount, long frameHeight, const YRect* areas, long areaCount);
    void SetClickMapRect(const YRect* areas, long count);
    long PointToItemizedValue(const YPoint& point);
    void SetHighLight(bool highlight, bool update);
    bool IsHighLight() const { return mHighLight; }
    long GetItemCount() const { return mItemCount; }

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;

private:
    void Choose(long item);
    long Position();

    YBitmap* mPicture;
    YBitmap* mDisabled;
    long mItemCount;
    long mFrameHeight;
    std::vector<YRect> mAreas;
    bool mPressed = false;
    bool mHighLight = false;
};

// An on/off button that reacts only inside its click area (editor
// coordinates). Frame 0 off, frame 1 on (animation type 2).
// [main thread] all methods.
class YHMX_AnimOnOffButton : public YAnimOnOffButton {
public:
    YHMX_AnimOnOffButton(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames,
                         long frameHeight, const YRect& clickArea);
    virtual const YRect& GetClickArea() const { return mClickArea; }
    virtual void SetClickArea(const YRect& area) { mClickArea = area; }

    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent*, const YPoint&, long, long, unsigned long) override { return false; }
    bool MouseUp(YEvent*, const YPoint&, long, long, unsigned long) override { return false; }
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;

private:
    bool Inside(const YPoint& point) const;
    YRect mClickArea;
};

// An invisible click area: a press broadcasts 1; wheel and keys do nothing.
// [main thread] all methods.
class HMX_ClickButton : public YClickButton {
public:
    HMX_ClickButton(YGuiEditor* editor, const YRect& rect, long tag);
    bool MouseWheel(YEvent*, const YPoint&, long, unsigned long) override { return false; }
    bool KeyDown(YEvent*, char, long, long, unsigned long) override { return false; }
    bool KeyRepeat(YEvent*, char, long, long, unsigned long) override { return false; }
    bool KeyUp(YEvent*, char, long, long, unsigned long) override { return false; }
};

// The spot-data name plate: frame 0 released, frame 1 pressed; the name is
// the storage's spot-data name, centred when it fits, else left-aligned.
// [main thread] all methods.
class YHMX_FBLDTextButton : public YBitmapClickButton {
public:
    YHMX_FBLDTextButton(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* plate, const YRect& textRect,
                        long fontSize, const YColor& colour, YChannel_StripStorage* storage);
    void SetPressed(bool pressed);
    bool IsPressed() const { return mPressed; }
    const YRect& GetTextRect() const { return mTextRect; }

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override { Draw(canvas, time); }

private:
    YRect mTextRect;
    long mFontSize;
    YColor mColour;
    YChannel_StripStorage* mStorage;  // not owned
    bool mPressed = false;
};

// A picture with a title line and a notice line.
// [main thread] all methods.
class HMX_AboutPicture : public YHMX_BitmapPicture {
public:
    enum { kTextSize = 256 };
    HMX_AboutPicture(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap);
    // Longer texts are cut to 255 characters; null empties.
    void SetString(const char* text);
    void SetCopyrightString(const char* text);
    // Relative to the control.
    void SetTextSize(const YRect& rect);
    void SetCopyrightTextSize(const YRect& rect);
    void SetFontPix(long size) { mFontSize = size; }
    void SetFontColor(const YColor& colour) { mColour = colour; }
    const char* GetString() const { return mText; }
    const char* GetCopyrightString() const { return mNotice; }

    void Draw(YCanvas* canvas, unsigned long time) override;

private:
    char mText[kTextSize] = {};
    char mNotice[kTextSize] = {};
    YRect mTextRect;
    YRect mNoticeRect = {0, 0, 0, 0};
    long mFontSize = 8;
    YColor mColour = {255, 255, 255, 0};
};

// A frame-strip meter; tag 0 the gain reduction, 1 and 2 the levels.
// [main thread] all methods.
class YHMX_AnimVuMeter : public YAnimVuMeter {
public:
    YHMX_AnimVuMeter(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames, long frameHeight,
                     const YPoint& disabledOffset);
    virtual long GetDrawIndex();
    static long GetXjLevelMeterSegNum(float value);
    static long GetXjGrMeterSegNum(float value);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;

private:
    long (*mSegment)(float) = nullptr;
};
