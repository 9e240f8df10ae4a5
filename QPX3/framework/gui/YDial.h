// Rotary controls: dials dragged around a centre point (circular, relative
// circular or linear) and rotary switches that snap to the items of an
// itemized parameter. Angles are whole degrees clockwise from straight down:
// 0 down, 90 left, 180 up, 270 right.
#pragma once

#include "framework/gui/YClickRectList.h"
#include "framework/gui/YControl.h"
#include "framework/gui/YDragCursor.h"
#include "framework/gui/YDrawMixins.h"

// The fine factor and the linear speeds of the dial family.
constexpr float kQRP_Dial_FineResolution_Default = 0.25f;
constexpr float kQRP_Dial_IncrementSpeed = 1.0f;
constexpr float kQRP_RotarySwitch_IncrementSpeed = 0.05f;

// Direction bits of dials: the value grows clockwise or counter-clockwise.
enum : long {
    kQRP_Dial_Clockwise = 4,
    kQRP_Dial_CounterClockwise = 8,
};

// Edit modes of dials.
enum : long {
    kQRP_DialEditMode_Circular = 0,
    kQRP_DialEditMode_RelativeCircular = 1,
    kQRP_DialEditMode_Linear = 2,
};

// Hit regions of dials and rotary switches.
enum : long {
    kQRP_DialHit_Outside = 0,
    kQRP_DialHit_Inside = 1,
    kQRP_DialHit_Reverse = 2,  // near the tail of the pointer
    kQRP_DialHit_Ignore = 3,   // in the dead zone of a rotary switch
    kQRP_DialHit_ClickRect = 4,
};

// Turns points into angles around an origin and maps them so that converted
// angles grow in the dial's direction, starting at the middle of the dead
// zone between the range's ends.
class YVectorToDegree {
public:
    YVectorToDegree() = default;
    virtual ~YVectorToDegree() = default;

    virtual void SetDirection(long direction) { mDirection = direction; }
    virtual long GetDirection() { return mDirection; }
    virtual void SetOrigin(const YPoint& origin) { mOrigin = origin; }
    virtual void GetOrigin(YPoint& origin) { origin = mOrigin; }
    // Equal ends (also a full turn apart) leave no range and are refused.
    virtual void SetMinMaxDegree(long minimum, long maximum);
    virtual long GetMinDegree() { return mMinDegree; }
    virtual long GetMaxDegree() { return mMaxDegree; }
    virtual long GetBaseDegree();
    virtual long GetDegree(const YPoint& point);
    virtual long ConvertDegree(long degree);
    virtual long RestoreDegree(long degree);
    virtual long GetMinDegree_Convert() { return ConvertDegree(mMinDegree); }
    virtual long GetMaxDegree_Convert() { return ConvertDegree(mMaxDegree); }
    virtual long GetDegree_Convert(const YPoint& point) { return ConvertDegree(GetDegree(point)); }

    static long ConvertRange_0_P360(long degree);
    static long ConvertRange_M180_P180(long degree);

private:
    long mMinDegree = 45;
    long mMaxDegree = 315;
    long mDirection = kQRP_Dial_Clockwise;
    YPoint mOrigin = {0, 0};
};

class YDial : public YControl {
public:
    YDial(YGuiEditor* editor, const YRect& rect, long tag);
    ~YDial() override;

    static YDial* Create(YGuiEditor* editor, const YRect& rect, long tag, long direction, long minDegree,
                         long maxDegree, long originX, long originY);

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
    // Equal ends (also a full turn apart) are refused: value 0 and 1 would
    // share one angle.
    virtual void SetMinMaxDegree(long minimum, long maximum);
    virtual long GetMinDegree() { return mMinDegree; }
    virtual long GetMaxDegree() { return mMaxDegree; }
    virtual void SetOrigin(const YPoint& origin) { mOrigin = origin; }
    virtual void SetOrigin(long x, long y) { SetOrigin(YPoint{x, y}); }
    virtual void GetOrigin(YPoint& origin) { origin = mOrigin; }
    virtual void SetUseEditReverse(bool use) { mUseEditReverse = use; }
    virtual bool GetUseEditReverse() { return mUseEditReverse; }
    virtual void SetReverseRange(long range);
    virtual long GetReverseRange() { return mReverseRange; }
    virtual void SetLinearIncrementSpeed(float speed) { mLinearIncrementSpeed = speed; }
    virtual float GetLinearIncrementSpeed() { return mLinearIncrementSpeed; }
    virtual float PointToValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                               unsigned long time);
    virtual float PointToValue_Circular(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                        unsigned long time);
    virtual float PointToValue_RelativeCircular(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                                unsigned long time);
    virtual float PointToValue_Linear(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                      unsigned long time);
    virtual void CreateVectorToDegree(long mode, bool reversed, YVectorToDegree& converter);
    // The region under a point (kQRP_DialHit_*), in superview coordinates.
    virtual long HitTestPart(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time);

