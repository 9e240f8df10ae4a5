// Push and toggle buttons. A button never keeps the value a gesture makes:
// it broadcasts (tag, 1.0 or 0.0) and shows what the editor sends back.
#pragma once

#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"

// Frame lists by animation type, in logical-frame order.
// Click button: 0 normal, 1 pressed.
inline constexpr long kQRP_AnimClickButton_AnimationIndexList[3][2] = {
    {0, 1},
    {0, 0},
    {0, 1},
};
// On/off button: 0 off, 1 pressed toward on, 2 on, 3 pressed toward off.
inline constexpr long kQRP_AnimOnOffButton_AnimationIndexList[5][4] = {
    {0, 1, 2, 3},
    {0, 0, 0, 0},
    {0, 1, 1, 0},
    {0, 1, 2, 1},
    {0, 1, 2, 3},
};
// 8-frame button: 0 off, 1-2 steps toward on, 4 on, 5-6 steps toward off;
// 3 and 7 are never shown.
inline constexpr long kQRP_8AnimOnOffButton_AnimationIndexList[9][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 0, 0, 0},
    {0, 1, 1, 2, 2, 1, 1, 0},
    {0, 1, 1, 2, 2, 3, 3, 0},
    {0, 4, 1, 4, 2, 4, 3, 4},
    {0, 4, 1, 4, 2, 5, 3, 5},
    {0, 4, 1, 4, 2, 5, 3, 5},
    {0, 1, 2, 3, 4, 5, 6, 7},
};

// Broadcast-type bits of a click button.
enum : long {
    kQRP_ClickButton_Press = 1,    // 1.0 at a press inside
    kQRP_ClickButton_Release = 2,  // 0.0 at a release inside; the drag survives leaving
    kQRP_ClickButton_Repeat = 4,   // 1.0 again every repeat interval while held inside
};

// Broadcast-type bits of an on/off button.
enum : long {
    kQRP_OnOffButton_FollowOn = 1,    // from off: on follows the pointer during the press
    kQRP_OnOffButton_FollowOff = 2,   // from on: off follows the pointer during the press
    kQRP_OnOffButton_ReleaseOn = 4,   // from off: on at a release inside
    kQRP_OnOffButton_ReleaseOff = 8,  // from on: off at a release inside
};

// [main thread] all methods.
class YButton : public YControl {
public:
    YButton(YGuiEditor* editor, const YRect& rect, long tag) : YControl(editor, rect, tag) {}
    ~YButton() override = default;

protected:
    // Inside by the pane's own rectangle test.
    bool IsInside(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
    {
        return YPane::HitTest(event, point, buttons, modifiers, time);
    }
};

// [main thread] all methods.
class YClickButton : public YButton {
public:
    static YClickButton* Create(YGuiEditor* editor, const YRect& rect, long tag, long broadcastType,
                                unsigned long repeatInterval);
    YClickButton(YGuiEditor* editor, const YRect& rect, long tag) : YButton(editor, rect, tag) {}
    ~YClickButton() override = default;

    virtual void SetBroadcastType(long type) { mBroadcastType = type; }
    virtual long GetBroadcastType() { return mBroadcastType; }
    virtual void SetRepeatInterval(unsigned long ms) { mRepeatInterval = ms; }
    virtual unsigned long GetRepeatInterval() { return mRepeatInterval; }

    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    long mBroadcastType = kQRP_ClickButton_Press;
    unsigned long mLastRepeatTime = 0;
    unsigned long mRepeatInterval = 200;
};

// [main thread] all methods.
class YBitmapClickButton : public YClickButton, public YDrawBack {
public:
    static YBitmapClickButton* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                      const YPoint& offset, long broadcastType, unsigned long repeatInterval);
    YBitmapClickButton(YGuiEditor* editor, const YRect& rect, long tag) : YClickButton(editor, rect, tag) {}
    ~YBitmapClickButton() override = default;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

// [main thread] all methods.
class YAnimClickButton : public YClickButton, public YDrawBack, public YDrawAnim {
public:
    static YAnimClickButton* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                    long frameHeight, const YPoint& offset, long broadcastType,
                                    unsigned long repeatInterval);
    YAnimClickButton(YGuiEditor* editor, const YRect& rect, long tag) : YClickButton(editor, rect, tag) {}
    ~YAnimClickButton() override = default;

