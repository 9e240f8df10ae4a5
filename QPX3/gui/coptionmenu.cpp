/*
 * Keeps the entries of a pop-up menu and carries a choice from the press to the listener. Items
 * are reference counted and hold counted references to their icon and submenu; the menu owns a
 * reference to each item in its list and gives it back on removal or destruction. A press goes
 * from onMouseDown to takeFocus, which runs the native menu, stores the pick with setValue in the
 * menu it came from and then tells the listener. Drawing and getCurrent work from currentIndex, a
 * list position that counts separators.
 */
#include "gui/coptionmenu.h"

#include "gui/cbitmap.h"
#include "gui/cframe.h"
#include "gui/cocoa/cocoaglue.h"
#include "gui/ctextcopy.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace QPXGUI {

// CMenuItem

CMenuItem::CMenuItem(const char* t, long f, const char* key, long mods, CBitmap* i)
    : title(copyText(t)), keycode(copyText(key)), icon(i), flags(f), keyModifiers(mods)
{
    if (icon)
        icon->remember();
}

CMenuItem::CMenuItem(const char* t, COptionMenu* sub, CBitmap* i) : title(copyText(t)), submenu(sub), icon(i)
{
    if (submenu)
        submenu->remember();
    if (icon)
        icon->remember();
}

// The two texts are duplicated, while submenu and icon are shared with o and gain a reference
// each, matching the forget calls in the destructor.
CMenuItem::CMenuItem(const CMenuItem& o)
    : CBaseObject(), title(copyText(o.title)), keycode(copyText(o.keycode)), submenu(o.submenu), icon(o.icon),
      flags(o.flags), keyModifiers(o.keyModifiers)
{
    if (submenu)
        submenu->remember();
    if (icon)
        icon->remember();
}

CMenuItem::~CMenuItem()
{
    if (icon)
        icon->forget();
    if (submenu)
        submenu->forget();
    std::free(title);
    std::free(keycode);
}

void CMenuItem::setTitle(const char* t)
{
    // The old text is freed before the new copy is made, so t must not be this item's own
    // getTitle() pointer. setKey has the same rule for its key text.
    std::free(title);
    title = copyText(t);
}

void CMenuItem::setSubmenu(COptionMenu* m)
{
    // Remembering the new menu before forgetting the old one keeps it alive when both are the same
    // object and this item holds its last reference. setIcon uses the same order.
    if (m)
        m->remember();
    if (submenu)
        submenu->forget();
    submenu = m;
}

void CMenuItem::setKey(const char* k, long mods)
{
    std::free(keycode);
    keycode = copyText(k);
    keyModifiers = mods;
}

void CMenuItem::setEnabled(bool state)
{
    // The bit stores the opposite of the argument: flags 5 (kDisabled and kChecked) becomes 4
    // after setEnabled(true).
    if (state)
        flags &= ~kDisabled;
    else
        flags |= kDisabled;
}

void CMenuItem::setChecked(bool state)
{
    if (state)
        flags |= kChecked;
    else
        flags &= ~kChecked;
}

void CMenuItem::setIsTitle(bool state)
{
    if (state)
        flags |= kTitle;
    else
        flags &= ~kTitle;
}

void CMenuItem::setIsSeparator(bool state)
{
    if (state)
        flags |= kSeparator;
    else
        flags &= ~kSeparator;
}

void CMenuItem::setIcon(CBitmap* i)
{
    if (i)
        i->remember();
    if (icon)
        icon->forget();
    icon = i;
}

// COptionMenu

COptionMenu::COptionMenu(const CRect& size, CControlListener* l, long t, CBitmap* background,
                         CBitmap* pressed, long style)
    : CParamDisplay(size, background, style), menuItems(new CMenuItemList), bgWhenClick(pressed)
{
    listener = l;
    tag = t;
    if (bgWhenClick)
        bgWhenClick->remember();
}

