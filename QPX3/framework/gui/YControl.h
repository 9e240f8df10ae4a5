// The base of every value-carrying widget: a pane that broadcasts (tag,
// normalised value) when the user moves it and shows the value the editor
// sends back. The tag is the parameter's index in the storage.
#pragma once

#include "framework/gui/YBroadcaster.h"
#include "framework/gui/YEvent.h"
#include "framework/gui/YPane.h"
#include "framework/model/YParameterStorage.h"

class YControl : public YPane, public YBroadcaster {
public:
    YControl(YGuiEditor* editor, const YRect& rect, long tag);
    ~YControl() override;

    bool DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;

    // Borrows the storage: it must outlive the control or be detached with null first.
    virtual void SetParameterStorage(const YParameterStorageBase* storage);
    virtual void UpdateParameterInfo(long index);
    virtual void SetValue(float value);
    virtual float GetValue() { return mValue; }
    // Ignores a foreign tag, so a sender can offer the same pair to many controls without finding
    // the right one.
    virtual void SetValueByTag(long tag, float value);
    virtual bool DoMouseDown_SetDefault(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                        unsigned long time);
    virtual bool MouseDown_SetDefault(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                      unsigned long time);
    // Converts before storing, so mValue holds the normalised form whichever setter is used.
    virtual void SetYLibValue(float value) { SetValue(YLibToNormalized(value)); }
    virtual float GetYLibValue() { return NormalizedToYLib(GetValue()); }
    virtual void SetBoolValue(bool value) { SetValue(value ? 1.0f : 0.0f); }
    // The threshold belongs to true: 0.5 reads as on, 0.49 as off.
    virtual bool GetBoolValue() { return GetValue() >= 0.5f; }
    virtual void SetItemizedValue(long item);
    virtual long GetItemizedValue();
    virtual void SetDefaultValue(float value) { mDefault = value; }
    virtual float GetDefaultValue() { return mDefault; }
    virtual void SetResolution(float resolution) { mResolution = resolution; }
    // A resolution of 0 counts as unset and reads as 0.01, a hundred steps over the range; without
    // this, stepping without storage would not move the value.
    virtual float GetResolution() { return mResolution == 0.0f ? 0.01f : mResolution; }
    virtual void SetYLibMinValue(float value) { mYLibMin = value; }
    virtual float GetYLibMinValue() { return mYLibMin; }
    virtual void SetYLibMaxValue(float value) { mYLibMax = value; }
    virtual float GetYLibMaxValue() { return mYLibMax; }
    // Replaces all three procedures at once, so a null entry in the table removes the one
    // installed before.
    virtual void SetConvProcTable(const QRP_ConvProcTable& table);
    virtual void SetTextConvProc(QRP_TextConvProc proc) { mTextProc = proc; }
    virtual void SetNormalizedToYLibConvProc(QRP_ValueConvProc proc) { mToYLib = proc; }
    virtual void SetYLibToNormalizedConvProc(QRP_ValueConvProc proc) { mToNormalized = proc; }
    virtual void UseSetDefault(bool use) { mSetDefault = use; }
    // Needs both the enabled feature and the command modifier; DoMouseDown then sends the click to
    // the default handling instead of an ordinary press.
    virtual bool IsSetDefault(long modifiers) { return mSetDefault && (modifiers & kQRP_ModCommand) != 0; }
    virtual void UseFineMode(bool use) { mFineMode = use; }
    virtual bool IsFineMode(long modifiers) { return mFineMode && (modifiers & kQRP_ModShift) != 0; }
    virtual void SetStepValue(long small, long large);
    virtual long GetSmallStepValue() { return mSmallStep; }
    virtual long GetLargeStepValue() { return mLargeStep; }
    virtual void NormalizedToDisplay(float value, char* text, long length);
    virtual void YLibToDisplay(float value, char* text, long length);
    virtual float NormalizedToYLib(float value);
    virtual float YLibToNormalized(float value);
    // Returns the new value without storing or broadcasting it. The callers in this class limit
    // the result to 0..1 themselves.
    virtual float IncrementNormalizedValue(float value, long steps, float speed);

protected:
    const YParameterStorageBase* GetParameterStorage() const { return mStorage; }
    // Broadcasts (tag, the value of an item of an itemized parameter).
    void BroadcastItem(long item);
    // The value of the item under value when that is not the current item,
    // else the current value unchanged.
    float SnapToOtherItem(float value);

private:
    bool HasStorageEntry() const;
    // Shared by KeyDown and KeyRepeat, so a held key goes on stepping. Answers false for keys
    // other than the arrows up and down and the page keys.
    bool StepKey(long key);

    const YParameterStorageBase* mStorage = nullptr;  // not owned
    // Stored as given, without limiting; the range 0..1 is kept by those who compute the value.
    float mValue = 0.0f;
    float mDefault = 0.0f;
    float mResolution = 0.0f;
    // This class hands the range to the installed conversion procedures; the conversions of the
    // storage are called without it.
    float mYLibMin = 0.0f;
    float mYLibMax = 1.0f;
    QRP_TextConvProc mTextProc = nullptr;
    QRP_ValueConvProc mToYLib = nullptr;
    QRP_ValueConvProc mToNormalized = nullptr;
    bool mSetDefault = true;
    bool mFineMode = true;
    // Both steps count resolution units: at resolution 0.01 without storage, an arrow key moves by
    // 0.01 and a page key by 0.1.
    long mSmallStep = 1;
    long mLargeStep = 10;
};
