// The reverb editor's own controls: the type-following interface, the
// collapsible parameter box and the zoom buttons.
// GUI thread only; times are the framework's event times in ms.
#pragma once

#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"

#include <cstdint>
#include <vector>

// A control whose pictures hold a hall, a room and a plate variant.
class YSReverbType {
public:
    // Virtual, so a control can be destroyed through this interface.
    virtual ~YSReverbType() = default;
    // The type counts picture strips from the top: 0 hall, 1 room, 2 plate.
    virtual void ChangeType(long type) = 0;
};

// A box that slides open and shut under its dial and hides the controls lying on it while it is
// not fully open. The dial starts the movement, Idle carries it out.
class YSReverbParaBox : public YControl, public YSReverbType {
public:
    // The order follows one full cycle; the two moving states are left by Idle when the slide
    // reaches its end.
    enum : long { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

    YSReverbParaBox(YGuiEditor* editor, const YRect& rect, long tag);
    static YSReverbParaBox* Create(YGuiEditor* editor, const YRect& rect, long tag, const YRect& box,
                                   YBitmap* open, YBitmap* close, YBitmap* move, const YRect& title,
                                   YBitmap* titleOpen, YBitmap* titleClose, const YRect& dial, YBitmap* dialBitmap,
                                   long dialFrames, long dialFrameHeight);

    void Draw(YCanvas* canvas, unsigned long time) override;
    // A disabled box looks the same as an enabled one.
    void DisableDraw(YCanvas* canvas, unsigned long time) override { Draw(canvas, time); }
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent*, const YPoint&, long, long, unsigned long) override { return false; }
    bool MouseUp(YEvent*, const YPoint&, long, long, unsigned long) override { return false; }
    bool MouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual void AddOverlapControl(YControl* control);
    virtual void SetParaBoxInfo(const YRect& rect, YBitmap* open, YBitmap* close, YBitmap* move);
    virtual void SetTypeInfo(const YRect& rect, YBitmap* open, YBitmap* close);
    virtual void SetDialInfo(const YRect& rect, YBitmap* bitmap, long frames, long frameHeight);
    // Jumps to the end state without the slide.
    virtual void SetOpen(bool open) { SetParaBoxStatus(open ? kOpen : kClosed); }
    // Counts a box that is still opening as open, so it tells the direction, not whether the
    // movement has finished.
    virtual bool IsOpen() const { return mStatus == kOpening || mStatus == kOpen; }
    virtual void SetParaBoxStatus(long status);
    void ChangeType(long type) override;
    virtual void Draw_Open(YCanvas* canvas, unsigned long time);
    // Empty on purpose of the status switch: a closed box adds nothing to what lies behind it.
    virtual void Draw_Close(YCanvas*, unsigned long) {}
    virtual void Draw_Move(YCanvas* canvas, unsigned long time);
    virtual bool MouseDown_Dial();
    virtual bool MouseWheel_Dial(long delta);

    long GetStatus() const { return mStatus; }
    long GetSlide() const { return mSlide; }

private:
    long BoxHeight() const { return mBox.bottom - mBox.top; }

    // Borrowed pointers: the box shows and hides these controls but does not delete them, so they
    // must stay valid as long as it can change status.
    std::vector<YControl*> mOverlap;
    // Compared with and drawn at the same coordinates as the mouse points, not relative to the
    // control's own rectangle.
    YRect mBox = {0, 0, 0, 0};
    YDrawBack mBoxOpen, mBoxClose, mBoxMove;
    YRect mTitle = {0, 0, 0, 0};
    YDrawBack mTitleOpen, mTitleClose;
    YRect mDial = {0, 0, 0, 0};
    YDrawAnim mDialAnim;
    YBitmap* mDialBitmap = nullptr;
    YBitmap* mPictures[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    long mStatus = kOpen;
    // Visible height during the slide, from 0 to the box height minus 3. The initial 0 is harmless
    // beside kOpen, since leaving that status sets the full value.
    long mSlide = 0;
    // Event time of the last accepted Idle step, updated at rest as well.
    uint64_t mStepTime = 0;
};

// Zoom out (1001) and zoom in (1002): fires at the press, 500 ms later and
// then every 250 ms while held inside.
class YSReverbZoomButton : public YControl, public YDrawAnim, public YSReverbType {
public:
    YSReverbZoomButton(YGuiEditor* editor, const YRect& rect, long tag);
    static YSReverbZoomButton* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                      long frameHeight, const YPoint& offset);

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    void ChangeType(long type) override;

    bool IsPressed() const { return mPressed != 0; }

private:
    // Selects frame 1 when set; it drops while the held mouse is outside and returns with it.
    uint8_t mPressed = 0;
    // Time of the last broadcast, or of the last drag call outside the button; the next repeat is
    // due mDelay after it.
    uint64_t mLastTime = 0;
    // 500 after the press, 250 after a repeat, 0 while outside.
    uint64_t mDelay = 0;
    YBitmap* mBitmap = nullptr;
};
