// The +48 V indicator of an analog input pair: lit while the pair's
// phantom power is on.
#pragma once

#include <QWidget>

class LabelController;
class SetupData;

typedef quint32 UINT32;

class P48VModule : public QWidget {
    Q_OBJECT
public:
    P48VModule(QWidget* parent, int group, SetupData* doc);

    void setOn(bool on);
    bool isOn() const { return on_; }

public slots:
    void slotParamChanged(UINT32 value);

private:
    LabelController* led_;
    bool on_ = false;
};
