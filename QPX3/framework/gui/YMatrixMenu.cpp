/*
 * Keeps the item list of a pop-up menu and ties the selected item to a control value. A
 * YMatrixMenu owns one YMatrixMenuImp, which holds the names, check marks, enable flags and
 * current index, and whose platform version comes from the editor wrapper. Items are refilled from
 * the parameter storage, SetValue turns a value into the selected and checked item, and an
 * accepted pop-up broadcasts the chosen index. Items have to be in the list before one can be
 * selected, because an index outside it becomes -1. Two subclasses show the selection as text or
 * as a frame of a strip.
 */
#include "framework/gui/YMatrixMenu.h"

#include "framework/gui/YGuiEditor.h"
#include "framework/model/QRP_Text.h"
#include "framework/model/YConvProc.h"

#include <cmath>
#include <cstring>

namespace {

void CopyName(char (&dst)[256], const char* name)
{
    // Clearing all 256 bytes and limiting the copy to 255 keeps a terminating zero at the end of a
    // name that fills the buffer.
    std::memset(dst, 0, sizeof dst);
    QRP_CopyText(dst, 255, name);
}

// Stands in when a wrapper has no menu back-end: keeps the items, pops up
// nothing.
class YSilentMatrixMenuImp : public YMatrixMenuImp {
public:
    bool TakeFocus(YEvent*, const YPoint&, long, long, unsigned long) override { return false; }
    bool LooseFocus(bool) override { return false; }
};

} // namespace

// ---- YMatrixMenuImp -----------------------------------------------------------

bool YMatrixMenuImp::AddItem(const char* name) { return AddItem(GetNumItems(), name); }

bool YMatrixMenuImp::AddItem(long index, const char* name)
{
    QRP_MatrixMenu_ItemInfo item;
    CopyName(item.name, name);
    item.check = false;
    item.enable = true;
    // An index outside the list appends and is no error: with three items, 1 inserts as the
    // second, while 3 or -1 adds at the end. The overload without an index relies on this by
    // passing the item count.
    if (ValidIndex(index))
        mItems.insert(mItems.begin() + index, item);
    else
        mItems.push_back(item);
    return true;
}

bool YMatrixMenuImp::RemoveItem(long index)
{
    if (!ValidIndex(index))
        return false;
    mItems.erase(mItems.begin() + index);
    return true;
}

bool YMatrixMenuImp::RemoveAllItems()
{
    mItems.clear();
    return true;
}

void YMatrixMenuImp::ReserveItemBuffer(long count)
{
    // A negative count cast to size_t would ask for a huge buffer, so it is ignored. Reserving
    // changes capacity only, not the number of items.
    if (count > 0)
        mItems.reserve(static_cast<size_t>(count));
}

// -1 stands for no selection, and any index outside the list is stored as that.
void YMatrixMenuImp::SetCurrentIndex(long index) { mCurrentIndex = ValidIndex(index) ? index : -1; }

bool YMatrixMenuImp::SetCurrentItemName(const char* name) { return SetItemName(GetCurrentIndex(), name); }

bool YMatrixMenuImp::GetCurrentItemName(char* text, long length)
{
    return GetItemName(GetCurrentIndex(), text, length);
}

bool YMatrixMenuImp::SetItemName(long index, const char* name)
{
    if (!ValidIndex(index))
        return false;
    CopyName(mItems[static_cast<size_t>(index)].name, name);
    return true;
}

bool YMatrixMenuImp::GetItemName(long index, char* text, long length)
{
    if (!ValidIndex(index) || !text || length < 0)
        return false;
    // Written even when length is 0, so the buffer needs at least one byte. On failure the text is
    // left untouched, and callers clear their buffer first.
    text[0] = 0;
    QRP_CopyText(text, length, mItems[static_cast<size_t>(index)].name);
    return true;
}

void YMatrixMenuImp::CheckItem(long index, bool check)
{
    if (ValidIndex(index))
        mItems[static_cast<size_t>(index)].check = check;
}

void YMatrixMenuImp::CheckAllItems(bool check)
{
    for (QRP_MatrixMenu_ItemInfo& item : mItems)
        item.check = check;
}

