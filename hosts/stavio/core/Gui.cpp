#include "Gui.h"

#include "ThreadRule.h"

#include "FileUtil.h"
#include "Translator.h"

#include <algorithm>
#include <cstdlib>

namespace stavio {

std::string GuiNode::attr(const std::string& key) const
{
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
}

static std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// ---- FormControl -----------------------------------------------------------------

std::string FormControl::attr(const std::string& key) const
{
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
}

std::vector<std::string> FormControl::choices() const
{
    std::vector<std::string> out;
    if (!value)
        return out;
    if (value->countItems() > 0) {
        for (int32 i = 0; i < value->countItems(); ++i)
            out.push_back(toUtf8(value->getItem(i)));
        return out;
    }
    if (value->getKind() == kValueText || value->getKind() == kValueMatrix)
        return out;
    if (rows) {
        IMatrixDef* def = rows->getDefinition();
        for (int32 r = 0; def && r < rows->getRowCount(); ++r) {
            const char16* name = nullptr;
            out.push_back(def->getString(r, "name", &name) == resultOk ? trimmed(toUtf8(name)) : std::to_string(r));
        }
        return out;
    }
    std::string items = attr("items");
    if (!items.empty()) {
        size_t start = 0;
        for (size_t bar; (bar = items.find('|', start)) != std::string::npos; start = bar + 1)
            out.push_back(items.substr(start, bar - start));
        out.push_back(items.substr(start));
        return out;
    }
    // A number per value, up to a list a person can still use.
    for (int64_t i = value->getMinInt(); i <= value->getMaxInt() && i - value->getMinInt() < 256; ++i)
        out.push_back(std::to_string(i));
    return out;
}

int32 FormControl::choiceIndex() const
{
    if (!value)
        return -1;
    const int32 index = value->countItems() > 0 ? value->getInt() : value->getInt() - value->getMinInt();
    return index >= 0 && size_t(index) < choices().size() ? index : -1;
}

std::string FormControl::text() const
{
    if (!value)
        return std::string();
    if (value->getKind() == kValueInt && (rows || !attr("items").empty())) {
        const int32 i = choiceIndex();
        if (i >= 0)
            return choices()[size_t(i)];
    }
    return value->displayText();
}

bool FormControl::usable() const
{
    return value && value->isActive() && (!enable || enable->isActive());
}

// ---- WindowRegistry ------------------------------------------------------------

void WindowRegistry::opened(Window* w)
{
    ++openings;
    open.erase(std::remove(open.begin(), open.end(), w), open.end());
    open.push_back(w);
    if (presenter)
        presenter->showWindow(*w);
}

void WindowRegistry::closed(Window* w)
{
    auto it = std::find(open.begin(), open.end(), w);
    if (it == open.end())
        return;
    open.erase(it);
    if (presenter)
        presenter->hideWindow(*w);
}

void WindowRegistry::raised(Window* w)
{
    auto it = std::find(open.begin(), open.end(), w);
    if (it == open.end())
        return;
    open.erase(it);
    open.push_back(w);
    if (presenter)
        presenter->updateWindow(*w);
}

void WindowRegistry::closingToRebuild(bool on)
{
    if (presenter)
        presenter->closingToRebuild(on);
}

void WindowRegistry::takeOver(Window& old, Window& now)
{
    if (presenter && old.isOpen())
        presenter->takeOver(old, now);
}

void WindowRegistry::rebuildEnds()
{
    if (presenter)
        presenter->rebuildEnds();
}

Window* WindowRegistry::findOpen(const std::string& key) const
{
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->getName() == key || (*it)->titleText() == key)
            return *it;
    return nullptr;
}

// ---- Window ----------------------------------------------------------------------

Window::Window(WindowRegistry& r, GuiDescription* d, const GuiNode& n, IPlugController* c)
    : registry(r), description(d), node(n), name(n.attr("name")), dialog(n.type == "dialog"),
      title(toText16(n.attr("title").empty() ? n.attr("name") : n.attr("title"))), controller(c)
{
    if (description)
        description->addRef();
    if (controller)
        controller->addRef();
    rebuild();
}

