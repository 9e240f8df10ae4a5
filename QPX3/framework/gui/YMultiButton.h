// A radio group: one itemized control made of button controls (its lights),
// each standing for one item and lit while the group's value is that item.
// The group owns, draws, idles and forwards gestures to its lights; they are
// not in the editor's pane list.
#pragma once

#include "framework/gui/YBroadcaster.h"
#include "framework/gui/YControl.h"

#include <vector>

struct QRP_LightControlInfo {
    long item;
    YControl* control;
};

// [main thread] all methods.
class YMultiButton : public YControl, public YListener {
public:
    static YMultiButton* Create(YGuiEditor* editor, long tag);
    YMultiButton(YGuiEditor* editor, long tag);
    ~YMultiButton() override;

    // Ignored for a null control or one already in the group; the group takes
    // ownership otherwise.
    virtual void AddLightControl(long item, YControl* control);
    virtual void RemoveAllLightControl();
    // The item a click on the lit light falls back to.
    virtual void SetInitItemizedValue(long item) { mInitItem = item; }
    virtual long GetInitItemizedValue() { return mInitItem; }
    // A light broadcast its new state.
    void ListenToValueChanged(long tag, float value) override;

    void SetValue(float value) override;
    bool GetUpdateFlag() const override;
    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool UpdateRect(YCanvas* canvas, unsigned long time, const YRect& rect) override;
    bool HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    void ClearGesture();

    std::vector<QRP_LightControlInfo> mLights;
    YControl* mCaptured = nullptr;
    long mInitItem = 0;
    long mPendingOnPress = -1;
    long mPendingOnRelease = -1;
};