// An index outside the list, such as -1, matches no item and so clears every check mark.
void YMatrixMenuImp::CheckItemAlone(long index)
{
    for (long i = 0; i < GetNumItems(); ++i)
        CheckItem(i, i == index);
}

bool YMatrixMenuImp::IsCheckItem(long index) { return ValidIndex(index) && mItems[static_cast<size_t>(index)].check; }

void YMatrixMenuImp::EnableItem(long index, bool enable)
{
    if (ValidIndex(index))
        mItems[static_cast<size_t>(index)].enable = enable;
}

void YMatrixMenuImp::EnableAllItems(bool enable)
{
    for (QRP_MatrixMenu_ItemInfo& item : mItems)
        item.enable = enable;
}

bool YMatrixMenuImp::IsEnableItem(long index)
{
    return ValidIndex(index) && mItems[static_cast<size_t>(index)].enable;
}

YPoint& YMatrixMenuImp::GetMenuPoint(const YPoint& point, YPoint& menuPoint)
{
    YPoint offset = {0, 0};
    YRect r = {0, 0, 0, 0};
    // Without a menu the rectangle and offset stay zero, so locations 1 to 6 give the origin.
    if (mMatrixMenu) {
        mMatrixMenu->GetEditorOffset(offset);
        mMatrixMenu->GetMouseEnableRect_SuperViewOrigin(r);
    }
    YPoint p;
    // Picks a corner or the middle of the top or bottom edge of the mouse rectangle; other
    // locations use the given point. For a rectangle from 10, 20 to 50, 40, an offset of 100, 100
    // and location 6, p is 30, 40 and the result is 130, 140.
    switch (mLocation) {
    case 1: p = YPoint{r.left, r.top}; break;
    case 2: p = YPoint{r.left, r.bottom}; break;
    case 3: p = YPoint{r.right, r.top}; break;
    case 4: p = YPoint{r.right, r.bottom}; break;
    case 5: p = YPoint{(r.left + r.right) / 2, r.top}; break;
    case 6: p = YPoint{(r.left + r.right) / 2, r.bottom}; break;
    default: p = point; break;
    }
    menuPoint = YPoint{p.h + offset.h, p.v + offset.v};
    return menuPoint;
}

// ---- YMatrixMenu --------------------------------------------------------------

YMatrixMenu* YMatrixMenu::Create(YGuiEditor* editor, const YRect& rect, long tag, long itemsPerColumn,
                                 long location)
{
    auto* menu = new YMatrixMenu(editor, rect, tag);
    menu->SetItemsPerColumn(itemsPerColumn);
    menu->SetLocation(location);
    return menu;
}

YMatrixMenu::YMatrixMenu(YGuiEditor* editor, const YRect& rect, long tag)
    : YControl(editor, rect, tag), mImp(nullptr)
{
    YEditorWrapper* wrapper = editor ? editor->GetEditorWrapper() : nullptr;
    if (wrapper)
        mImp = wrapper->QRP_CreateMatrixMenuImp();
    if (!mImp)
        mImp = new YSilentMatrixMenuImp;
    mImp->SetMatrixMenu(this);
}

YMatrixMenu::~YMatrixMenu()
{
    delete mImp;
    mImp = nullptr;
}

// False for a negative tag, a tag past the last parameter or a missing storage; the menu then
// relies on items and steps of its own.
bool YMatrixMenu::HasStorageParameter() const
{
    const YParameterStorageBase* storage = GetParameterStorage();
    return storage && GetTag() >= 0 && GetTag() < storage->GetNumParameters();
}

void YMatrixMenu::SetCurrentIndex(long index)
{
    if (GetCurrentIndex() == index)
        return;
    mImp->SetCurrentIndex(index);
    WantUpdate(true);
}

void YMatrixMenu::SetValue(float value)
{
    YControl::SetValue(value);
    const long index = FloatToItemized(value, GetResolution());
    SetCurrentIndex(index);
    // Runs even if SetCurrentIndex returned early on an unchanged index. Rebuilt items start
    // unchecked, so the mark has to be set again although the selection is the same.
    CheckItemAlone(index);
}