protected:
    YVectorToDegree& Converter() { return mConverter; }
    // Degrees a click in the dead zone lies beyond the range's ends.
    long DeadZoneOvershoot(const YPoint& point);
    bool GetFineFlag() const { return mFine; }
    // The gesture's state as a press records it.
    void BeginGesture(const YPoint& point, long hit, long modifiers);
    void SetStartValue(float value) { mStartValue = value; }
    void SetAngularMovement(long degrees) { mAngularMovement = degrees; }
    void HideCursorFor(YEvent* event);

private:
    long mEditMode = kQRP_DialEditMode_Linear;
    YVectorToDegree mConverter;
    long mDirection = kQRP_Dial_Clockwise;
    long mMinDegree = 30;
    long mMaxDegree = 330;
    YPoint mOrigin = {0, 0};
    bool mFine = false;
    float mFineResolution = kQRP_Dial_FineResolution_Default;
    float mStartValue = 0.0f;
    YPoint mStartPoint = {0, 0};
    bool mReverse = false;
    bool mUseEditReverse = false;
    long mReverseRange = 30;
    long mLastDegree = 0;
    long mAngularMovement = 0;
    long mLinearMovement = 0;
    float mLinearIncrementSpeed = kQRP_Dial_IncrementSpeed;
    YDragCursor mCursor;
};

// Allocates a control of the dial family and sets what every factory of the
// family sets first, in this order.
template <class Dial>
Dial* QRP_NewDial(YGuiEditor* editor, const YRect& rect, long tag, long direction, long minDegree, long maxDegree,
                  long originX, long originY)
{
    auto* dial = new Dial(editor, rect, tag);
    dial->SetDirection(direction);
    dial->SetMinMaxDegree(minDegree, maxDegree);
    dial->SetOrigin(originX, originY);
    return dial;
}

// A needle line from an inner to an outer distance over a background, lit by
// the needle's angle to a light direction.
class YDrawDial : public YDial, public YDrawBack, public YDrawLine {
public:
    YDrawDial(YGuiEditor* editor, const YRect& rect, long tag);
    ~YDrawDial() override;

    static YDrawDial* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* backBitmap,
                             const YPoint& backOffset, long innerDistance, long outerDistance, long lightDegree,
                             const YColor& litColor, const YColor& unlitColor, long lineWidth, long lineStyle,
                             long direction, long minDegree, long maxDegree, long originX, long originY);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;

    virtual void SetDistance(long inner, long outer);
    virtual void SetLightDegree(long degree) { mLightDegree = degree; }
    virtual void SetColor(const YColor& lit, const YColor& unlit);
    virtual void SetDisableColor(const YColor& lit, const YColor& unlit);

    // The needle's end points and colour for the current value (superview
    // coordinates).
    void GetNeedle(YPoint& inner, YPoint& outer, YColor& color, bool disabled);

private:
    void DrawNeedle(YCanvas* canvas, unsigned long time, bool disabled);

    long mInnerDistance;
    long mOuterDistance;
    long mLightDegree = 135;
    YColor mLitColor = {200, 200, 200, 0};
    YColor mUnlitColor = {100, 100, 100, 0};
    YColor mDisableLitColor = {200, 200, 200, 0};
    YColor mDisableUnlitColor = {100, 100, 100, 0};
};

// One frame of a strip, chosen by the value.
class YAnimDial : public YDial, public YDrawBack, public YDrawAnim {
public:
    YAnimDial(YGuiEditor* editor, const YRect& rect, long tag);
    ~YAnimDial() override;

    static YAnimDial* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                             long frameHeight, const YPoint& offset, long direction, long minDegree,
                             long maxDegree, long originX, long originY);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

struct QRP_RotarySwitch_ClickInfo {
    long value;  // item index
    YRect rect;  // relative to the control's top-left corner
};

// A dial that snaps to items and jumps to an item clicked in one of its click
// rectangles.
class YRotarySwitch : public YDial {
public:
    YRotarySwitch(YGuiEditor* editor, const YRect& rect, long tag);
    ~YRotarySwitch() override;

    static YRotarySwitch* Create(YGuiEditor* editor, const YRect& rect, long tag, long direction, long minDegree,
                                 long maxDegree, long originX, long originY, const YRect* clickRects,
                                 long count);

    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    float PointToValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                       unsigned long time) override;
    float PointToValue_Circular(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time) override;
    void CreateVectorToDegree(long mode, bool reversed, YVectorToDegree& converter) override;
    long HitTestPart(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    // Value -1 stands for the next index.
    virtual void AddClickRect(const YRect& rect, long value);
    virtual void AddClickRects(const YRect* rects, long count);
    virtual void ClearClickRects() { mClickRects.Clear(); }
    // The value of the first click rectangle holding the point, else -1.
    virtual long PointToClickRectValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                       unsigned long time);

private:
    YClickRectList<QRP_RotarySwitch_ClickInfo> mClickRects;
};

class YAnimRotarySwitch : public YRotarySwitch, public YDrawBack, public YDrawAnim {
public:
    YAnimRotarySwitch(YGuiEditor* editor, const YRect& rect, long tag);
    ~YAnimRotarySwitch() override;

    static YAnimRotarySwitch* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                     long frameHeight, const YPoint& offset, long direction, long minDegree,
                                     long maxDegree, long originX, long originY, const YRect* clickRects,
                                     long count);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};
