// Linear controls: sliders whose knob moves along one axis, slide switches
// that snap to items, and two-position toggle switches with a dead middle
// zone.
#pragma once

#include "framework/gui/YClickRectList.h"
#include "framework/gui/YControl.h"
#include "framework/gui/YDragCursor.h"
#include "framework/gui/YDrawMixins.h"

// Direction bits of sliders and toggle switches. Only kHorizontal and
// kReversed act; the other two record the constructor's choice.
enum : long {
    kQRP_Slider_Horizontal = 1,
    kQRP_Slider_Vertical = 2,
    kQRP_Slider_Forward = 4,
    kQRP_Slider_Reversed = 8,  // value 1 at the left or top end
};

// Edit modes of sliders.
enum : long {
    kQRP_SliderEditMode_HideLinear = 0,
    kQRP_SliderEditMode_Jump = 1,
    kQRP_SliderEditMode_Linear = 2,  // from the knob only
    kQRP_SliderEditMode_Ramp = 3,
};

// Hit regions of sliders.
enum : long {
    kQRP_SliderHit_Outside = 0,
    kQRP_SliderHit_Knob = 1,
    kQRP_SliderHit_Track = 2,
    kQRP_SliderHit_ClickRect = 3,  // slide switches
};

// Frame lists of animated toggle switches, by animation type: {position 0,
// pressed in the middle (-1 none), position 1}.
constexpr long kQRP_AnimToggleSwitch_AnimationIndexList[2][3] = {
    {0, -1, 1},  // two frames, no pressed frame
    {0, 1, 2},   // three frames with a pressed frame
};

class YSlider : public YControl {
public:
    YSlider(YGuiEditor* editor, const YRect& rect, long tag);
    ~YSlider() override;

    static YSlider* Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag, long direction);

    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    // The pane tree sees a hit wherever HitTestPart answers a region.
    bool HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual void SetEditMode(long mode) { mEditMode = mode; }
    virtual long GetEditMode() { return mEditMode; }
    virtual void SetDirection(long direction) { mDirection = direction; }
    virtual long GetDirection() { return mDirection; }
    // The knob's extent relative to the slider's top-left corner at position 0.
    virtual void SetKnobSize(const YRect& rect);
    // The knob's current rectangle in superview coordinates.
    virtual void GetKnobSize(YRect& rect);
    virtual long GetBackWidth();
    virtual long GetKnobWidth();
    virtual long GetMouseMoveWidth();
    virtual float PointToValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                               unsigned long time);
    virtual float PointToValue_Jump(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time);
    virtual float PointToValue_Linear(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                      unsigned long time);
    virtual float PointToValue_HideLinear(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                          unsigned long time);
    virtual float PointToValue_Ramp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time);
    // The region under a point (kQRP_SliderHit_*), in superview coordinates.
    virtual long HitTestPart(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);

protected:
    bool IsHorizontal() { return (GetDirection() & kQRP_Slider_Horizontal) != 0; }
    bool IsReversed() { return (GetDirection() & kQRP_Slider_Reversed) != 0; }
    long AlongAxis(const YPoint& point) { return IsHorizontal() ? point.h : point.v; }
    // The divisor of every value step: a knob as long as the track still
    // leaves one pixel.
    long MoveRange();

private:
    long mEditMode = kQRP_SliderEditMode_Jump;
    long mDirection;
    YRect mKnob;
    bool mFine = false;
    float mFineFactor = 0.25f;
    float mReference = 0.0f;
    YPoint mLastPoint = {0, 0};
    long mMovement = 0;
    float mCoarseReference = 0.0f;
    long mFineBase = 0;
    long mRampState = 0;
    unsigned long mNextRampTime = 0;
    YDragCursor mCursor;
};

class YKnobSlider : public YSlider, public YDrawKnob, public YDrawBack {
public:
    YKnobSlider(YGuiEditor* editor, const YRect& rect, long tag);
    ~YKnobSlider() override;

    static YKnobSlider* Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                               YBitmap* backBitmap, const YPoint& backOffset, YBitmap* knobBitmap,
                               const YPoint& knobOffset, long direction);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

class YAnimSlider : public YSlider, public YDrawBack, public YDrawAnim {
public:
    YAnimSlider(YGuiEditor* editor, const YRect& rect, long tag);
    ~YAnimSlider() override;

    static YAnimSlider* Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                               YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset,
                               long direction);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

struct QRP_SlideSwitch_ClickInfo {
    long value;  // item index
    YRect rect;  // relative to the control's top-left corner
};

// Always in jump mode; values snap to the items of the parameter.
class YSlideSwitch : public YSlider {
public:
    YSlideSwitch(YGuiEditor* editor, const YRect& rect, long tag);
    ~YSlideSwitch() override;

    static YSlideSwitch* Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                                long direction);

    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    void SetEditMode(long mode) override;
    long GetMouseMoveWidth() override;
    float PointToValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                       unsigned long time) override;
    float PointToValue_Jump(YEvent* event, const YPoint& point, long buttons, long modifiers,
                            unsigned long time) override;
    long HitTestPart(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    // Value -1 stands for the next index.
    virtual void AddClickRect(const YRect& rect, long value);
    virtual void AddClickRects(const YRect* rects, long count);
    virtual void ClearClickRects() { mClickRects.Clear(); }
    // The value of the first click area holding the point, else -1.
    virtual long PointToClickRectValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                       unsigned long time);

private:
    YClickRectList<QRP_SlideSwitch_ClickInfo> mClickRects;
};

class YAnimSlideSwitch : public YSlideSwitch, public YDrawBack, public YDrawAnim {
public:
    YAnimSlideSwitch(YGuiEditor* editor, const YRect& rect, long tag);
    ~YAnimSlideSwitch() override;

    static YAnimSlideSwitch* Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                                    YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset,
                                    long direction);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

// Positions 0 and 1 at the near (left or top) and far ends; a click in the
// middle zone toggles on release.
class YToggleSwitch : public YControl {
public:
    YToggleSwitch(YGuiEditor* editor, const YRect& rect, long tag);
    ~YToggleSwitch() override;

    static YToggleSwitch* Create(YGuiEditor* editor, const YRect& rect, long tag, long direction, long nearBorder,
                                 long farBorder);

    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual void SetDirection(long direction) { mDirection = direction; }
    virtual long GetDirection() { return mDirection; }
    virtual void SetBorder(long nearBorder, long farBorder);
    virtual long PointToItemizedValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                      unsigned long time);

protected:
    // Strictly between the borders.
    bool InMiddleZone(const YPoint& point);

private:
    long mDirection;
    long mNearBorder;
    long mFarBorder;
    YPoint mReference = {0, 0};
};

class YAnimToggleSwitch : public YToggleSwitch, public YDrawBack, public YDrawAnim {
public:
    YAnimToggleSwitch(YGuiEditor* editor, const YRect& rect, long tag);
    ~YAnimToggleSwitch() override;

    static YAnimToggleSwitch* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                     long frameHeight, const YPoint& offset, long animationType, long direction,
                                     long nearBorder, long farBorder);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    // Types other than 0 and 1 are ignored.
    virtual void SetAnimationType(long type);
    virtual void SetAnimIndexList(long frame0, long pressedFrame, long frame1);
    virtual void SetDisableAnimationType(long type);
    virtual void SetDisableAnimIndexList(long frame0, long pressedFrame, long frame1);

    // The frame the current position and pressed state show.
    long GetFrame(bool disabled);

private:
    long mFrames[3] = {0, 1, 2};
    long mDisableFrames[3] = {0, 1, 2};
    long mPressed = -1;
};