void YMatrixMenu::UpdateParameterInfo(long index)
{
    const YParameterStorageBase* storage = GetParameterStorage();
    // An index of -1 means every parameter. The storage's names replace the whole list, including
    // items added by hand; the base class is told in any case, after the list is complete.
    if (storage && (index == -1 || index == GetTag()) && HasStorageParameter()) {
        const long tag = GetTag();
        const long n = storage->GetNumItems(tag);
        mImp->RemoveAllItems();
        mImp->ReserveItemBuffer(n);
        for (long i = 0; i < n; ++i) {
            char name[256] = {};
            storage->GetItemName(tag, i, name, 255);
            AddItem(name);
        }
    }
    YControl::UpdateParameterInfo(index);
}

bool YMatrixMenu::TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    return mImp->TakeFocus(event, point, buttons, modifiers, time);
}

bool YMatrixMenu::LooseFocus(bool accept)
{
    // The back-end goes first because it may still settle the selection; the index is read and
    // broadcast after that.
    const bool result = mImp->LooseFocus(accept);
    if (accept) {
        BroadcastItem(mImp->GetCurrentIndex());
        WantUpdate(true);
    }
    return result;
}

float YMatrixMenu::IncrementNormalizedValue(float value, long steps, float speed)
{
    // With nothing selected, one step is spent on entering the list: at value 0 a single step up
    // becomes 0 and lands on the first item, not the second. Three steps become two, and zero
    // stays zero.
    if (GetCurrentIndex() == -1) {
        if (steps > 0)
            --steps;
        else if (steps < 0)
            ++steps;
    }
    if (HasStorageParameter())
        return YControl::IncrementNormalizedValue(value, steps, speed);
    // Rounds toward zero in both directions: 3 steps at speed 0.5 move 1 item, and -3 steps move
    // -1.
    const long move = static_cast<long>(std::trunc(static_cast<double>(steps) * speed));
    return ItemizedToFloat(FloatToItemized(value, GetResolution()) + move, GetResolution());
}

// ---- YDrawMatrixMenu -----------------------------------------------------------

YDrawMatrixMenu* YDrawMatrixMenu::Create(YGuiEditor* editor, const YRect& rect, long tag, const YColor& textColor,
                                         const YColor& backColor, long flags, long font, long style,
                                         long itemsPerColumn, long location)
{
    auto* menu = new YDrawMatrixMenu(editor, rect, tag);
    menu->SetItemsPerColumn(itemsPerColumn);
    menu->SetLocation(location);
    menu->SetTextInfo(textColor, flags, font, style);
    menu->SetBackColor(backColor);
    return menu;
}

void YDrawMatrixMenu::GetDrawItemName(char* text, long length)
{
    // With a parameter the text comes from the value itself, so it doesn't depend on the item
    // list; otherwise the selected item's name is used, and with no selection the caller's cleared
    // buffer stays empty.
    if (HasStorageParameter())
        NormalizedToDisplay(GetValue(), text, length);
    else
        GetCurrentItemName(text, length);
}

void YDrawMatrixMenu::Draw(YCanvas* canvas, unsigned long time)
{
    char name[256] = {};
    GetDrawItemName(name, 255);
    Draw_DrawText(canvas, time, QRP_DrawBackLook(*this, canvas, time, false), name);
}

void YDrawMatrixMenu::DisableDraw(YCanvas* canvas, unsigned long time)
{
    char name[256] = {};
    GetDrawItemName(name, 255);
    DisableDraw_DrawText(canvas, time, QRP_DrawBackLook(*this, canvas, time, true), name);
}

// ---- YAnimMatrixMenu -----------------------------------------------------------

YAnimMatrixMenu* YAnimMatrixMenu::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                         long frames, long frameHeight, const YPoint& offset, long itemsPerColumn,
                                         long location)
{
    auto* menu = new YAnimMatrixMenu(editor, rect, tag);
    menu->SetItemsPerColumn(itemsPerColumn);
    menu->SetLocation(location);
    menu->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return menu;
}

void YAnimMatrixMenu::Draw(YCanvas* canvas, unsigned long time)
{
    // The current index is used directly as the frame number, so the strip's frames must follow
    // the order of the items.
    QRP_DrawBackAndFrame(*this, canvas, time, GetCurrentIndex(), false);
}

void YAnimMatrixMenu::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, GetCurrentIndex(), true);
}
