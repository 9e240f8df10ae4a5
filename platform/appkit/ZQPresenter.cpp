/*
 * Routes menus, text fields, tooltips and file panels through one process-wide presenter pointer,
 * falling back to a default object that dismisses menus and cancels panels. The scripted presenter
 * logs each request before it takes an answer from the front of the matching queue, so dismissed
 * requests are logged too. With its queue empty, a menu is dismissed, a panel cancelled and a text
 * field left as it was.
 */
#include "ZQPresenter.h"

namespace {

ZQPresenter defaultPresenter;
ZQPresenter* current = nullptr;

}  // namespace

NSMenuChoice ZQPresenter::popUpMenu(const NSMenu&, NSView*, const NSRect&, int)
{
    return NSMenuChoice();
}

void ZQPresenter::runFilePanel(NSFilePanel& panel, const std::function<void(int)>& done)
{
    panel.chosen.clear();
    done(0);
}

void ZQSetPresenter(ZQPresenter* presenter)
{
    current = presenter;
}

ZQPresenter* ZQGetPresenter()
{
    return current ? current : &defaultPresenter;
}

bool ZQHasPresenter()
{
    return current != nullptr;
}

NSMenuChoice ZQScriptedPresenter::popUpMenu(const NSMenu& menu, NSView*, const NSRect& where, int selectedIndex)
{
    std::vector<std::string> titles;
    for (const NSMenuItem& item : menu.items)
        titles.push_back(item.separator ? std::string("-") : item.title);
    shownMenus.push_back(titles);
    shownSelected.push_back(selectedIndex);
    shownMenuRects.push_back(where);
    NSMenuChoice choice;
    if (menuPicks.empty())
        return choice;
    // Copied because pop_front destroys the front element; the pick is used up even if its path
    // proves invalid.
    const std::vector<int> path = menuPicks.front();
    menuPicks.pop_front();
    const NSMenu* level = &menu;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] < 0 || size_t(path[i]) >= level->items.size())
            return NSMenuChoice();
        const NSMenuItem& item = level->items[size_t(path[i])];
        // Each index but the last must lead into a submenu: {2, 0} enters the submenu of item 2,
        // then picks item 0 there.
        if (i + 1 < path.size()) {
            if (!item.submenu)
                return NSMenuChoice();
            level = item.submenu.get();
            continue;
        }
        // A user cannot pick what the menu does not let through.
        if (item.separator || !item.enabled || item.submenu || item.tag < 0)
            return NSMenuChoice();
        choice.menu = level;
        // The item's tag, not its position in the path.
        choice.index = int(item.tag);
    }
    return choice;
}

void ZQScriptedPresenter::textFieldOpened(NSTextField* field)
{
    openField = field;
    fieldTexts.push_back(field->text);
    if (typing.empty())
        return;
    // Dequeued before the command runs, so a field the delegate opens in response gets the next
    // entry.
    const TypedText typed = typing.front();
    typing.pop_front();
    field->text = typed.text;
    field->doCommand(typed.endKey);
}

void ZQScriptedPresenter::textFieldClosed(NSTextField* field)
{
    // Closing an earlier field must not clear one opened since.
    if (openField == field)
        openField = nullptr;
}

void ZQScriptedPresenter::tooltipChanged(NSView*, const NSTooltipWindow* tip)
{
    if (tip)
        tooltipStates.push_back(*tip);
    else
        tooltipStates.push_back(NSTooltipWindow());
}

void ZQScriptedPresenter::runFilePanel(NSFilePanel& panel, const std::function<void(int)>& done)
{
    // Copied before chosen is cleared, so the log keeps the panel as passed in.
    panels.push_back(panel);
    panel.chosen.clear();
    if (fileAnswers.empty()) {
        done(0);
        return;
    }
    panel.chosen = fileAnswers.front();
    fileAnswers.pop_front();
    done(panel.chosen.empty() ? 0 : 1);
}
