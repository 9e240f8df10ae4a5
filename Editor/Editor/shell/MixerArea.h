// The strip area of the mixer page: twelve strip pairs over a channel-name
// bar that shows which inputs the current digital layout gives.
#pragma once

#include "BaseArea.h"

#include <QImage>
#include <QList>
#include <QVariant>

class ChUnit;

class MixerArea : public BaseArea {
    Q_OBJECT
public:
    static constexpr int kPairs = 12;

    MixerArea(QWidget* parent, SetupData* doc);

    ChUnit* pair(int i) const { return pairs_.value(i); }
    const QImage& nameBar() const { return nameBar_; }

public slots:
    void slotDigitalLayoutChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QVariant> nameBars_;
    QImage nameBar_;
    QList<ChUnit*> pairs_;
};
