// The channel strip's frame-strip dials: the edit dial with its edit-phase
// messages and highlight column, the drive and morph dials, and the guide
// pair (a small knob and the large guide that opens over it).
#pragma once

#include "framework/gui/YDial.h"

// The dials broadcast just the first two, with themselves as sender, to mark the span of a user
// edit.
enum {
    kHMX_Msg_EditEnd = 0,
    kHMX_Msg_EditBegin = 1,
    kHMX_Msg_TextEditBegin = 2,
    kHMX_Msg_TextEditContinue = 3,
    kHMX_Msg_TextEditEnd = 4,
};

// Returned by GetDialType, so code holding a YHMX_EditDialImp pointer can tell the kinds apart
// without a cast.
enum class YHMX_DialType { Edit, Drive, Morph, GuideLower, GuideUpper };

// Frame for a value: trunc((frames - 1) * v + 0.5).
long HMX_FrameForValue(float value, long frames);

// [main thread] all methods; time-outs and animations advance only on the
// idle tick, whatever its rate.
class YHMX_EditDialImp : public YAnimDial {
public:
    // Quiet time in milliseconds after the last input before Idle ends an edit.
    enum { kTerminateMs = 2000 };

    // The strip holds the looks in columns and the value frames in rows. The background may be
    // null.
    YHMX_EditDialImp(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames, long frameHeight,
                     YBitmap* background);

    virtual YHMX_DialType GetDialType() const { return YHMX_DialType::Edit; }
    // Only stores the columns; the picture changes at the next SetHighLight.
    virtual void SetDisplayIndex(long normal, long highlight) { mNormalColumn = normal; mHighColumn = highlight; }
    virtual void SetHighLight(bool highlight, bool update);
    bool IsHighLight() const { return mHighLight; }
    bool IsEditing() const { return mEditing; }
    // Marks an edit as begun at the given time, for input that does not arrive through this dial's
    // own handlers.
    void SetEventInfo(unsigned long time, bool);
    void EditTerminate(bool message);
    // Ends an edit only if one is running, so a listener gets no end message without a begin.
    void EditTerminateDial(bool message)
    {
        if (mEditing)
            EditTerminate(message);
    }

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

protected:
    void Refresh(unsigned long time);
    // Selects the look by moving the strip's source offset; it does not ask for a redraw.
    void SetColumn(long column);
    void DrawFrame(YCanvas* canvas, unsigned long time, const YRect& r, long frame);
    long mFrames;
    long mNormalColumn = 0;
    long mHighColumn = 1;
    bool mHighLight = false;
    // True from the begin message until EditTerminate; the time-out in Idle runs only while it is
    // set.
    bool mEditing = false;
    unsigned long mLastEventTime = 0;
};

// [main thread] all methods.
class YHMX_DriveDial : public YHMX_EditDialImp {
public:
    using YHMX_EditDialImp::YHMX_EditDialImp;
    // Behaves like the edit dial and differs in the reported type alone.
    YHMX_DialType GetDialType() const override { return YHMX_DialType::Drive; }
};

// The pointer glides toward the value, a sixth of the rest per drawing (a
// third while dragged) and at least one frame.
// [main thread] all methods.
class YHMX_MorphDial : public YHMX_EditDialImp {
public:
    // Both clip rectangles are relative to the control; Draw adds the control's position to them.
    YHMX_MorphDial(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames, long frameHeight,
                   YBitmap* background, long editedColumn, const YRect& knobClip, const YRect& highLightClip);
    YHMX_DialType GetDialType() const override { return YHMX_DialType::Morph; }
    // Switches the normal look to the edited column or back; nothing happens if the mark is
    // already as asked.
    void SetEditMorphDial(bool on);
    void ResetEditMorphDial();
    bool IsEditedDisp() const { return mEdited; }
    void SetHighLight(bool highlight, bool update) override;
    void SetValue(float value) override;
    // The frame shown last, which can lag behind the value while the pointer glides.
    long GetLastFrame() const { return mLastFrame; }
    // One animation step, as a drawing does.
    long NextFrame();

    void Draw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    long mEditedColumn;
    YRect mKnobClip;
    YRect mHighLightClip;
    bool mEdited = false;
    // Set only until the first NextFrame, which then skips the glide.
    bool mJump = true;
    // True from the first real movement of a drag until the release; it selects the faster glide.
    bool mMoving = false;
    // Starting point of the next glide step; Idle compares it with the value's frame to see
    // whether more drawings are needed.
    long mLastFrame = 0;
    YPoint mLastMouse = {0, 0};
};

