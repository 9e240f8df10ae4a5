// The scene memory's settings record: the part of the application's state
// that the settings file keeps besides the scenes. Plain data.
#pragma once

#include <QList>
#include <QPoint>

class SettingData {
public:
    // Entry i of the strip window positions; (0, 0) for i above 0.
    QPoint getStripChPos(int i) const { return i >= 0 && i < stripChPos.size() ? stripChPos[i] : QPoint(0, 0); }
    // Only entry 0 exists; other indexes are ignored.
    void setStripChPos(int i, const QPoint& pos)
    {
        if (i >= 0 && i < stripChPos.size())
            stripChPos[i] = pos;
    }

    int viewMode = 3;       // the document's layout kind
    int outputChannel = 0;  // the edited mix
    int knobMode = 0;
    int sliderMode = 0;
    int digitalMode = 0;    // parameter 77
    int samplingFrequency = 0;
    // (-1, -1) = no position.
    QList<QPoint> stripChPos{QPoint(-1, -1)};
    QPoint reverbPos{-1, -1};
};
