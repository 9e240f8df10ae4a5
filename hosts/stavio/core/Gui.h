// GUI descriptions and windows. A description (XML) names windows, dialogs
// and view templates:
//   <description>
//     <window name="AudioHardwareSetupPanel" title="Audio Hardware Setup">
//       <combo value="pageSelect" label="Page"/>      a text list, or an integer
//       <check value="phantom" label="48 V"/>         on/off
//       <slider value="level" label="Level"/>         a number with its text
//       <edit value="name" label="Name"/>             text
//       <matrix value="masterLevel" label="Master"/>  rows of name, value, state
//       <button value="store" label="Store"/>         sets 1 with notify
//       <text value="message"/>                       a value's text, read only
//       <radio value="mode" item="1" label="USB" enable="usbOn"/>
//                                 sets the integer to item; usable while the
//                                 value and the value named by enable are active
//       <label text="..."/>
//       <tabs value="pageSelect">                     pages; the integer is the
//         <page index="0" label="Phones"> ... </page> shown page's index
//         <page index="1" label="Reverb" value="pick1"> picking it sets pick1
//       </tabs>                                       to 1, not the integer
// An integer combo or slider shows its numbers as texts: items="A|B|C" (from
// the minimum up), or rows="matrix" (the row names of that matrix value).
// A control with inactive="hidden" is hidden while its value is inactive
// (others are greyed).
//       <if condition="showSettings"> ... </if>       when testCondition answers 0
//       <subview controller="hardware0" template="HardwarePage"/>
//       <view name="editor"/>                         the controller's IViewBuilder
// Every description starts with the host's editor templates of hosted
// effect plug-ins, "KorvaneQpxEditor" and "KorvaneQpxEditor55": a "presets"
// view (the pane's preset browser) beside the "editor" view.
//     </window>
//     <dialog name="..."> ... </dialog>
//     <template name="..."> ... </template>
//   </description>
// A window shows a form: the controls resolved against the controller when
// the window is built. The core presents forms headlessly; a presenter
// (the Qt front-end, or the test presenter) shows them to a person.
#pragma once

#include "HostValue.h"
#include "stavio/igui.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
struct GuiNode {
    std::string type;  // window, dialog, template, combo, check, slider, edit, matrix, button, label, if, subview, view
    std::map<std::string, std::string> attributes;
    std::vector<GuiNode> children;
    std::string attr(const std::string& key) const;
};

// A control of a built form, bound to its value.
// [main thread] all methods.
struct FormControl {
    std::string type;
    std::string label;
    std::string valueName;
    std::map<std::string, std::string> attributes;  // as the description has them
    IPtr<HostValue> value;  // null for labels, views and values the controller lacks
    IPtr<HostValue> enable; // a radio's enable value
    IPtr<HostValue> rows;   // the matrix whose row names name an integer's values
    IPtr<FUnknown> view;    // a view of the controller's IViewBuilder
    std::vector<FormControl> children;  // of a subview, tabs or page
    std::string attr(const std::string& key) const;

    // The texts of the control's choices: the value's own list, the row names
    // of its matrix, its items attribute, else the numbers of its range.
    std::vector<std::string> choices() const;
    // Index into choices() of the value now; -1 outside.
    int32 choiceIndex() const;
    // The value as the control shows it: the chosen text, else its own text.
    std::string text() const;
    // A radio is usable while its value and its enable value are active.
    bool usable() const;
};

class Window;

struct AlertRequest {
    std::string text;
    std::vector<std::string> buttons;
    std::string checkText;
};
struct AlertAnswer {
    int32 button = 1;
    bool checked = false;
};

// [main thread] all methods. What a person sees.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void showWindow(Window& window) = 0;
    virtual void hideWindow(Window& window) = 0;
    virtual void updateWindow(Window& window) = 0;  // title, front
    // A modal dialog: 0 confirmed, 1 cancelled.
    virtual int32 runDialog(Window& dialog) = 0;
    virtual AlertAnswer showAlert(const AlertRequest& request) = 0;
    // The host closes windows to build them again (their controller was
    // replaced): those closed while closing is on are replaced by windows
    // opened until the rebuild ends.
    virtual void closingToRebuild(bool on) { (void)on; }
    virtual void rebuildEnds() {}
    // The host builds a window anew for another controller: `now` shows in
    // the place of `old`, which is open, in the same window of the screen
    // (what a person does there meanwhile reaches `now`). Called before
    // `old` closes and `now` opens.
    virtual void takeOver(Window& old, Window& now) { (void)old, (void)now; }
};

