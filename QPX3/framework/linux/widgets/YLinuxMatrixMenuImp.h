// The pop-up of a matrix menu on Linux. The back-end builds the entries from
// its item list and asks a presenter (a Qt menu in a host, a queue of
// answers in a test) which one the user picked. A pick becomes the current
// index and is reported as an accepted loss of focus; a menu closed without
// a pick (or on a disabled entry) ends the focus without a report.
#pragma once

#include "framework/gui/YMatrixMenu.h"

#include <string>
#include <vector>

struct YLinuxMenuEntry {
    std::string name;
    bool checked;
    bool enabled;
};

// [main thread] all methods; the presenter may run a nested event loop.
class YLinuxMenuPresenter {
public:
    virtual ~YLinuxMenuPresenter() = default;
    // Shows the entries in order at point (editor coordinates) and returns
    // once the menu has closed: the picked entry, or -1 for none.
    // itemsPerColumn is a layout hint, 0 for none.
    virtual long PopUpMenu(const std::vector<YLinuxMenuEntry>& entries, const YPoint& point,
                           long itemsPerColumn) = 0;
};

// [main thread] all methods; the presenter may run a nested event loop.
class YLinuxMatrixMenuImp : public YMatrixMenuImp {
public:
    explicit YLinuxMatrixMenuImp(YLinuxMenuPresenter* presenter) : mPresenter(presenter) {}

    // Pops the menu up and ends the control's focus; false.
    bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    // The menu never outlives TakeFocus: nothing to close; false.
    bool LooseFocus(bool) override { return false; }

private:
    YLinuxMenuPresenter* mPresenter;  // not owned; null: every pop-up is dismissed
};
