// The pop-up option menu: a list of entries (titles, separators, title rows,
// check marks, key equivalents, icons, submenus) shown as the current entry's
// title; a press opens the native menu.
#pragma once

#include "gui/cparamdisplay.h"

#include <list>

namespace QPXGUI {

class COptionMenu;

// [main thread] all methods.
class CMenuItem : public CBaseObject {
public:
    // Separate bits that combine, as in 6 for a checked title row. There is no bit for enabled, so
    // 0 is a plain enabled entry.
    enum Flags : long { kDisabled = 1, kTitle = 2, kChecked = 4, kSeparator = 8 };

    CMenuItem(const char* title, long flags = 0, const char* keycode = nullptr, long keyModifiers = 0,
              CBitmap* icon = nullptr);
    CMenuItem(const char* title, COptionMenu* submenu, CBitmap* icon = nullptr);
    CMenuItem(const CMenuItem& item);
    ~CMenuItem() override;

    virtual void setTitle(const char* title);
    virtual void setSubmenu(COptionMenu* submenu);
    virtual void setKey(const char* keyCode, long keyModifiers = 0);
    virtual void setEnabled(bool state = true);
    virtual void setChecked(bool state = true);
    virtual void setIsTitle(bool state = true);
    virtual void setIsSeparator(bool state = true);
    virtual void setIcon(CBitmap* icon);

    // Borrowed pointer, good until the next setTitle or the item's destruction.
    const char* getTitle() const { return title; }
    const char* getKeycode() const { return keycode; }
    long getKeyModifiers() const { return keyModifiers; }
    COptionMenu* getSubmenu() const { return submenu; }
    CBitmap* getIcon() const { return icon; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isChecked() const { return (flags & kChecked) != 0; }
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    long getFlags() const { return flags; }

private:
    char* title = nullptr;
    char* keycode = nullptr;
    // Counted reference, as is icon; null for an entry that opens no submenu.
    COptionMenu* submenu = nullptr;
    CBitmap* icon = nullptr;
    long flags = 0;
    long keyModifiers = 0;
};

// Raw pointers: the list counts no references itself, so code that adds or removes nodes has to do
// it.
typedef std::list<CMenuItem*> CMenuItemList;

// [main thread] all methods.
class COptionMenu : public CParamDisplay {
public:
    // These share the style word with the text control bits of CParamDisplay and overlap none of
    // them, so both kinds can be combined.
    enum : long { kMultipleCheckStyle = 1, kPopupStyle = 512, kCheckStyle = 1024 };

    COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, long style = 0);
    COptionMenu(const COptionMenu& menu);
    ~COptionMenu() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    // Nothing to do here: takeFocus runs the pop-up to its end and closes the edit before it
    // returns.
    void looseFocus() override {}
    void takeFocus() override;
    void setValue(float val) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new COptionMenu(*this); }

    virtual CMenuItem* addEntry(CMenuItem* item, long index = -1);
    virtual CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    virtual CMenuItem* addEntry(const char* title, long index = -1, long itemFlags = 0);
    virtual CMenuItem* addSeparator();
    virtual CMenuItem* getCurrent() const;
    // By default this leaves separators out, whereas setCurrent counts them. To hand a result back
    // to setCurrent, give both the same countSeparator.
    virtual long getCurrentIndex(bool countSeparator = false) const;
    virtual CMenuItem* getEntry(long index) const;
    // Separators and title rows count too, which makes this the exclusive upper bound for
    // setValue.
    virtual long getNbEntries() const { return long(menuItems->size()); }
    virtual bool setCurrent(long index, bool countSeparator = true);
    virtual bool removeEntry(long index);
    virtual bool removeAllEntry();
    virtual bool checkEntry(long index, bool state);
    virtual bool checkEntryAlone(long index);
    virtual bool isCheckEntry(long index) const;
    virtual void setNbItemsPerColumn(long val) { nbItemsPerColumn = val; }
    virtual long getNbItemsPerColumn() const { return nbItemsPerColumn; }
    virtual void setPrefixNumbers(long preCount);

    COptionMenu* getSubMenu(long index) const;
    COptionMenu* getLastItemMenu(long& idxInMenu) const;
    COptionMenu* getItemMenu(long, long&, long&) const { return nullptr; }
    void removeItems();
    bool appendItems() { return false; }

    long getPrefixNumbers() const { return prefixNumbers; }
    long getLastResult() const { return lastResult; }
    // The live list, not a copy, so changes made through it take effect in this menu at once.
    CMenuItemList* getItems() const { return menuItems; }

private:
    // Owned by this menu, created in both constructors and not null until the destructor.
    CMenuItemList* menuItems;
    // Raw list position; -1 until an entry is chosen.
    long currentIndex = -1;
    // Counted reference; when null, the menu draws its normal background while open.
    CBitmap* bgWhenClick;
    long lastButton = 8;
    long nbItemsPerColumn = -1;
    // Position within lastMenu, which may differ from this menu; -1 before a pick and after a
    // dismissed pop-up.
    long lastResult = -1;
    long prefixNumbers = 0;
    // The menu that held the last pick, possibly a submenu. No reference is counted for it.
    COptionMenu* lastMenu = nullptr;
};

} // namespace QPXGUI
