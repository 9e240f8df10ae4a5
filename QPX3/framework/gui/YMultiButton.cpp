/*
 * Builds a radio group from child controls that it owns and listens to. A press picks the topmost
 * light under the mouse and sets two target items, one for the light turning on and one for it
 * turning off. Mouse events then go to that light, and its broadcasts come back through
 * ListenToValueChanged, which turns them into an item for the whole group. SetValue runs the other
 * way and sets each light from the group's value.
 */
#include "framework/gui/YMultiButton.h"

#include "framework/model/YConvProc.h"

#include <algorithm>

YMultiButton* YMultiButton::Create(YGuiEditor* editor, long tag) { return new YMultiButton(editor, tag); }

YMultiButton::YMultiButton(YGuiEditor* editor, long tag) : YControl(editor, kQRP_Rect0000, tag) {}

YMultiButton::~YMultiButton() { RemoveAllLightControl(); }

void YMultiButton::AddLightControl(long item, YControl* control)
{
    if (!control || control == this)
        return;
    // A control listed twice would be deleted twice by RemoveAllLightControl.
    const bool known = std::any_of(mLights.begin(), mLights.end(),
                                   [&](const QRP_LightControlInfo& l) { return l.control == control; });
    if (known)
        return;
    control->AddListener(this);
    mLights.push_back(QRP_LightControlInfo{item, control});
    WantUpdate(true);
}

void YMultiButton::RemoveAllLightControl()
{
    // The captured pointer goes first, as it may refer to a light deleted below. Swapping the list
    // out means the group already holds no lights while they are destroyed.
    ClearGesture();
    std::vector<QRP_LightControlInfo> lights;
    lights.swap(mLights);
    for (const QRP_LightControlInfo& l : lights)
        delete l.control;
}

void YMultiButton::ClearGesture()
{
    mCaptured = nullptr;
    mPendingOnPress = -1;
    mPendingOnRelease = -1;
}

void YMultiButton::ListenToValueChanged(long, float value)
{
    // Outside a gesture both targets are -1, so a light's broadcast is ignored then. A target
    // equal to the current item is not broadcast again.
    const long target = value >= 0.5f ? mPendingOnPress : mPendingOnRelease;
    if (target == -1 || target == GetItemizedValue())
        return;
    BroadcastItem(target);
}

void YMultiButton::SetValue(float value)
{
    YControl::SetValue(value);
    const long item = FloatToItemized(value, GetResolution());
    for (const QRP_LightControlInfo& l : mLights)
        l.control->SetBoolValue(l.item == item);
}

bool YMultiButton::GetUpdateFlag() const
{
    // The group also reports an update when just one of its lights wants one.
    if (YControl::GetUpdateFlag())
        return true;
    return std::any_of(mLights.begin(), mLights.end(),
                       [](const QRP_LightControlInfo& l) { return l.control->GetUpdateFlag(); });
}

void YMultiButton::Draw(YCanvas* canvas, unsigned long time)
{
    YControl::Draw(canvas, time);
    for (const QRP_LightControlInfo& l : mLights)
        l.control->DoDraw(canvas, time);
}

void YMultiButton::DisableDraw(YCanvas* canvas, unsigned long time)
{
    YControl::DisableDraw(canvas, time);
    // Each light chooses its own enabled or disabled look.
    for (const QRP_LightControlInfo& l : mLights)
        l.control->DoDraw(canvas, time);
}

bool YMultiButton::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    ClearGesture();
    // The last added light lies on top.
    for (auto it = mLights.rbegin(); it != mLights.rend(); ++it) {
        if (!it->control->HitTest(event, point, buttons, modifiers, time))
            continue;
        mCaptured = it->control;
        const long current = GetItemizedValue();
        // With item 2 current and an initial item of 0, pressing light 2 gives targets 2 and 0, so
        // switching it off selects 0. Pressing light 5 gives 5 and 2, so switching it off again
        // within the gesture returns to 2.
        if (it->item == current) {
            mPendingOnPress = current;
            mPendingOnRelease = mInitItem;
        } else {
            mPendingOnPress = it->item;
            mPendingOnRelease = current;
        }
        break;
    }
    if (!mCaptured)
        return YControl::MouseDown(event, point, buttons, modifiers, time);
    // The targets must be set before this call, because the light may broadcast from inside it. A
    // false answer ends the gesture at once.
    const bool keep = mCaptured->MouseDown(event, point, buttons, modifiers, time);
    if (!keep)
        ClearGesture();
    return keep;
}

bool YMultiButton::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    if (!mCaptured)
        return YControl::MouseDragged(event, point, buttons, modifiers, time);
    const bool keep = mCaptured->MouseDragged(event, point, buttons, modifiers, time);
    if (!keep)
        ClearGesture();
    return keep;
}

bool YMultiButton::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!mCaptured)
        return YControl::MouseUp(event, point, buttons, modifiers, time);
    // The targets are cleared after the light has handled the release, so a broadcast it makes
    // here still finds them.
    const bool answer = mCaptured->MouseUp(event, point, buttons, modifiers, time);
    ClearGesture();
    return answer;
}

void YMultiButton::Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    YControl::Idle(event, point, buttons, modifiers, time);
    for (const QRP_LightControlInfo& l : mLights)
        l.control->Idle(event, point, buttons, modifiers, time);
}

bool YMultiButton::UpdateRect(YCanvas* canvas, unsigned long time, const YRect& rect)
{
    bool any = YControl::UpdateRect(canvas, time, rect);
    // The light's call stands first so that it runs even when an earlier one has answered true.
    for (const QRP_LightControlInfo& l : mLights)
        any = l.control->UpdateRect(canvas, time, rect) || any;
    return any;
}

bool YMultiButton::HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Once there are lights, the gaps between them do not count as hits.
    if (mLights.empty())
        return YControl::HitTest(event, point, buttons, modifiers, time);
    return std::any_of(mLights.begin(), mLights.end(), [&](const QRP_LightControlInfo& l) {
        return l.control->HitTest(event, point, buttons, modifiers, time);
    });
}
