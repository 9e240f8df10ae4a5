// An input strip of the mixer page: the shared strip controls plus its
// icon, HPF and phase switches (analog inputs), the insert point of its
// channel-strip effect, its meter, the effect slot and the +48 V indicator.
// It follows the edited mix, the digital layout and the channel assignment.
#pragma once

#include "DoDevazBase.h"

#include <QImage>

class EffectModule;
class MeterController;
class NotificationController;
class P48VModule;
class PopupMenuBoxController2;

typedef quint32 UINT32;

class DoDevaz : public DoDevazBase {
    Q_OBJECT
public:
    // Input icons by kind; S/PDIF strips show the ADAT icon.
    static const char ICON_ANALOG_IMAGE[];
    static const char ICON_LINE_IMAGE[];
    static const char ICON_ADAT_IMAGE[];
    static const char ICON_SPDIF_IMAGE[];

    DoDevaz(QWidget* parent, int position, SetupData* doc);

    // The odd strip of a pair follows the link: its effect slot hides and it
    // takes the even strip's insert point and effect type.
    void setLink(bool on);

    LabelController* iconLabel() const { return icon_; }
    SimpleToggleButtonController* hpfButton() const { return hpf_; }
    SimpleToggleButtonController* phaseButton() const { return phase_; }
    PopupMenuBoxController2* insertPointMenu() const { return insertPoint_; }
    MeterController* meter() const { return meter_; }
    EffectModule* effectModule() const { return effect_; }
    P48VModule* p48vModule() const { return p48v_; }

public slots:
    void slotOutputChannelChanged(int mix);
    void slotUpdateReverbSend();
    void slotReassignPrmCh();
    void slotDigitalLayoutChanged();
    void slotChFxInsPrePatchChanged(UINT32 value);
    void slotChFxInsPostPatchChanged(UINT32 value);
    void slotEffectInsertPointChanged(int index);
    void slotUpdateEffectInsertPoint(int strip, int value);

private:
    static const QImage& iconImage(int type);
    // The notifications of the channel's pre and post insert patches.
    void watchPatches();
    void patchChanged(UINT32 value);

    NotificationController* prePatch_ = nullptr;
    NotificationController* postPatch_ = nullptr;
    LabelController* icon_;
    SimpleToggleButtonController* hpf_ = nullptr;
    SimpleToggleButtonController* phase_ = nullptr;
    PopupMenuBoxController2* insertPoint_;
    MeterController* meter_;
    EffectModule* effect_;
    P48VModule* p48v_ = nullptr;
};
