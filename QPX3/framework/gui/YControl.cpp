/*
 * Keeps a control's normalised value in step with a parameter storage and turns keys, wheel and
 * default clicks into broadcasts. User input does not write mValue here: the handlers compute a
 * new value and broadcast it with the tag, and the stored value changes when SetValue or
 * SetValueByTag is called. Conversions to and from YLib values and text use an installed procedure
 * first, then the storage entry of the tag. With neither, numbers pass through unchanged and text
 * is left as it was.
 */
#include "framework/gui/YControl.h"

#include "framework/gui/YEvent.h"
#include "framework/model/YConvProc.h"

#include <algorithm>
#include <cstring>

namespace {

// A NaN comes out as 0, because std::max keeps its first argument when the comparison is false.
float Limit01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

} // namespace

YControl::YControl(YGuiEditor* editor, const YRect& rect, long tag) : YPane(editor)
{
    SetSize(rect);
    SetTag(tag);
}

YControl::~YControl() = default;

// Guards the storage calls made with the tag: with 8 parameters, tags 0 to 7 have an entry, while
// a tag of -1 or 8 does not.
bool YControl::HasStorageEntry() const
{
    const long tag = GetTag();
    return mStorage && tag >= 0 && tag < mStorage->GetNumParameters();
}

void YControl::SetParameterStorage(const YParameterStorageBase* storage)
{
    mStorage = storage;
    // Passing null detaches the control: value, range and resolution stay as last set, and just
    // the conversions lose their storage fallback.
    if (mStorage)
        UpdateParameterInfo(-1);
}

void YControl::UpdateParameterInfo(long index)
{
    // Index -1 addresses every control; any other index concerns the control with that tag.
    if (!mStorage || (index != -1 && index != GetTag()) || !HasStorageEntry())
        return;
    const long tag = GetTag();
    SetResolution(mStorage->GetResolution(tag));
    SetYLibMinValue(mStorage->GetYLibMinValue(tag));
    SetYLibMaxValue(mStorage->GetYLibMaxValue(tag));
    SetDefaultValue(mStorage->GetNormalizedDefaultValue(tag));
    SetValue(mStorage->GetNormalizedValue(tag));
    // Asked for even when SetValue found the value unchanged, since a new range or resolution can
    // alter what is displayed.
    WantUpdate(true);
}

void YControl::SetValue(float value)
{
    if (value == mValue)  // a NaN never equals
        return;
    mValue = value;
    WantUpdate(true);
}

void YControl::SetValueByTag(long tag, float value)
{
    if (tag == GetTag())
        SetValue(value);
}

void YControl::SetItemizedValue(long item) { SetValue(ItemizedToFloat(item, GetResolution())); }

long YControl::GetItemizedValue() { return FloatToItemized(GetValue(), GetResolution()); }

void YControl::BroadcastItem(long item) { BroadcastValueChanged(GetTag(), ItemizedToFloat(item, GetResolution())); }

float YControl::SnapToOtherItem(float value)
{
    const float resolution = GetResolution();
    const long item = FloatToItemized(value, resolution);
    // Movement within the current item returns the exact stored value, so a caller comparing the
    // two sees no change even if that value lies off the item's own position.
    if (item == GetItemizedValue())
        return GetValue();
    return ItemizedToFloat(item, resolution);
}

void YControl::SetConvProcTable(const QRP_ConvProcTable& table)
{
    SetTextConvProc(table.textProc);
    SetNormalizedToYLibConvProc(table.normalizedToYLibProc);
    SetYLibToNormalizedConvProc(table.yLibToNormalizedProc);
}

void YControl::SetStepValue(long small, long large)
{
    mSmallStep = small;
    mLargeStep = large;
}

void YControl::NormalizedToDisplay(float value, char* text, long length)
{
    YLibToDisplay(NormalizedToYLib(value), text, length);
}