Window::~Window()
{
    registry.closed(this);
    form.clear();
    if (controller)
        controller->release();
    if (description)
        description->release();
}

void Window::build(const std::vector<GuiNode>& nodes, IPlugController* c, std::vector<FormControl>& out, int depth)
{
    if (depth > 8)
        return;  // templates that include themselves
    for (const GuiNode& n : nodes) {
        if (n.type == "if") {
            FUnknownPtr<IPlugController2> cond(c);
            if (cond && cond->testCondition(n.attr("condition").c_str()) == resultOk)
                build(n.children, c, out, depth);
            continue;
        }
        FormControl fc;
        fc.type = n.type;
        fc.label = n.attr("label").empty() ? n.attr("text") : n.attr("label");
        fc.valueName = n.attr("value");
        fc.attributes = n.attributes;
        auto lookup = [c](const std::string& valueName) {
            IParameter* p = nullptr;
            if (valueName.empty() || !c || c->getParameter(valueName.c_str(), &p) != resultOk || !p)
                return IPtr<HostValue>();
            // Only the host's own values can be shown.
            return IPtr<HostValue>(dynamic_cast<HostValue*>(static_cast<IValue*>(p)));
        };
        if (n.type == "tabs" || n.type == "page") {
            fc.value = lookup(fc.valueName);
            build(n.children, c, fc.children, depth + 1);
        } else if (n.type == "subview") {
            IPlugController* sub = nullptr;
            FUnknownPtr<IPlugController3> lookup(c);
            std::string subName = n.attr("controller");
            if (subName.empty())
                sub = c;
            else if (!lookup || lookup->lookupSubController(subName.c_str(), &sub) != resultOk)
                sub = nullptr;
            const GuiNode* t = description ? description->find(n.attr("template")) : nullptr;
            if (sub) {
                if (t)
                    build(t->children, sub, fc.children, depth + 1);
                build(n.children, sub, fc.children, depth + 1);
            }
            fc.valueName = subName;
        } else if (n.type == "view") {
            FUnknownPtr<IViewBuilder> builder(c);
            FUnknown* v = nullptr;
            if (builder && builder->createView(n.attr("name").c_str(), nullptr, &v) == resultOk && v)
                fc.view = IPtr<FUnknown>(v, false);
            fc.valueName = n.attr("name");
        } else if (!fc.valueName.empty() && c) {
            fc.value = lookup(fc.valueName);
            fc.enable = lookup(n.attr("enable"));
            fc.rows = lookup(n.attr("rows"));
        }
        out.push_back(std::move(fc));
    }
}

void Window::rebuild()
{
    std::vector<FormControl> fresh;
    build(node.children, controller, fresh, 0);
    form.swap(fresh);
    ++forms;
    if (opened && registry.getPresenter())
        registry.getPresenter()->updateWindow(*this);
}

static FormControl* findIn(std::vector<FormControl>& controls, const std::string& name)
{
    for (FormControl& c : controls) {
        if (c.value && c.valueName == name)
            return &c;
        if (FormControl* f = findIn(c.children, name))
            return f;
    }
    return nullptr;
}

FormControl* Window::findControl(const std::string& valueName)
{
    return findIn(form, valueName);
}

static FormControl* findRadio(std::vector<FormControl>& controls, const std::string& name, const std::string& text)
{
    for (FormControl& c : controls) {
        if (c.type == "radio" && c.value && c.valueName == name && (c.attr("item") == text || c.label == text))
            return &c;
        if (FormControl* f = findRadio(c.children, name, text))
            return f;
    }
    return nullptr;
}

