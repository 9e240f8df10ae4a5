// Native menus, text fields, tooltip windows and file panels as headless
// objects. What a user would see and answer goes through one presenter: the
// stand-in hosts present these objects for real (Qt), tests queue the answers
// and check what was asked. Without a presenter menus and panels are
// dismissed at once and text fields take only what code types into them.
//
// User-interface thread only.
#pragma once

#include "NSView.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct NSMenu;

struct NSMenuItem {
    std::string title;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    int indentation = 0;
    long tag = -1;
    std::string keyEquivalent;
    uint32_t keyModifiers = 0;  // NSEvent modifier masks
    int iconWidth = 0;          // an icon of this size, when non-zero
    int iconHeight = 0;
    std::shared_ptr<NSMenu> submenu;
};

struct NSMenu {
    std::vector<NSMenuItem> items;
    // The owner's record (the toolkit keeps its option menu here).
    void* owner = nullptr;
};

// A choice: the menu (level) and the index of the item in it; none when
// dismissed.
struct NSMenuChoice {
    const NSMenu* menu = nullptr;
    int index = -1;
};

class NSTextField;

// Commands a text field passes to its delegate; true when handled.
class NSTextFieldDelegate {
public:
    virtual ~NSTextFieldDelegate() {}
    enum Command { insertNewline, insertTab, insertBacktab, cancelOperation };
    virtual bool doCommand(NSTextField* field, Command command) = 0;
};

class NSTextField {
public:
    NSRect frame;  // in the window's coordinates
    std::string text;
    std::string fontName;
    double fontSize = 12;
    uint32_t textColor = 0xFFFFFFFF;        // 0xAARRGGBB
    uint32_t backgroundColor = 0xFF000000;  // 0xAARRGGBB
    int alignment = 0;                      // 0 left, 1 centre, 2 right
    NSView* hostView = nullptr;             // the view it sits on
    NSTextFieldDelegate* delegate = nullptr;

    // A key from the user (or a test): the command keys go to the delegate.
    bool doCommand(NSTextFieldDelegate::Command command)
    {
        return delegate && delegate->doCommand(this, command);
    }
};

struct NSTooltipWindow {
    std::string text;
    NSRect frame;  // window coordinates, below the view
    double alpha = 0;
    bool visible = false;
};

struct NSFilePanel {
    enum Kind { Open, Save };
    Kind kind = Open;
    std::string title;
    std::string directory;
    std::string nameFieldValue;
    std::vector<std::string> allowedTypes;  // file extensions, in order
    bool allowsMultipleSelection = false;
    bool canChooseDirectories = false;
    bool canChooseFiles = true;
    bool sheet = false;                // on the host's window rather than modal
    std::vector<std::string> chosen;  // paths, in the panel's order
};

class ZQPresenter {
public:
    virtual ~ZQPresenter() {}
    // Runs the menu modally at `where` (window coordinates) over the view.
    virtual NSMenuChoice popUpMenu(const NSMenu& menu, NSView* view, const NSRect& where, int selectedIndex);
    virtual void textFieldOpened(NSTextField*) {}
    virtual void textFieldClosed(NSTextField*) {}
    // Shown, moved, faded or hidden; null when gone.
    virtual void tooltipChanged(NSView* /*view*/, const NSTooltipWindow*) {}
    // Fills panel.chosen and answers 1 (OK) or 0 (cancel) through done,
    // at once or later (a sheet).
    virtual void runFilePanel(NSFilePanel& panel, const std::function<void(int)>& done);
};

// The process's presenter (a default one that dismisses everything when none
// is set). Not owned.
void ZQSetPresenter(ZQPresenter* presenter);
ZQPresenter* ZQGetPresenter();
// Whether one was set.
bool ZQHasPresenter();

// Scripted answers for tests: menu picks by a path of item indices (one per
// level), typed texts with the key that ends them, chosen paths.
class ZQScriptedPresenter : public ZQPresenter {
public:
    struct TypedText {
        std::string text;
        NSTextFieldDelegate::Command endKey;
    };

    NSMenuChoice popUpMenu(const NSMenu& menu, NSView* view, const NSRect& where, int selectedIndex) override;
    void textFieldOpened(NSTextField* field) override;
    void textFieldClosed(NSTextField* field) override;
    void tooltipChanged(NSView* view, const NSTooltipWindow* tip) override;
    void runFilePanel(NSFilePanel& panel, const std::function<void(int)>& done) override;

    // An empty path dismisses the menu.
    std::deque<std::vector<int>> menuPicks;
    std::deque<TypedText> typing;
    std::deque<std::vector<std::string>> fileAnswers;  // empty: cancel

    // What was asked: the titles of each shown menu (top level), the
    // selected index, the open field, the last tooltip state, the panels.
    std::vector<std::vector<std::string>> shownMenus;
    std::vector<int> shownSelected;
    std::vector<NSRect> shownMenuRects;
    NSTextField* openField = nullptr;
    std::vector<std::string> fieldTexts;
    std::vector<NSTooltipWindow> tooltipStates;
    std::vector<NSFilePanel> panels;
};
