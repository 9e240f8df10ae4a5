// The master strip of the DAW/master area (strip 30, channel 0): meters of
// the master bus, the reverb's type, time and return level, the reverb-send
// and effect-edit buttons, and pan, mute and fader of the master bus of the
// edited mix.
#pragma once

#include "BaseStrip.h"
#include "MemAPI.h"

class DialController;
class FaderController;
class IgnoreMouseWidget;
class LabelController;
class MeterController;
class NotificationController;
class PopupMenuBoxController2;
class SimpleToggleButtonController;
class TextSliderController;
class ToggleButtonController;

namespace NS_MasterUnit {
// Entries of the reverb type selector, by FxRevType value.
inline constexpr const char* effectTypeTable[] = {"HALL", "ROOM", "PLATE"};
}  // namespace NS_MasterUnit

// [main thread] all methods.
class MasterUnit : public BaseStrip {
    Q_OBJECT
public:
    static constexpr int kStrip = 30;
    static constexpr int kFaderDefault = 103;

    // Binds its controls to the edited mix; writes nothing to the device.
    MasterUnit(QWidget* parent, SetupData* doc);

    // The large meters and the view layout, following the document's view.
    void setupUi();

    MeterController* smallMeter(int i) const { return smallMeter_[i & 1]; }
    MeterController* largeMeter(int i) const { return largeMeter_[i & 1]; }
    ToggleButtonController* reverbSendButton() const { return sendButton_; }
    ToggleButtonController* effectButton() const { return effectButton_; }
    PopupMenuBoxController2* reverbType() const { return reverbType_; }
    DialController* reverbTimeDial() const { return timeDial_; }
    TextSliderController* reverbTimeField() const { return timeField_; }
    DialController* reverbReturnDial() const { return returnDial_; }
    TextSliderController* reverbReturnField() const { return returnField_; }
    DialController* panDial() const { return panDial_; }
    TextSliderController* panField() const { return panField_; }
    SimpleToggleButtonController* muteButton() const { return mute_; }
    FaderController* fader() const { return fader_; }
    TextSliderController* faderField() const { return faderField_; }
    LabelController* nameLabel() const { return name_; }

public slots:
    void slotViewTypeChanged(int viewType);
    void slotReverbSendButtonClicked(bool isOn);
    void slotOutputChannelChanged(int index);
    void updateReverbSendButton();
    void slotMuteButtonClicked(bool toggle);
    void slotFaderValueChanged(int val);
    void slotPanValueChanged(int val);
    void slotEffectButtonClicked(bool toggle);
    void slotKnobMouseControlChanged(int val);
    void slotSliderMouseControlChanged(int val);
    void slotEffectEditValueChanged(int stripCh, int buttonStatus);
    void slotFaderDoubleClicked();
    void slotReverbReturnValueChanged(int val);

private:
    IZQMemAPI* mem() const;
    int editedMix() const;
    // Binds the per-mix controls to mix `mix` (0..3).
    void bindMix(int mix);

    MeterController* smallMeter_[2];
    MeterController* largeMeter_[2] = {nullptr, nullptr};
    ToggleButtonController* sendButton_;
    ToggleButtonController* effectButton_;
    PopupMenuBoxController2* reverbType_;
    IgnoreMouseWidget* timeShield_;
    DialController* timeDial_;
    TextSliderController* timeField_;
    IgnoreMouseWidget* returnShield_;
    DialController* returnDial_;
    TextSliderController* returnField_;
    IgnoreMouseWidget* panShield_;
    DialController* panDial_;
    TextSliderController* panField_;
    SimpleToggleButtonController* mute_;
    IgnoreMouseWidget* faderShield_;
    FaderController* fader_;
    TextSliderController* faderField_;
    LabelController* name_;
    NotificationController* sendNotification_;
};
