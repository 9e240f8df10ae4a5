#include "PresetBrowser.h"

#include "Text.h"

#include <cstring>

namespace stavio {

bool isValidPresetName(const std::string& name, std::string& reason)
{
    if (name.empty()) {
        reason = "a preset needs a name";
        return false;
    }
    if (name.size() > 200) {
        reason = "the name is too long";
        return false;
    }
    if (name[0] == '.' || name.find("..") != std::string::npos) {
        reason = "a name may not start with \".\" or hold \"..\"";
        return false;
    }
    for (unsigned char c : name) {
        if (c == '/') {
            reason = "a name may not hold \"/\"";
            return false;
        }
        if (c < 0x20 || c == 0x7F) {
            reason = "a name may not hold control characters";
            return false;
        }
    }
    return true;
}

// ---- MediaAttributes ----------------------------------------------------------------

const MediaAttributes::Entry* MediaAttributes::find(const std::string& name) const
{
    for (const Entry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

ResultCode MediaAttributes::getAttribute(const char8* name, FVariant& value)
{
    const Entry* e = name ? find(name) : nullptr;
    if (!e)
        return resultFalse;
    value = e->value;
    return resultOk;
}

ResultCode MediaAttributes::setAttribute(const char8* name, const FVariant& value, int32 flags)
{
    if (!name || !*name)
        return invalidArgument;
    for (Entry& e : entries) {
        if (e.name == name) {
            e.value = value;  // copies own their text; a null text stays null
            e.flags = flags;
            return resultOk;
        }
    }
    entries.push_back(Entry{name, value, flags});
    return resultOk;
}

ResultCode MediaAttributes::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<StMedia::IAttributes>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// ---- PresetBrowserView --------------------------------------------------------------

PresetBrowserView::PresetBrowserView(PresetBrowser* b) : browser(b)
{
    browser->addRef();
}

PresetBrowserView::~PresetBrowserView()
{
    browser->release();
}

ResultCode PresetBrowserView::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<PresetBrowserView>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// ---- PresetBrowser ------------------------------------------------------------------

PresetBrowser::PresetBrowser(HostFileSystem* fs) : files(fs)
{
    files->addRef();
}

PresetBrowser::~PresetBrowser()
{
    files->release();
}

ResultCode PresetBrowser::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<StMedia::IMediaPresetCtrl>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode PresetBrowser::createView(const char8* name, void*, FUnknown** view)
{
    if (!view)
        return invalidArgument;
    *view = nullptr;
    if (!name || std::strcmp(name, "presets") != 0)
        return resultFalse;
    *view = new PresetBrowserView(this);
    return resultOk;
}

ResultCode PresetBrowser::setCreateClient(StMedia::IMediaCreateClient* client)
{
    createClient = client;
    return resultOk;
}

ResultCode PresetBrowser::setSelectClient(StMedia::IMediaSelectClient* client)
{
    selectClient = client;
    if (!client)
        sessionOpen = false;
    return resultOk;
}

ResultCode PresetBrowser::setPresetLocation(const char16* text)
{
    location = toUtf8(text);
    return resultOk;
}

ResultCode PresetBrowser::setIdentityKey(const char8* key)
{
    identityKey = key ? key : "";
    return resultOk;
}

std::string PresetBrowser::pathOf(const std::string& name) const
{
    return location + "/" + name + kPresetExtension;
}

std::vector<PresetBrowser::Entry> PresetBrowser::list() const
{
    std::vector<Entry> out;
    if (location.empty())
        return out;
    const size_t extLength = std::strlen(kPresetExtension);
    std::string reason;
    for (const std::string& file : files->listFiles(location)) {
        if (file.size() <= extLength || file.compare(file.size() - extLength, extLength, kPresetExtension) != 0)
            continue;
        std::string name = file.substr(0, file.size() - extLength);
        if (isValidPresetName(name, reason))
            out.push_back(Entry{name, pathOf(name)});
    }
    return out;
}

std::string PresetBrowser::currentName() const
{
    if (!selectClient)
        return std::string();
    IPtr<IPath> current(selectClient->getCurrentPath(), false);
    if (!current)
        return std::string();
    std::vector<std::string> want, have;
    if (!HostFileSystem::splitPath(current->getText(), want))
        return std::string();
    for (const Entry& e : list())
        if (HostFileSystem::splitPath(e.path, have) && have == want)
            return e.name;
    return std::string();
}

bool PresetBrowser::pick(const std::string& name, std::string& error)
{
    if (!selectClient) {
        error = "this pane loads no presets";
        return false;
    }
    bool listed = false;
    for (const Entry& e : list())
        listed = listed || e.name == name;
    if (!listed) {
        error = "no preset \"" + name + "\"";
        return false;
    }
    if (!sessionOpen)
        sessionOpen = selectClient->beforeSelect() == resultOk;
    IPtr<HostPath> path(new HostPath(pathOf(name)), false);
    const ResultCode applied = selectClient->apply(path);
    if (applied != resultOk) {
        error = "the preset \"" + name + "\" could not be loaded";
        // The pane answers a preset of an effect it does not load so.
        if (applied == invalidArgument)
            error += ": it holds the settings of another effect";
        return false;
    }
    return true;
}

bool PresetBrowser::reset(std::string& error)
{
    if (!selectClient || !sessionOpen) {
        error = "nothing to go back to";
        return false;
    }
    sessionOpen = false;
    if (selectClient->reset() != resultOk) {
        error = "the state before browsing could not be restored";
        return false;
    }
    return true;
}

bool PresetBrowser::save(const std::string& name, std::string& error)
{
    if (!createClient) {
        error = "this pane saves no presets";
        return false;
    }
    if (!isValidPresetName(name, error))
        return false;
    if (location.empty()) {
        error = "this pane has no preset folder";
        return false;
    }
    IPtr<HostPath> path(new HostPath(pathOf(name)), false);
    std::string file;
    if (!files->resolve(path->getText(), file, error))
        return false;
    IPtr<MediaAttributes> attributes(new MediaAttributes, false);
    files->clearError();
    if (createClient->create(path, attributes) != resultOk) {
        error = "the preset \"" + name + "\" could not be saved";
        if (!files->lastError().empty())
            error += ": " + files->lastError();
        return false;
    }
    sessionOpen = false;
    return true;
}

} // namespace stavio
