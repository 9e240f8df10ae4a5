// The two buttons of the DAW/master area that route the edited mix to
// headphone output 1 or 2; each is lit while its output plays the edited
// mix.
#pragma once

#include <QWidget>

class NotificationController;
class SetupData;
class ToggleButtonController;

// [main thread] all methods.
class HeadPhoneUnit : public QWidget {
    Q_OBJECT
public:
    HeadPhoneUnit(QWidget* parent, SetupData* doc);

    ToggleButtonController* headPhone1Button() const { return headPhone1_; }
    ToggleButtonController* headPhone2Button() const { return headPhone2_; }
    int editedMix() const { return mix_; }

public slots:
    void slotHeadPhone1Changed(bool isOn);
    void slotHeadPhone2Changed(bool isOn);
    void slotOutputChannelChanged(int index);
    void slotViewTypeChanged(int viewType);
    void updateHeadPhone1Button();
    void updateHeadPhone2Button();

private:
    ToggleButtonController* headPhone1_;
    ToggleButtonController* headPhone2_;
    SetupData* doc_;
    int mix_ = 0;
};
