/*
 * Carries tooltip, text field and pop-up menu requests from the controls to the presenter, with
 * positions worked out in window coordinates. A frame has one tooltip object, found again through
 * a pointer stored as a frame attribute, and that object removes the attribute when it is
 * destroyed. Text fields travel as opaque pointers: they are created first, then opened, and
 * finally reported closed and deleted. A menu is rebuilt as a native tree for each pop-up, and the
 * choice is mapped back to an option menu through the owner stored at its level.
 */
#include "gui/cocoa/cocoaglue.h"

#include "gui/cbitmap.h"
#include "gui/cframe.h"
#include "gui/coptionmenu.h"
#include "gui/cparamdisplay.h"
#include "gui/cfont.h"
#include "gui/cqpxguitimer.h"

#include "NSView.h"
#include "ZQPresenter.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace QPXGUI {

namespace {

// Packs the colour with alpha in the top byte, then red, green and blue: opaque red (255, 0, 0)
// becomes 0xFFFF0000.
uint32_t argb(const CColor& c)
{
    return (uint32_t(c.alpha) << 24) | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

// The view's rectangle in the window's coordinates.
NSRect windowRectOf(const CView* view, CFrame* frame)
{
    CPoint topLeft(view->getViewSize().left, view->getViewSize().top);
    view->localToFrame(topLeft);
    NSRect r = NSMakeRect(double(topLeft.h), double(topLeft.v), double(view->getViewSize().width()),
                          double(view->getViewSize().height()));
    // The native view may sit away from the window's origin, so its position is added. Without a
    // native view the result stays in frame coordinates.
    if (auto* native = static_cast<NSView*>(frame->getPlatformView())) {
        const NSRect origin = native->frameInWindow();
        r.origin.x += origin.origin.x;
        r.origin.y += origin.origin.y;
    }
    return r;
}

// The frame's tooltip window; fades out in 10 ms steps once hidden.
class CocoaTooltipWindow : public CBaseObject {
public:
    explicit CocoaTooltipWindow(CFrame* f) : frame(f) {}
    // Uses the frame, which must therefore still exist. The timer is stopped first so it cannot
    // call back into a dying object, and the attribute is removed so tooltipOf() no longer finds
    // this pointer. The null state tells the presenter that the tooltip is gone.
    ~CocoaTooltipWindow() override
    {
        if (timer) {
            timer->stop();
            timer->forget();
        }
        frame->removeAttribute(kCFrameTooltipWindowAttribute);
        ZQGetPresenter()->tooltipChanged(static_cast<NSView*>(frame->getPlatformView()), nullptr);
    }

    void set(CView* view, const char* text)
    {
        // A timer here belongs to an earlier hide(). Dropping it cancels the fade, and the null
        // pointer lets a later hide() start a new one.
        if (timer) {
            timer->stop();
            timer->forget();
            timer = nullptr;
        }
        state.text = text ? text : "";
        // Text metrics of the presenter's font are not known here: a plain
        // estimate that the presenter refines.
        const double textWidth = 7.0 * double(state.text.size()) + 8.0;
        const double textHeight = 16.0;
        const NSRect r = windowRectOf(view, frame);
        // Centres the tooltip under the view with a gap of 4. "Gain" is 7 * 4 + 8 = 36 wide, so
        // below a view at x 20 with width 100 it starts at 20 + (100 - 36) * 0.5 = 52.
        state.frame = NSMakeRect(r.origin.x + (r.size.width - textWidth) * 0.5, r.origin.y + r.size.height + 4,
                                 textWidth, textHeight);
        alphaPercent = 95;
        state.alpha = 0.95;
        state.visible = true;
        ZQGetPresenter()->tooltipChanged(static_cast<NSView*>(frame->getPlatformView()), &state);
    }

    void hide()
    {
        // A second call during a fade leaves the running timer alone, so the fade neither restarts
        // nor speeds up.
        if (timer)
            return;
        timer = new CQPXGUITimer(this, 10);
        timer->start();
    }

    int32_t notify(CBaseObject*, const char* message) override
    {
        // This compares pointers, not text: the sender has to pass the timer's own constant.
        if (message != CQPXGUITimer::kMsgTimer)
            return 0;
        // Hundredths, so the steps end exactly.
        if (alphaPercent - 5 > 0) {
            // Starting at 95, 18 ticks bring the value down to 5 and the 19th takes the other
            // branch, about 190 ms in all.
            alphaPercent -= 5;
            state.alpha = alphaPercent / 100.0;
            ZQGetPresenter()->tooltipChanged(static_cast<NSView*>(frame->getPlatformView()), &state);
        } else {
            // This may destroy the object, so nothing after it may touch a member.
            forget();
        }
        return 1;
    }

    const NSTooltipWindow& getState() const { return state; }

private:
    CFrame* frame;
    CQPXGUITimer* timer = nullptr;
    NSTooltipWindow state;
    int alphaPercent = 0;
};

// Reads the pointer back from the frame attribute. The size check rejects an attribute that does
// not hold exactly one pointer; null means the frame has no tooltip yet.
CocoaTooltipWindow* tooltipOf(CFrame* frame)
{
    CocoaTooltipWindow* window = nullptr;
    int64_t n = 0;
    if (frame->getAttribute(kCFrameTooltipWindowAttribute, sizeof(window), &window, n) && n == sizeof(window))
        return window;
    return nullptr;
}

// The in-place text field over a text edit.
class TextField : public NSTextField, public NSTextFieldDelegate {
public:
    // The field is its own delegate, so its editing commands arrive in doCommand().
    TextField(CFrame* f, CTextEdit* e) : owner(f), edit(e) { delegate = this; }

    bool doCommand(NSTextField*, Command command) override
    {
        // Both members are copied first because a change of focus could delete this field through
        // removeNSTextField(); the code below then works on locals only.
        CTextEdit* e = edit;
        CFrame* f = owner;
        switch (command) {
        case insertNewline:
            // The flag is set before the focus goes, so code that runs on the loss of focus can
            // already see that Return caused it.
            e->setReturnPressed(true);
            e->looseFocus();
            return false;
        case insertTab:
        case insertBacktab:
            // When no other view takes the focus, the edit still has to give it up.
            if (!f->advanceNextFocusView(e, command == insertBacktab))
                e->looseFocus();
            return true;
        case cancelOperation:
            e->looseFocus();
            return true;
        }
        return false;
    }

    CFrame* owner;
    CTextEdit* edit;
};

// Builds one native level and calls itself for submenus. Each level records its own option menu as
// owner, which showNSContextMenu() needs to tell which level a choice came from.
std::shared_ptr<NSMenu> buildMenu(COptionMenu* menu)
{
    auto native = std::make_shared<NSMenu>();
    native->owner = menu;
    long i = 0;
    for (CMenuItem* entry : *menu->getItems()) {
        NSMenuItem item;
        char prefix[24] = "";  // room for any long, its space and the end
        // Numbers start at 1 and count separators and submenus too. The fifth entry gets "5 ", "05
        // " or "005 " for the settings 2, 3 and 4.
        switch (menu->getPrefixNumbers()) {
        case 2: std::snprintf(prefix, sizeof(prefix), "%1ld ", i + 1); break;
        case 3: std::snprintf(prefix, sizeof(prefix), "%02ld ", i + 1); break;
        case 4: std::snprintf(prefix, sizeof(prefix), "%03ld ", i + 1); break;
        default: break;
        }
        item.title = std::string(prefix) + (entry->getTitle() ? entry->getTitle() : "");
        if (entry->getSubmenu()) {
            item.submenu = buildMenu(entry->getSubmenu());
        } else if (entry->isSeparator()) {
            item.separator = true;
        } else {
            // Only ordinary entries get their index as tag; submenus and separators keep the
            // default. The tag is later matched with the menu's current value.
            item.tag = i;
            // A title entry is shown indented and cannot be chosen, whatever its own enabled state
            // says.
            item.enabled = entry->isEnabled() && !entry->isTitle();
            item.indentation = entry->isTitle() ? 1 : 0;
            item.checked = (menu->getStyle() & COptionMenu::kMultipleCheckStyle) && entry->isChecked();
            if (entry->getKeycode()) {
                item.keyEquivalent = entry->getKeycode();
                const long m = entry->getKeyModifiers();
                if (m & kModShift)
                    item.keyModifiers |= NSEvent::ShiftKeyMask;
                if (m & kModOption)
                    item.keyModifiers |= NSEvent::AlternateKeyMask;
                if (m & kModCommand)
                    item.keyModifiers |= NSEvent::CommandKeyMask;
                if (m & kModControl)
                    item.keyModifiers |= NSEvent::ControlKeyMask;
            }
            if (CBitmap* icon = entry->getIcon()) {
                item.iconWidth = int(icon->getWidth());
                item.iconHeight = int(icon->getHeight());
            }
        }
        native->items.push_back(item);
        ++i;
    }
    return native;
}

} // namespace

void nsViewSetTooltip(CView* view, const char* text)
{
    CFrame* frame = view ? view->getFrame() : nullptr;
    if (!frame)
        return;
    CocoaTooltipWindow* window = tooltipOf(frame);
    if (!window) {
        window = new CocoaTooltipWindow(frame);
        // The attribute holds the pointer's bytes, so later calls for this frame reuse the object
        // instead of creating another.
        frame->setAttribute(kCFrameTooltipWindowAttribute, sizeof(window), &window);
    }
    window->set(view, text);
}

void nsViewRemoveTooltip(CView* view, bool immediately)
{
    CFrame* frame = view ? view->getFrame() : nullptr;
    if (!frame)
        return;
    CocoaTooltipWindow* window = tooltipOf(frame);
    if (!window)
        return;
    if (immediately)
        window->forget();
    else
        window->hide();
}

// Creates the field and fills in text, font, colours and position, but does not tell the
// presenter; openNSTextField() does that. Returns null if the frame has no native view. The result
// must go to removeNSTextField() to be deleted.
void* addNSTextField(CFrame* frame, CTextEdit* edit)
{
    if (!frame || !edit || !frame->getPlatformView())
        return nullptr;
    auto* field = new TextField(frame, edit);
    field->NSTextField::frame = windowRectOf(edit, frame);
    field->text = edit->getText();
    if (CFontDesc* font = edit->getFont()) {
        field->fontName = font->getName() ? font->getName() : "";
        field->fontSize = double(font->getSize());
    }
    field->textColor = argb(edit->getFontColor());
    field->backgroundColor = argb(edit->getBackColor());
    field->hostView = static_cast<NSView*>(frame->getPlatformView());
    // The void pointer has to carry an NSTextField address, because the other functions cast back
    // to that type first. TextField has two bases, whose addresses may differ.
    return static_cast<NSTextField*>(field);
}

void openNSTextField(void* field)
{
    if (field)
        ZQGetPresenter()->textFieldOpened(static_cast<NSTextField*>(field));
}

void moveNSTextField(void* field, CTextEdit* edit)
{
    // Null stays null through both casts, so testing afterwards is enough.
    auto* f = static_cast<TextField*>(static_cast<NSTextField*>(field));
    if (f)
        f->NSTextField::frame = windowRectOf(edit, f->owner);
}

void removeNSTextField(void* field)
{
    if (!field)
        return;
    auto* f = static_cast<NSTextField*>(field);
    // The presenter is told while the field still exists, since it receives the pointer itself.
    ZQGetPresenter()->textFieldClosed(f);
    delete static_cast<TextField*>(f);
}

bool getNSTextFieldText(void* field, char* buffer, size_t capacity)
{
    if (!field || !buffer || capacity == 0)
        return false;
    // One byte is kept back for the terminating zero. With a capacity of 0 the subtraction would
    // wrap to a huge size, which is why that case is refused above.
    copyTextCut(buffer, static_cast<NSTextField*>(field)->text.c_str(), capacity - 1);
    return true;
}

long showNSContextMenu(COptionMenu* menu, COptionMenu** chosenMenu)
{
    if (chosenMenu)
        *chosenMenu = nullptr;
    CFrame* frame = menu ? menu->getFrame() : nullptr;
    if (!frame || !frame->getPlatformView())
        return -1;
    // Made for this pop-up and released when it closes.
    std::shared_ptr<NSMenu> native = buildMenu(menu);
    const long style = menu->getStyle();
    const long current = long(menu->getValue());
    int selected = -1;
    // Styles other than pop-up get an empty, disabled item in front. It goes in after the tags
    // were set, so tags still equal entry indexes.
    if (!(style & COptionMenu::kPopupStyle)) {
        NSMenuItem title;
        title.enabled = false;
        native->items.insert(native->items.begin(), title);
    }
    for (size_t i = 0; i < native->items.size(); ++i) {
        NSMenuItem& item = native->items[i];
        // Compares tags, not positions: behind the extra first item, value 2 sits at position 3
        // but still has tag 2. Negative tags are skipped, so a current value of -1 matches
        // nothing.
        if (item.tag < 0 || item.tag != current)
            continue;
        // Menus with multiple checks got their marks in buildMenu(); here the single-check style
        // marks the current entry.
        if (!(style & COptionMenu::kMultipleCheckStyle) && (style & COptionMenu::kCheckStyle))
            item.checked = true;
        if (style & COptionMenu::kPopupStyle)
            selected = int(i);
    }
    const NSRect where = windowRectOf(menu, frame);
    const NSMenuChoice choice =
        ZQGetPresenter()->popUpMenu(*native, static_cast<NSView*>(frame->getPlatformView()), where, selected);
    // The chosen level belongs to the tree held by native, so it must be read before this function
    // returns.
    if (!choice.menu || choice.index < 0)
        return -1;
    if (chosenMenu)
        *chosenMenu = static_cast<COptionMenu*>(choice.menu->owner);
    return choice.index;
}

} // namespace QPXGUI
