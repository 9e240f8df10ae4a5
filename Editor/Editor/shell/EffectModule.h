// The channel-strip effect slot of an input strip: on/off, edit and the
// effect type, following the channel effect manager.
#pragma once

#include "BaseStrip.h"

#include <QPoint>
#include <QRect>
#include <QString>

class PopupMenuBoxController2;
class ToggleButtonController;

typedef quint32 UINT32;

class EffectModule : public BaseStrip {
    Q_OBJECT
public:
    // `origin`: where the buttons and the selector start inside the module.
    EffectModule(QWidget* parent, const QRect& rect, int position, SetupData* doc, const QString& background,
                 const QPoint& origin);

    // Shows whether an effect is assigned, its type and whether it is edited.
    void updateModule();
    void changeChannelInfo() override;
    // A patch of the strip's channel changed to `value`.
    void chFxInsPrePostPatchChanged(UINT32 value) const;

    ToggleButtonController* onOffButton() const { return onOff_; }
    ToggleButtonController* editButton() const { return edit_; }
    PopupMenuBoxController2* typeSelector() const { return type_; }

public slots:
    void slotChFxInsPrePatchChanged(UINT32 value);
    void slotChFxInsPostPatchChanged(UINT32 value);

protected slots:
    void slotOnOffBtnClicked(bool on);
    void slotEditBtnClicked(bool on);
    void slotEffectOnOffValueChanged(int strip, bool on);
    void slotEffectEditValueChanged(int strip, int status);
    void slotEffectTypeSelected(int index);
    void slotUpdateChFxType(int strip, int value);

private:
    ToggleButtonController* onOff_;
    ToggleButtonController* edit_;
    PopupMenuBoxController2* type_;
};
