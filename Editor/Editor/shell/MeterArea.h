// The meter bridge of the meter view: one meter per display position and a
// select bar that shows which part of the strips the mixer area shows.
#pragma once

#include "BaseArea.h"

#include <QImage>
#include <QList>
#include <QVariant>
#include <QVector>

class MeterController;
class ScrollBarController;

class MeterArea : public BaseArea {
    Q_OBJECT
public:
    static constexpr int kMeters = 24;

    MeterArea(QWidget* parent, SetupData* doc);

    // Each position's meter shows its strip's meter pair; positions without
    // a strip hide their meter.
    void assignMeterChId();
    void setScrollPosition(int pos);

    MeterController* meter(int position) const { return meters_.value(position); }
    ScrollBarController* selectBar() const { return selectBar_; }
    int scrollPosition() const { return scrollPos_; }
    const QImage& background() const { return background_; }

public slots:
    void slotDigitalLayoutChanged();
    void slotScrollChanged(int pos);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int scrollPos_ = 0;
    QImage background_;
    QList<QVariant> backgrounds_;
    QVector<MeterController*> meters_;
    ScrollBarController* selectBar_;
};
