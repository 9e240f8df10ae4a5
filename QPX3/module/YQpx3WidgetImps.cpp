/*
 * Shows menus and text fields through the window's presenter, placed by adding the editor view's
 * origin in the window to the framework's local coordinates. A menu is answered within the call. A
 * text field stays open, and its keys come back through doCommand, which has Commit pass them to
 * the text edit as key presses.
 */
#include "module/YQpx3WidgetImps.h"

#include "module/YQpx3EditorViewWrapper.h"

#include "NSView.h"

namespace {

// The editor view's native view and its origin in the window; null when
// the view is not open.
NSView* HostView(YQpx3EditorViewWrapper* view, NSPoint& origin)
{
    NSView* native = view ? static_cast<NSView*>(view->GetPlatformView()) : nullptr;
    origin = NSPoint();
    if (native) {
        const NSRect r = native->frameInWindow();
        origin = r.origin;
    }
    return native;
}

} // namespace

long YQpx3MenuPresenter::PopUpMenu(const std::vector<YLinuxMenuEntry>& entries, const YPoint& point, long)
{
    NSPoint origin;
    NSView* native = HostView(mView, origin);
    if (!native)
        return -1;
    NSMenu menu;
    // The first checked entry is handed over as the selected one: with entries 1 and 3 checked it
    // is 1, with none checked it stays -1.
    int selected = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        NSMenuItem item;
        item.title = entries[i].name;
        item.enabled = entries[i].enabled;
        item.checked = entries[i].checked;
        item.tag = long(i);
        if (item.checked && selected < 0)
            selected = int(i);
        menu.items.push_back(item);
    }
    const NSRect where = NSMakeRect(origin.x + double(point.h), origin.y + double(point.v), 0, 0);
    const NSMenuChoice choice = ZQGetPresenter()->popUpMenu(menu, native, where, selected);
    // A choice counts only when it comes from this very menu and its index fits, so the result can
    // index entries directly.
    if (choice.menu != &menu || choice.index < 0 || size_t(choice.index) >= entries.size())
        return -1;
    return choice.index;
}

// Bases are built in declaration order, so the holder's presenter exists by the time menu.get() is
// passed on.
YQpx3MatrixMenuImp::YQpx3MatrixMenuImp(YQpx3EditorViewWrapper* view)
    : YQpx3MenuHolder{std::make_unique<YQpx3MenuPresenter>(view)}, YLinuxMatrixMenuImp(menu.get())
{
}

YQpx3TextFieldPresenter::YQpx3TextFieldPresenter(YQpx3EditorViewWrapper* view) : mView(view)
{
    if (mView)
        mView->AddTextField(this);
}

YQpx3TextFieldPresenter::~YQpx3TextFieldPresenter()
{
    CloseTextField();
    if (mView)
        mView->RemoveTextField(this);
}

bool YQpx3TextFieldPresenter::OpenTextField(const YRect& rect, const char* text)
{
    if (mField)
        return false;
    NSPoint origin;
    NSView* native = HostView(mView, origin);
    if (!native)
        return false;
    mField = std::make_unique<NSTextField>();
    mField->frame = NSMakeRect(origin.x + double(rect.left), origin.y + double(rect.top),
                               double(rect.right - rect.left), double(rect.bottom - rect.top));
    mField->text = text ? text : "";
    mField->hostView = native;
    mField->delegate = this;
    mPending = 0;
    // textFieldOpened can call doCommand before it returns; the flag makes doCommand store the key
    // instead of committing it.
    mOpening = true;
    ZQGetPresenter()->textFieldOpened(mField.get());
    mOpening = false;
    return true;
}

std::string YQpx3TextFieldPresenter::GetTextFieldText()
{
    return mField ? mField->text : std::string();
}

void YQpx3TextFieldPresenter::CloseTextField()
{
    mPending = 0;
    if (!mField)
        return;
    // Gone from the presenter before it is freed.
    std::unique_ptr<NSTextField> field = std::move(mField);
    // mField is already null here, so a command reported during this call is refused by doCommand
    // and a nested CloseTextField returns at once.
    ZQGetPresenter()->textFieldClosed(field.get());
}

bool YQpx3TextFieldPresenter::doCommand(NSTextField* field, Command command)
{
    if (!mField || field != mField.get())
        return false;
    const bool accept = command != cancelOperation;
    if (mOpening) {
        // A second key during the opening replaces the first.
        mPending = accept ? 1 : 2;
        return true;
    }
    Commit(accept);
    return true;
}

void YQpx3TextFieldPresenter::RunPendingCommand()
{
    if (!mPending || !mField)
        return;
    const bool accept = mPending == 1;
    // Cleared before Commit, so the same key cannot end the entry twice.
    mPending = 0;
    Commit(accept);
}

void YQpx3TextFieldPresenter::CancelEntry()
{
    if (!mField)
        return;
    mPending = 0;
    Commit(false);
    // Without a text edit to go through, the field still goes.
    CloseTextField();
}

void YQpx3TextFieldPresenter::Commit(bool accept)
{
    if (!mImp)
        return;
    // Through the text edit, as Return or Escape typed to the control.
    mImp->KeyDown(nullptr, accept ? char(13) : char(27), 0, 0, 0);
}

YQpx3TextEditImp::YQpx3TextEditImp(YQpx3EditorViewWrapper* view)
    : YQpx3TextFieldHolder{std::make_unique<YQpx3TextFieldPresenter>(view)}, YLinuxTextEditImp(field.get())
{
    // Until this call Commit has no back-end to send keys to and does nothing.
    field->SetImp(this);
}