bool Window::userSet(const std::string& valueName, const std::string& text)
{
    ZQ_EXPECT_MAIN_THREAD();
    FormControl* c = findControl(valueName);
    if (c && c->type == "radio") {
        // The radio of that item (or label) decides, as a person can only
        // click the buttons that are usable.
        c = findRadio(form, valueName, text);
        if (!c || !c->usable())
            return false;
        IPtr<HostValue> hold(c->value);
        hold->beginEdit();
        const bool ok = hold->setInt(std::atoi(c->attr("item").c_str()), true) == resultOk;
        hold->endEdit();
        return ok;
    }
    if (!c || !c->value || !c->value->isActive())
        return false;
    HostValue& v = *c->value;
    IPtr<HostValue> hold(&v);
    v.beginEdit();
    bool ok;
    const std::vector<std::string> named =
        v.getKind() == kValueInt && (c->rows || !c->attr("items").empty()) ? c->choices() : std::vector<std::string>();
    auto pick = std::find(named.begin(), named.end(), text);
    const FormControl* page = nullptr;
    if (c->type == "tabs")
        for (const FormControl& p : c->children)
            if (p.type == "page" && p.label == text)
                page = &p;
    if (pick != named.end()) {
        ok = v.setInt(v.getMinInt() + int32(pick - named.begin()), true) == resultOk;
    } else if (page && page->value) {
        ok = page->value->setInt(1, true) == resultOk;
    } else if (page) {
        ok = v.setInt(std::atoi(page->attr("index").c_str()), true) == resultOk;
    } else if (c->type == "button") {
        ok = v.setInt(1, true) == resultOk;
    } else if (v.getKind() == kValueOnOff && (text == "on" || text == "off")) {
        ok = v.setInt(text == "on" ? 1 : 0, true) == resultOk;
    } else if (v.getKind() == kValueText && v.countItems() > 0) {
        ok = false;
        for (int32 i = 0; i < v.countItems(); ++i) {
            if (toUtf8(v.getItem(i)) == text) {
                ok = v.setInt(i, true) == resultOk;
                break;
            }
        }
    } else {
        ok = v.enterText(text);
    }
    v.endEdit();
    return ok;
}

ResultCode Window::openAs(bool quietly)
{
    ZQ_EXPECT_MAIN_THREAD();
    quiet = quietly;
    if (!opened) {
        opened = true;
        rebuild();
        registry.opened(this);
    } else {
        registry.raised(this);
    }
    return resultOk;
}

ResultCode Window::close(bool)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!opened)
        return resultFalse;
    opened = false;
    registry.closed(this);
    return resultOk;
}

void Window::userClose()
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!opened)
        return;
    IPtr<Window> hold(this);
    close(true);
    if (closeNotification)
        closeNotification->windowClosed(this);
}

bool Window::isFront()
{
    return opened && registry.front() == this;
}

ResultCode Window::toFront()
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!opened)
        return resultFalse;
    registry.raised(this);
    return resultOk;
}

ResultCode Window::setTitle(const char16* t)
{
    ZQ_EXPECT_MAIN_THREAD();
    title = copy16(t);
    if (opened && registry.getPresenter())
        registry.getPresenter()->updateWindow(*this);
    return resultOk;
}

ResultCode Window::dispose()
{
    close(true);
    closeNotification = nullptr;
    form.clear();
    if (controller) {
        IPlugController* c = controller;
        controller = nullptr;
        c->release();
    }
    return resultOk;
}

ResultCode Window::setCloseNotification(ICloseWindowNotification* n)
{
    closeNotification = n;
    return resultOk;
}

ResultCode Window::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IWindow>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// ---- GuiDescription ------------------------------------------------------------

// The host's own editor templates of a hosted effect plug-in: its preset
// browser beside the effect's editor. A description an extension loads may
// replace them.
static const char* const kHostTemplates = R"(<description>
  <window name="KorvaneQpxEditor" title="Editor">
    <view name="presets"/>
    <view name="editor"/>
  </window>
  <window name="KorvaneQpxEditor55" title="Editor">
    <view name="presets"/>
    <view name="editor"/>
  </window>
</description>)";

GuiDescription::GuiDescription(WindowRegistry& r) : registry(r)
{
    loadDescriptionText(kHostTemplates);
}

