// What an input strip and the DAW return strip share: mute, solo, pan dial
// and field, fader and level field, name label, bound to the edited mix,
// with the gestures of the strip.
#pragma once

#include "BaseStrip.h"

class DialController;
class FaderController;
class IgnoreMouseWidget;
class LabelController;
class SendModule;
class SimpleToggleButtonController;
class TextSliderController;

class DoDevazBase : public BaseStrip {
    Q_OBJECT
public:
    static constexpr int kFaderDefault = 103;  // 0 dB

    // An input strip at a display position.
    DoDevazBase(QWidget* parent, int position, SetupData* doc);
    // A strip of a given number and channel (the DAW return: 28, channel 0).
    DoDevazBase(QWidget* parent, int position, int strip, int channel, SetupData* doc);

    SimpleToggleButtonController* muteButton() const { return mute_; }
    SimpleToggleButtonController* soloButton() const { return solo_; }
    SendModule* sendModule() const { return send_; }
    DialController* panDial() const { return panDial_; }
    FaderController* fader() const { return fader_; }
    TextSliderController* levelField() const { return levelField_; }
    TextSliderController* panField() const { return panField_; }
    LabelController* nameLabel() const { return name_; }

public slots:
    void slotFaderValueChanged(int value);
    void slotPanValueChanged(int value);
    void slotMuteButtonClicked(bool on);
    void slotSoloButtonClicked(bool on);
    void slotFaderDoubleClicked();
    void slotKnobMouseControlChanged(int mode);
    void slotSliderMouseControlChanged(int mode);

protected:
    bool isDaw() const { return strip_ == 28 || strip_ == 29; }
    // Binds mute, solo, pan and level to mix `mix` (0..3) of the strip's
    // channel; a strip without number stays unbound.
    void bindControls(int mix);

    SimpleToggleButtonController* mute_;
    SimpleToggleButtonController* solo_;
    SendModule* send_ = nullptr;
    DialController* panDial_;
    FaderController* fader_;
    TextSliderController* levelField_;
    TextSliderController* panField_;
    LabelController* name_;
    IgnoreMouseWidget* panShield_;
    IgnoreMouseWidget* faderShield_;

private:
    void setupUi();
};
