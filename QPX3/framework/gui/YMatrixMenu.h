// The pop-up menu of an itemized parameter. The control's value selects one
// of a list of named items; a click pops up the platform's menu and the
// picked item is broadcast. The item list, the current index, the marks and
// the pop-up position live in a back-end that the editor wrapper supplies;
// its base class below implements everything but the pop-up itself.
#pragma once

#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"

#include <vector>

class YMatrixMenu;

// [main thread] all methods. A back-end's TakeFocus may run a nested event
// loop while its menu is open.
class YMatrixMenuImp {
public:
    struct QRP_MatrixMenu_ItemInfo {
        char name[256];  // up to 255 characters and a terminator
        bool check;
        bool enable;
    };

    YMatrixMenuImp() = default;
    YMatrixMenuImp(const YMatrixMenuImp&) = delete;
    YMatrixMenuImp& operator=(const YMatrixMenuImp&) = delete;
    virtual ~YMatrixMenuImp() = default;

    virtual void SetMatrixMenu(YMatrixMenu* menu) { mMatrixMenu = menu; }
    virtual bool AddItem(const char* name);
    // Inserts before index when it is in the list, else appends.
    virtual bool AddItem(long index, const char* name);
    // The current index is left as it is, even past the end.
    virtual bool RemoveItem(long index);
    virtual bool RemoveAllItems();
    virtual void ReserveItemBuffer(long count);
    virtual long GetNumItems() { return static_cast<long>(mItems.size()); }
    // An index outside the list stores -1.
    virtual void SetCurrentIndex(long index);
    virtual long GetCurrentIndex() { return mCurrentIndex; }
    virtual void SetItemsPerColumn(long count) { mItemsPerColumn = count; }
    virtual long GetItemsPerColumn() { return mItemsPerColumn; }
    virtual void SetLocation(long location) { mLocation = location; }
    virtual long GetLocation() { return mLocation; }
    virtual bool SetCurrentItemName(const char* name);
    virtual bool GetCurrentItemName(char* text, long length);
    virtual bool SetItemName(long index, const char* name);
    // Copies at most length characters and a terminator at text[length];
    // an index outside the list leaves text untouched.
    virtual bool GetItemName(long index, char* text, long length);
    virtual void CheckItem(long index, bool check);
    virtual void CheckAllItems(bool check);
    virtual void CheckItemAlone(long index);
    virtual bool IsCheckItem(long index);
    virtual void EnableItem(long index, bool enable);
    virtual void EnableAllItems(bool enable);
    virtual bool IsEnableItem(long index);
    // Shows the menu (point in the control's superview coordinates). A pick
    // of item i sets i as the current index; once the menu has closed the
    // owner's DoLooseFocus follows. Answers false: the control keeps no
    // keyboard focus.
    virtual bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers,
                           unsigned long time) = 0;
    // Closes whatever the back-end still has open.
    virtual bool LooseFocus(bool accept) = 0;
    // Where the menu pops up, in editor coordinates (by the location).
    virtual YPoint& GetMenuPoint(const YPoint& point, YPoint& menuPoint);

protected:
    YMatrixMenu* GetMatrixMenu() const { return mMatrixMenu; }
    bool ValidIndex(long index) const { return index >= 0 && index < static_cast<long>(mItems.size()); }

private:
    YMatrixMenu* mMatrixMenu = nullptr;  // not owned
    long mCurrentIndex = -1;
    long mItemsPerColumn = 0;
    long mLocation = 4;
    std::vector<QRP_MatrixMenu_ItemInfo> mItems;
};

// [main thread] all methods.
class YMatrixMenu : public YControl {
public:
    static YMatrixMenu* Create(YGuiEditor* editor, const YRect& rect, long tag, long itemsPerColumn, long location);

    YMatrixMenu(YGuiEditor* editor, const YRect& rect, long tag);
    ~YMatrixMenu() override;

    bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool LooseFocus(bool accept) override;
    void UpdateParameterInfo(long index) override;
    void SetValue(float value) override;
    float IncrementNormalizedValue(float value, long steps, float speed) override;

    virtual bool AddItem(const char* name) { return mImp->AddItem(name); }
    virtual bool AddItem(long index, const char* name) { return mImp->AddItem(index, name); }
    virtual bool RemoveItem(long index) { return mImp->RemoveItem(index); }
    virtual bool RemoveAllItems() { return mImp->RemoveAllItems(); }
    virtual long GetNumItems() { return mImp->GetNumItems(); }
    // A new index asks for a redraw.
    virtual void SetCurrentIndex(long index);
    virtual long GetCurrentIndex() { return mImp->GetCurrentIndex(); }
    virtual void SetItemsPerColumn(long count) { mImp->SetItemsPerColumn(count); }
    virtual long GetItemsPerColumn() { return mImp->GetItemsPerColumn(); }
    virtual void SetLocation(long location) { mImp->SetLocation(location); }
    virtual long GetLocation() { return mImp->GetLocation(); }
    virtual bool SetCurrentItemName(const char* name) { return mImp->SetCurrentItemName(name); }
    virtual bool GetCurrentItemName(char* text, long length) { return mImp->GetCurrentItemName(text, length); }
    virtual bool SetItemName(long index, const char* name) { return mImp->SetItemName(index, name); }
    virtual bool GetItemName(long index, char* text, long length) { return mImp->GetItemName(index, text, length); }
    virtual void CheckItem(long index, bool check) { mImp->CheckItem(index, check); }
    virtual void CheckAllItems(bool check) { mImp->CheckAllItems(check); }
    virtual void CheckItemAlone(long index) { mImp->CheckItemAlone(index); }
    virtual bool IsCheckItem(long index) { return mImp->IsCheckItem(index); }
    virtual void EnableItem(long index, bool enable) { mImp->EnableItem(index, enable); }
    virtual void EnableAllItems(bool enable) { mImp->EnableAllItems(enable); }
    virtual bool IsEnableItem(long index) { return mImp->IsEnableItem(index); }

    YMatrixMenuImp* GetMatrixMenuImp() const { return mImp; }

protected:
    bool HasStorageParameter() const;

private:
    YMatrixMenuImp* mImp;  // owned, never null
};

// The current item's text over a background.
// [main thread] all methods.
class YDrawMatrixMenu : public YMatrixMenu, public YDrawBack, public YDrawText {
public:
    static YDrawMatrixMenu* Create(YGuiEditor* editor, const YRect& rect, long tag, const YColor& textColor,
                                   const YColor& backColor, long flags, long font, long style, long itemsPerColumn,
                                   long location);

    using YMatrixMenu::YMatrixMenu;

    // The parameter's display text when the control has one, else the
    // current item's name.
    virtual void GetDrawItemName(char* text, long length);
    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

// One frame of a strip per item, over a background.
// [main thread] all methods.
class YAnimMatrixMenu : public YMatrixMenu, public YDrawBack, public YDrawAnim {
public:
    static YAnimMatrixMenu* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                   long frameHeight, const YPoint& offset, long itemsPerColumn, long location);

    using YMatrixMenu::YMatrixMenu;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};