COptionMenu::COptionMenu(const COptionMenu& o)
    : CParamDisplay(o), menuItems(new CMenuItemList), bgWhenClick(o.bgWhenClick),
      nbItemsPerColumn(o.nbItemsPerColumn)
{
    // The copy holds its own list of the same items.
    if (bgWhenClick)
        bgWhenClick->remember();
    // Both menus forget the item on removal, so the shared item needs one more reference. A check
    // mark set through one menu shows in the other too.
    for (CMenuItem* item : *o.menuItems) {
        item->remember();
        menuItems->push_back(item);
    }
}

COptionMenu::~COptionMenu()
{
    // The items must be forgotten while the list still exists; deleting the list frees only its
    // nodes.
    removeAllEntry();
    if (bgWhenClick)
        bgWhenClick->forget();
    delete menuItems;
}

bool COptionMenu::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "COptionMenu") == 0) || CParamDisplay::isTypeOf(name);
}

// Takes over the caller's reference: nothing is remembered here, yet removal forgets the item.
// With three entries, index 1 inserts before the second, while -1 or 3 appends.
CMenuItem* COptionMenu::addEntry(CMenuItem* item, long index)
{
    if (!item)
        return nullptr;
    if (index < 0 || index >= long(menuItems->size()))
        menuItems->push_back(item);
    else
        menuItems->insert(std::next(menuItems->begin(), index), item);
    return item;
}

// The new item remembers submenu, so the caller keeps its own reference and must still give it up.
CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title)
{
    return addEntry(new CMenuItem(title, submenu));
}

CMenuItem* COptionMenu::addEntry(const char* title, long index, long itemFlags)
{
    if (title && std::strcmp(title, "-") == 0)
        return addSeparator();
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addSeparator()
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator));
}

// A negative index answers the first entry, so callers for which -1 means no entry test index >= 0
// themselves. An index past the end or an empty list gives null.
CMenuItem* COptionMenu::getEntry(long index) const
{
    if (menuItems->empty() || index >= long(menuItems->size()))
        return nullptr;
    if (index < 0)
        return menuItems->front();
    return *std::next(menuItems->begin(), index);
}

CMenuItem* COptionMenu::getCurrent() const
{
    return getEntry(currentIndex);
}

long COptionMenu::getCurrentIndex(bool countSeparator) const
{
    if (countSeparator)
        return currentIndex;
    // Subtracts the separators up to the current position. With A, separator, B and currentIndex
    // 2, one separator is found and the answer is 1; at -1 the loop stops at once and -1 comes
    // back.
    long separators = 0;
    long i = 0;
    for (CMenuItem* item : *menuItems) {
        if (i > currentIndex)
            break;
        if (item->isSeparator())
            ++separators;
        ++i;
    }
    return currentIndex - separators;
}

bool COptionMenu::setCurrent(long index, bool countSeparator)
{
    // A raw list position must name an existing entry that is not a separator, otherwise the
    // selection stays as it was.
    if (countSeparator) {
        CMenuItem* item = index >= 0 ? getEntry(index) : nullptr;
        if (!item || item->isSeparator())
            return false;
        currentIndex = index;
    } else {
        // Turns a position that skips separators into a raw one by moving index on for each
        // separator met. In A, separator, B, index 1 meets the separator at i = 1, becomes 2 and
        // lands on B. A negative index ends the loop at once and leaves nothing current.
        long i = 0;
        for (CMenuItem* item : *menuItems) {
            if (i > index)
                break;
            if (item->isSeparator())
                ++index;
            ++i;
        }
        currentIndex = index;
    }
    CMenuItem* item = currentIndex >= 0 ? getEntry(currentIndex) : nullptr;
    // Choosing toggles in this style, so choosing the same entry twice restores its mark.
    if (item && (style & kMultipleCheckStyle))
        item->setChecked(!item->isChecked());
    setDirty(true);
    return true;
}

void COptionMenu::setValue(float val)
{
    // The fraction is dropped, so 2.7 selects position 2. Values outside the list leave everything
    // untouched. currentIndex must be stored before getCurrent is asked for the item to toggle.
    const long index = long(val);
    if (index < 0 || index >= getNbEntries())
        return;
    currentIndex = index;
    if (style & kMultipleCheckStyle) {
        if (CMenuItem* item = getCurrent())
            item->setChecked(!item->isChecked());
    }
    CParamDisplay::setValue(val);
    setDirty(true);
}

