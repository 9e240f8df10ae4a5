// The exclusive group of the output tabs, which also reports the pointer
// entering or leaving a held tab and dragging it, by the tab's index.
#pragma once

#include "ButtonGroup.h"

class OutputTabGroup : public ButtonGroup {
    Q_OBJECT
public:
    explicit OutputTabGroup(QWidget* parent);

    void addButton(ToggleButtonController* button) override;

signals:
    void mouseEntered(int index);
    void mouseLeaved(int index);
    void mouseDrag(int index);

private slots:
    void slotMouseEntered();
    void slotMouseLeaved();
    void slotMouseDrag();
};