    virtual void SetAnimationType(long type);
    virtual void SetAnimIndexList(long normal, long pressed);
    virtual void SetDisableAnimationType(long type);
    virtual void SetDisableAnimIndexList(long normal, long pressed);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    void SetPressed(long pressed);
    long Frame(const long (&list)[2]) const;

    long mFrames[2] = {0, 1};
    long mDisableFrames[2] = {0, 1};
    long mPressed = 0;  // 1: pressed with the pointer inside
};

// [main thread] all methods.
class YOnOffButton : public YButton {
public:
    static YOnOffButton* Create(YGuiEditor* editor, const YRect& rect, long tag, long broadcastType);
    YOnOffButton(YGuiEditor* editor, const YRect& rect, long tag) : YButton(editor, rect, tag) {}
    ~YOnOffButton() override = default;

    virtual void SetBroadcastType(long type) { mBroadcastType = type; }
    virtual long GetBroadcastType() { return mBroadcastType; }
    // The state the pointer asks for: the target inside, the start state outside.
    virtual bool PointToBoolValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time);

    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

protected:
    // Whether a press on a button in the given state changes it.
    bool WillToggle(bool state);

private:
    long mBroadcastType = kQRP_OnOffButton_FollowOn | kQRP_OnOffButton_ReleaseOff;
    bool mStartState = false;
    bool mTargetState = false;
};

// [main thread] all methods.
class YAnimOnOffButton : public YOnOffButton, public YDrawBack, public YDrawAnim {
public:
    static YAnimOnOffButton* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                    long frameHeight, const YPoint& offset, long animationType,
                                    long broadcastType);
    YAnimOnOffButton(YGuiEditor* editor, const YRect& rect, long tag) : YOnOffButton(editor, rect, tag) {}
    ~YAnimOnOffButton() override = default;

    virtual void SetAnimationType(long type);
    virtual void SetAnimIndexList(long off, long pressedOn, long on, long pressedOff);
    virtual void SetDisableAnimationType(long type);
    virtual void SetDisableAnimIndexList(long off, long pressedOn, long on, long pressedOff);
    // Forces a logical frame (0..3) until the next mouse-up; ignored during a press.
    virtual void SetDrawIndex(long index);
    virtual long GetDrawIndex() { return mDrawIndex; }

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    long LogicalFrame();

    long mFrames[4] = {0, 1, 2, 3};
    long mDisableFrames[4] = {0, 1, 2, 3};
    long mDrawIndex = -1;
    long mPressedInside = -1;
    long mPressedOutside = -1;
};

// [main thread] all methods.
class Y8AnimOnOffButton : public YOnOffButton, public YDrawBack, public YDrawAnim {
public:
    static Y8AnimOnOffButton* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                     long frameHeight, const YPoint& offset, long animationType,
                                     long broadcastType, unsigned long drawInterval);
    Y8AnimOnOffButton(YGuiEditor* editor, const YRect& rect, long tag) : YOnOffButton(editor, rect, tag) {}
    ~Y8AnimOnOffButton() override = default;

    virtual void SetAnimationType(long type);
    virtual void SetAnimIndexList(long f0, long f1, long f2, long f3, long f4, long f5, long f6, long f7);
    virtual void SetDisableAnimationType(long type);
    virtual void SetDisableAnimIndexList(long f0, long f1, long f2, long f3, long f4, long f5, long f6, long f7);
    virtual void SetDrawInterval(unsigned long ms) { mDrawInterval = ms; }
    virtual unsigned long GetDrawInterval() { return mDrawInterval; }
    // Forces a logical frame (0..7) until the next mouse-up; ignored while
    // the press animation runs.
    virtual void SetDrawIndex(long index);
    virtual long GetDrawIndex() { return mDrawIndex; }

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    // Advances the press animation to its second step once the first has been
    // shown for a draw interval.
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    long LogicalFrame();

    long mFrames[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    long mDisableFrames[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    long mDrawIndex = -1;
    long mNextIndex = -1;
    long mPressedOutside = -1;
    long mFirstStep = -1;
    long mPressedInside = -1;
    bool mFramePending = false;
    unsigned long mLastFrameTime = 0;
    unsigned long mDrawInterval = 50;
};
