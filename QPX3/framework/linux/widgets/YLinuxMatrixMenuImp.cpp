/*
 * Builds the entries afresh from the item list each time focus is taken, and hands focus back
 * before returning.
 */
#include "framework/linux/widgets/YLinuxMatrixMenuImp.h"

bool YLinuxMatrixMenuImp::TakeFocus(YEvent*, const YPoint& point, long, long, unsigned long)
{
    std::vector<YLinuxMenuEntry> entries;
    entries.reserve(static_cast<size_t>(GetNumItems()));
    for (long i = 0; i < GetNumItems(); ++i) {
        char name[256] = {};
        GetItemName(i, name, 255);
        entries.push_back(YLinuxMenuEntry{name, IsCheckItem(i), IsEnableItem(i)});
    }
    YPoint at;
    GetMenuPoint(point, at);
    const long pick = mPresenter ? mPresenter->PopUpMenu(entries, at, GetItemsPerColumn()) : -1;
    // The range is checked first, so IsEnableItem only sees valid indices.
    const bool picked = pick >= 0 && pick < GetNumItems() && IsEnableItem(pick);
    if (picked)
        SetCurrentIndex(pick);
    // The index is already set here, because an accepted loss reports it.
    if (YMatrixMenu* menu = GetMatrixMenu())
        menu->DoLooseFocus(picked);
    return false;
}