class WindowRegistry;
class GuiDescription;

// [main thread] all methods.
class Window final : public IWindow {
public:
    Window(WindowRegistry& registry, GuiDescription* description, const GuiNode& node, IPlugController* controller);

    ResultCode open() override { return openAs(false); }
    bool isOpen() override { return opened; }
    ResultCode close(bool force) override;
    bool isFront() override;
    ResultCode toFront() override;
    const char16* getTitle() override { return title.c_str(); }
    ResultCode setTitle(const char16* title) override;
    ResultCode dispose() override;
    IPlugController* getController() override { return controller; }
    ResultCode setCloseNotification(ICloseWindowNotification* n) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // The user closed it: closed, then the notification is told.
    void userClose();
    // Opened by the host itself, not at a person's word (a project's panes
    // coming back): it shows without taking the keyboard.
    void openQuietly() { openAs(true); }
    bool opensQuietly() const { return quiet; }
    const std::string& getName() const { return name; }
    bool isDialog() const { return dialog; }
    std::string titleText() const { return toUtf8(title); }
    const std::vector<FormControl>& getForm() const { return form; }
    // Rebuilds the form (conditions and sub-controllers asked again).
    void rebuild();
    // Counts the forms built: a presenter refills only for a new one.
    uint64_t formCount() const { return forms; }
    // The first control bound to the value of that name (searched in subviews).
    FormControl* findControl(const std::string& valueName);
    // A user's change of a control: begin edit, set with notify, end edit.
    // The text is a list item, a number, "on"/"off" or text.
    bool userSet(const std::string& valueName, const std::string& text);

private:
    ResultCode openAs(bool quietly);
    bool quiet = false;
    ~Window();
    void build(const std::vector<GuiNode>& nodes, IPlugController* c, std::vector<FormControl>& out, int depth);

    int32 refCount = 1;
    WindowRegistry& registry;
    GuiDescription* description;  // one reference, for templates
    GuiNode node;
    std::string name;
    bool dialog;
    Text16 title;
    IPlugController* controller = nullptr;  // one reference until dispose
    ICloseWindowNotification* closeNotification = nullptr;
    bool opened = false;
    std::vector<FormControl> form;
    uint64_t forms = 0;
};

// The windows of the host and its presenter; the front window is the last
// one opened or raised.
// [main thread] all methods.
class WindowRegistry {
public:
    explicit WindowRegistry(Presenter* presenter = nullptr) : presenter(presenter) {}
    void setPresenter(Presenter* p) { presenter = p; }
    Presenter* getPresenter() const { return presenter; }
    void opened(Window* w);
    void closed(Window* w);
    void raised(Window* w);
    Window* front() const { return open.empty() ? nullptr : open.back(); }
    const std::vector<Window*>& openWindows() const { return open; }
    Window* findOpen(const std::string& nameOrTitle) const;
    // How many times a window was opened so far.
    uint64_t countOpenings() const { return openings; }
    // The host's rebuild of windows whose controller it replaced: told to
    // the presenter.
    void closingToRebuild(bool on);
    void rebuildEnds();
    void takeOver(Window& old, Window& now);

private:
    Presenter* presenter;
    uint64_t openings = 0;
    std::vector<Window*> open;  // not counted: a window leaves at close or destruction
};

// [main thread] all methods.
class GuiDescription final : public IGuiDescription {
public:
    explicit GuiDescription(WindowRegistry& registry);
    ResultCode createWindow(const char8* name, IPlugController* controller, IWindow** window) override;
    ResultCode loadDescription(CFBundleRef module, const char16* file) override;
    ResultCode loadDescriptionText(const char8* text) override;
    bool hasEntry(const char8* name) override;
    ResultCode runDialog(const char8* name, IPlugController* controller) override;
    ResultCode buildView(const char8* templateName, IPlugController* controller, FUnknown** view) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // Parses a description; false (nothing kept) when it is malformed.
    static constexpr size_t kMaxNesting = 64;
    static bool parse(const std::string& text, std::vector<GuiNode>& entries, std::string& error);
    const GuiNode* find(const std::string& name) const;
    const std::string& lastError() const { return error; }

private:
    ~GuiDescription() = default;
    int32 refCount = 1;
    WindowRegistry& registry;
    std::vector<GuiNode> entries;
    std::string error;
};

// A built view for embedding: its form.
// [main thread] all methods.
class HostView final : public FUnknown {
public:
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    Window* window = nullptr;  // one reference

private:
    ~HostView();
    int32 refCount = 1;
};

} // namespace stavio