bool COptionMenu::removeEntry(long index)
{
    CMenuItem* item = index >= 0 ? getEntry(index) : nullptr;
    if (!item)
        return false;
    menuItems->remove(item);
    item->forget();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    for (CMenuItem* item : *menuItems)
        item->forget();
    menuItems->clear();
    return true;
}

bool COptionMenu::checkEntry(long index, bool state)
{
    CMenuItem* item = index >= 0 ? getEntry(index) : nullptr;
    if (!item)
        return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(long index)
{
    long i = 0;
    // The old marks go in the same pass that sets the new one; an index that matches no position,
    // such as -1, clears them all.
    for (CMenuItem* item : *menuItems)
        item->setChecked(i++ == index);
    return true;
}

bool COptionMenu::isCheckEntry(long index) const
{
    CMenuItem* item = index >= 0 ? getEntry(index) : nullptr;
    return item && item->isChecked();
}

void COptionMenu::setPrefixNumbers(long preCount)
{
    // The cast folds both bounds into one test: -1 becomes a huge unsigned number and is ignored
    // just like 5, leaving the old setting.
    if (static_cast<unsigned long>(preCount) <= 4)
        prefixNumbers = preCount;
}

COptionMenu* COptionMenu::getSubMenu(long index) const
{
    CMenuItem* item = index >= 0 ? getEntry(index) : nullptr;
    return item ? item->getSubmenu() : nullptr;
}

COptionMenu* COptionMenu::getLastItemMenu(long& idxInMenu) const
{
    // takeFocus stored the pick as lastMenu's value, so the index is read back from there; -1 goes
    // with a null menu.
    idxInMenu = lastMenu ? long(lastMenu->getValue()) : -1;
    return lastMenu;
}

void COptionMenu::removeItems()
{
    for (CMenuItem* item : *menuItems)
        if (item->getSubmenu())
            item->getSubmenu()->removeItems();
}

void COptionMenu::draw(CDrawContext* context)
{
    // With nothing chosen (-1) getEntry gives the first entry, so its title is shown. The pressed
    // bitmap is used only while the frame's focus view is this menu.
    CMenuItem* item = menuItems->empty() ? nullptr : getEntry(currentIndex);
    const bool open = pParentFrame && pParentFrame->getFocusView() == this;
    drawText(context, item ? item->getTitle() : nullptr, open ? bgWhenClick : nullptr);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const long& buttons)
{
    lastButton = buttons;
    if (!(buttons & (kMouseLeft | kMouseRight | kModControl)))
        return kMouseEventNotHandled;
    beginEdit();
    if (bgWhenClick)
        invalid();
    takeFocus();
    // The native menu has already returned its choice when takeFocus ends, so no later move or
    // release matters.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::takeFocus()
{
    if (!pParentFrame)
        return;
    // Cleared first, so that a menu dismissed without a choice leaves -1 and null behind and not
    // the previous pick.
    lastResult = -1;
    lastMenu = nullptr;
    remember();  // the menu may lose its last owner while the pop-up runs
    if (pParentFrame->getPlatformView()) {
        COptionMenu* chosen = nullptr;
        // The choice may come from a submenu, so the index counts within chosen, not within this
        // menu.
        const long index = showNSContextMenu(this, &chosen);
        if (index >= 0 && chosen) {
            lastResult = index;
            lastMenu = chosen;
            // The value is set before the listener hears of it. It is this menu's listener that is
            // told, but the control it receives is the menu holding the entry.
            chosen->setValue(float(index));
            if (listener)
                listener->valueChanged(lastMenu);
        }
    }
    // Tested again because the menu can have left its frame while the pop-up or the listener ran.
    if (pParentFrame)
        pParentFrame->setFocusView(nullptr);
    // Ends the edit begun in onMouseDown. The forget has to come last, since it may destroy this
    // menu.
    endEdit();
    forget();
}

} // namespace QPXGUI