// The two guide dials point at each other, so one must be declared ahead; pointers need no full
// type here.
class YHMX_GuideUpperDial;
class YHMX_FontTextEdit;

// [main thread] all methods.
class YHMX_GuideLowerDial : public YHMX_EditDialImp {
public:
    using YHMX_EditDialImp::YHMX_EditDialImp;
    YHMX_DialType GetDialType() const override { return YHMX_DialType::GuideLower; }
    // One half of the pairing: it routes input to the guide. The guide's SetLowerDial must be
    // called as well for redraws of the knob and its background.
    void SetGuideUpperDial(YHMX_GuideUpperDial* guide) { mGuide = guide; }
    YHMX_GuideUpperDial* GetGuideUpperDial() const { return mGuide; }

    void Draw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;

private:
    // Null makes the knob handle its own input and draw its value at all times.
    YHMX_GuideUpperDial* mGuide = nullptr;  // not owned
};

// [main thread] all methods.
class YHMX_GuideUpperDial : public YHMX_EditDialImp {
public:
    // Milliseconds: the quiet time before a guide opened by wheel or key closes, and the time to
    // grow or shrink fully.
    enum { kGuideCloseMs = 2000, kAnimationMs = 200 };
    // Runs closed, opening, open, closing and back to closed; an opening guide may also go
    // directly to closing. Idle makes the steps to open and to closed, when the size has arrived.
    enum State { kClosed = 0, kOpening = 1, kClosing = 2, kOpen = 3 };
    // What opened the guide. It decides whether Idle may time it out, and CloseGuide resets it.
    enum Reason { kNone = 0, kMouse = 1, kWheel = 2, kKey = 3 };

    YHMX_GuideUpperDial(YGuiEditor* editor, const YPoint& position, const YPoint& closedSize,
                        const YPoint& openSize, long tag, YBitmap* strip, long frames, long frameHeight);
    YHMX_DialType GetDialType() const override { return YHMX_DialType::GuideUpper; }

    // Also sets the control to the closed size at once, so call it while the guide is closed.
    void SetAnimSize(const YPoint& position, const YPoint& closed, const YPoint& open);
    // Reads the background at the time of the call, so the lower dial must already have it.
    void SetLowerDial(YControl* lower);
    // The guide text shows while the guide is up and the value text has its font switched off for
    // that time. Either may be null.
    void SetEditGuideText(YHMX_FontTextEdit* valueText, YHMX_FontTextEdit* guideText)
    {
        mValueText = valueText;
        mGuideText = guideText;
    }
    YControl* GetLowerDial() const { return mLower; }
    State GetState() const { return mState; }
    bool IsClosed() const { return mState == kClosed; }
    void OpenGuide(Reason reason);
    void CloseGuide(bool message);
    // Does nothing when the guide is closed or already closing, so the end message is not sent
    // twice.
    void CloseGuideUpperDial(bool message)
    {
        if (mState == kOpening || mState == kOpen)
            CloseGuide(message);
    }
    const YRect& GetClosedRect() const { return mClosedRect; }
    const YRect& GetOpenRect() const { return mOpenRect; }
    const YRect& GetDeadZone() const { return mDeadZone; }
    static bool GuidePointInside(const YRect& rect, const YPoint& point);

    void Draw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    void EndMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    // Sets the size from the time since mAnimationStart, so slow ticks give bigger steps and not a
    // longer animation.
    void StretchSize(unsigned long time);

    YControl* mLower = nullptr;  // not owned
    // Taken from the lower dial by SetLowerDial; null skips the unscaled knob in Draw.
    YBitmap* mLowerBackground = nullptr;
    YHMX_FontTextEdit* mValueText = nullptr;
    YHMX_FontTextEdit* mGuideText = nullptr;
    YRect mClosedRect = {0, 0, 0, 0};
    YRect mOpenRect = {0, 0, 0, 0};
    YRect mDeadZone = {0, 0, 0, 0};
    // Growth per side between closed and open; also the offset of the knob within an open-size
    // frame.
    long mHalfGrowX = 0;
    long mHalfGrowY = 0;
    long mOpenW = 0;
    long mOpenH = 0;
    State mState = kClosed;
    Reason mReason = kNone;
    // Zero means that no tick has been seen since the last change of direction.
    unsigned long mAnimationStart = 0;
    unsigned long mLastActivity = 0;
    // Set while an opening press has not yet been passed to the dial as the start of a turn.
    bool mPendingStart = false;
    YPoint mPressPoint = {0, 0};
};
