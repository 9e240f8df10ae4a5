// The DAW return strip (strip 28, channel 0) of the DAW/master area, with
// two small meters on the mixer view and two large ones on the meter view.
#pragma once

#include "DoDevazBase.h"

class MeterController;

class DawUnit : public DoDevazBase {
    Q_OBJECT
public:
    DawUnit(QWidget* parent, SetupData* doc);

    MeterController* smallMeter(int i) const { return small_[i & 1]; }
    MeterController* largeMeter(int i) const { return large_[i & 1]; }

public slots:
    void slotOutputChannelChanged(int mix);
    // 0 mixer view, 1 meter view; other views leave the strip as it is.
    void slotViewTypeChanged(int view);

private:
    MeterController* small_[2];
    MeterController* large_[2];
};
