// The right-hand column of the mixer and meter views: the DAW return strip,
// the master unit, the output tabs and the headphone unit.
#pragma once

#include "BaseArea.h"

#include <QImage>

class DawUnit;
class HeadPhoneUnit;
class MasterUnit;
class OutputUnit;

class DawMasterArea : public BaseArea {
    Q_OBJECT
public:
    DawMasterArea(QWidget* parent, SetupData* doc);

    DawUnit* dawUnit() const { return dawUnit_; }
    MasterUnit* masterUnit() const { return masterUnit_; }
    OutputUnit* outputUnit() const { return outputUnit_; }
    HeadPhoneUnit* headPhoneUnit() const { return headPhoneUnit_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage meterBackground_;
    QImage mixerBackground_;
    DawUnit* dawUnit_;
    MasterUnit* masterUnit_;
    OutputUnit* outputUnit_;
    HeadPhoneUnit* headPhoneUnit_;
};