bool GuiDescription::parse(const std::string& text, std::vector<GuiNode>& out, std::string& error)
{
    std::vector<GuiNode> top;
    std::vector<GuiNode> stack;
    bool inDescription = false;
    for (const XmlElement& e : scanXmlElements(text)) {
        if (e.name == "description") {
            if (e.closing) {
                if (!stack.empty()) {
                    error = "<" + stack.back().type + "> not closed";
                    return false;
                }
                out = std::move(top);
                return true;
            }
            inDescription = true;
            continue;
        }
        if (!inDescription) {
            error = "not a GUI description";
            return false;
        }
        if (e.closing) {
            if (stack.empty() || stack.back().type != e.name) {
                error = "unexpected </" + e.name + ">";
                return false;
            }
            GuiNode done = std::move(stack.back());
            stack.pop_back();
            (stack.empty() ? top : stack.back().children).push_back(std::move(done));
            continue;
        }
        GuiNode n;
        n.type = e.name;
        n.attributes = e.attributes;
        bool entry = n.type == "window" || n.type == "dialog" || n.type == "template";
        if (entry != stack.empty()) {
            error = "<" + n.type + "> out of place";
            return false;
        }
        if (entry && n.attr("name").empty()) {
            error = "<" + n.type + "> without name";
            return false;
        }
        if (e.selfClosing) {
            (stack.empty() ? top : stack.back().children).push_back(std::move(n));
        } else {
            // Nodes are built, copied and freed by recursion.
            if (stack.size() >= kMaxNesting) {
                error = "elements nested deeper than " + std::to_string(kMaxNesting);
                return false;
            }
            stack.push_back(std::move(n));
        }
    }
    error = "description not closed";
    return false;
}

ResultCode GuiDescription::loadDescriptionText(const char8* text)
{
    if (!text)
        return invalidArgument;
    std::vector<GuiNode> parsed;
    if (!parse(text, parsed, error))
        return resultFalse;
    // Entries of a later description replace those of the same name.
    for (GuiNode& n : parsed) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const GuiNode& e) { return e.attr("name") == n.attr("name"); });
        if (it != entries.end())
            *it = std::move(n);
        else
            entries.push_back(std::move(n));
    }
    return resultOk;
}

ResultCode GuiDescription::loadDescription(CFBundleRef module, const char16* file)
{
    if (!module || !file)
        return invalidArgument;
    std::string path = moduleResourcePath(module, toUtf8(file));
    std::string data;
    if (path.empty() || !readFile(path, data)) {
        error = "no resource " + toUtf8(file);
        return resultFalse;
    }
    return loadDescriptionText(data.c_str());
}

const GuiNode* GuiDescription::find(const std::string& name) const
{
    for (const GuiNode& n : entries)
        if (n.attr("name") == name)
            return &n;
    return nullptr;
}

bool GuiDescription::hasEntry(const char8* name)
{
    return name && find(name);
}

ResultCode GuiDescription::createWindow(const char8* name, IPlugController* controller, IWindow** window)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!window)
        return invalidArgument;
    *window = nullptr;
    const GuiNode* n = name ? find(name) : nullptr;
    if (!n || n->type != "window")
        return resultFalse;
    *window = new Window(registry, this, *n, controller);
    return resultOk;
}

ResultCode GuiDescription::runDialog(const char8* name, IPlugController* controller)
{
    const GuiNode* n = name ? find(name) : nullptr;
    if (!n || n->type != "dialog")
        return invalidArgument;
    IPtr<Window> dialog(new Window(registry, this, *n, controller), false);
    Presenter* p = registry.getPresenter();
    if (!p)
        return resultFalse;  // no one to ask: cancelled
    dialog->open();
    int32 answer = p->runDialog(*dialog);
    dialog->dispose();
    return answer == 0 ? resultOk : resultFalse;
}

ResultCode GuiDescription::buildView(const char8* templateName, IPlugController* controller, FUnknown** view)
{
    if (!view)
        return invalidArgument;
    *view = nullptr;
    const GuiNode* n = templateName ? find(templateName) : nullptr;
    if (!n)
        return resultFalse;
    auto* v = new HostView;
    v->window = new Window(registry, this, *n, controller);
    *view = v;
    return resultOk;
}

ResultCode GuiDescription::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IGuiDescription>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

HostView::~HostView()
{
    if (window) {
        window->dispose();
        window->release();
    }
}

ResultCode HostView::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace stavio