void YControl::YLibToDisplay(float value, char* text, long length)
{
    // The buffer needs length + 1 bytes, because the terminator goes to text[length]; a length of
    // 0 therefore yields an empty string.
    if (!text || length < 0)
        return;
    if (mTextProc) {
        // The procedure is given no buffer size, so it writes into scratch, where its text must
        // fit in 256 bytes, and the result is then cut to the caller's length.
        char scratch[256] = {};
        mTextProc(value, scratch);
        scratch[255] = 0;
        std::strncpy(text, scratch, static_cast<size_t>(length));
        text[length] = 0;
    } else if (HasStorageEntry()) {
        mStorage->YLibToDisplay(GetTag(), value, text, length);
    }
}

float YControl::NormalizedToYLib(float value)
{
    if (mToYLib)
        return mToYLib(value, GetYLibMinValue(), GetYLibMaxValue());
    if (HasStorageEntry())
        return mStorage->NormalizedToYLib(GetTag(), value);
    return value;
}

float YControl::YLibToNormalized(float value)
{
    if (mToNormalized)
        return mToNormalized(value, GetYLibMinValue(), GetYLibMaxValue());
    if (HasStorageEntry())
        return mStorage->YLibToNormalized(GetTag(), value);
    return value;
}

float YControl::IncrementNormalizedValue(float value, long steps, float speed)
{
    if (HasStorageEntry())
        return mStorage->IncrementNormalizedValue(GetTag(), value, steps, speed);
    // Without storage a step is one resolution unit: from 0.5, 3 steps at speed 1 and resolution
    // 0.01 give 0.53, and from 0.99 the result stops at 1.
    return Limit01(value + static_cast<float>(steps) * speed * GetResolution());
}

bool YControl::DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (IsSetDefault(modifiers))
        return DoMouseDown_SetDefault(event, point, buttons, modifiers, time);
    return YPane::DoMouseDown(event, point, buttons, modifiers, time);
}

bool YControl::DoMouseDown_SetDefault(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                      unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return false;
    YPoint origin;
    GetEditorOffset(origin);
    YPoint local = point;
    // Without an event the origin is subtracted by hand: with the origin at {100, 50}, the point
    // {110, 70} becomes {10, 20}.
    if (!event) {
        local.h -= origin.h;
        local.v -= origin.v;
        return MouseDown_SetDefault(event, local, buttons, modifiers, time);
    }
    YEventStateSt guard(event);
    event->SetOrigin(origin);
    event->ConvertGlobalToLocalPoint(local);
    return MouseDown_SetDefault(event, local, buttons, modifiers, time);
}

bool YControl::MouseDown_SetDefault(YEvent*, const YPoint&, long, long, unsigned long)
{
    BroadcastValueChanged(GetTag(), GetDefaultValue());
    return false;
}

bool YControl::StepKey(long key)
{
    long step;
    switch (key) {
    case kQRP_KeyPageDown: step = -GetLargeStepValue(); break;
    case kQRP_KeyPageUp: step = GetLargeStepValue(); break;
    case kQRP_KeyUp: step = GetSmallStepValue(); break;
    case kQRP_KeyDown: step = -GetSmallStepValue(); break;
    default: return false;
    }
    if (step != 0) {
        const float current = GetValue();
        const float next = Limit01(IncrementNormalizedValue(current, step, 1.0f));
        if (next != current)
            BroadcastValueChanged(GetTag(), next);
    }
    // A stepping key counts as handled even when the value is already at its limit and nothing was
    // broadcast; MouseWheel answers false in that case.
    return true;
}

bool YControl::KeyDown(YEvent*, char, long, long key, unsigned long) { return StepKey(key); }

bool YControl::KeyRepeat(YEvent*, char, long, long key, unsigned long) { return StepKey(key); }

bool YControl::KeyUp(YEvent*, char, long, long, unsigned long) { return false; }

bool YControl::MouseWheel(YEvent*, const YPoint&, long distance, unsigned long)
{
    const float current = GetValue();
    const float next = Limit01(IncrementNormalizedValue(current, distance, 1.0f));
    if (next == current)
        return false;
    BroadcastValueChanged(GetTag(), next);
    return true;
}
