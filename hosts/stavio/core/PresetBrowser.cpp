/*
 * Lists, loads and saves the presets of one plug-in pane. The pane supplies the folder and two
 * clients: the select client applies presets and the create client writes them. Names shown to the
 * user come from gather, which maps them to paths; pick and load both end in apply. The first
 * apply opens a browsing session, so that reset can bring back the state before it; a save, a
 * reset or the loss of the select client closes the session.
 */
#include "PresetBrowser.h"

#include "MixerPresets.h"
#include "Text.h"

#include <algorithm>

#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace stavio {

// The name becomes part of a path in pathOf, so whatever could lead out of the preset folder is
// refused. reason is written only when the answer is false.
bool isValidPresetName(const std::string& name, std::string& reason)
{
    if (name.empty()) {
        reason = "a preset needs a name";
        return false;
    }
    // Counted in bytes, not characters; this leaves room for the extension within the 255 bytes
    // Linux file systems commonly allow for a name.
    if (name.size() > 200) {
        reason = "the name is too long";
        return false;
    }
    // ".." is refused anywhere in the name, so "a..b" is not accepted either.
    if (name[0] == '.' || name.find("..") != std::string::npos) {
        reason = "a name may not start with \".\" or hold \"..\"";
        return false;
    }
    // Read as unsigned: in a signed char, bytes from 0x80 up would be negative and non-ASCII
    // letters would be taken for control characters.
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
    // A known name is overwritten in place, so names stay unique and keep the order in which they
    // were first set.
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
    // The view holds a reference, so the browser outlives each of its views.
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
    // The out pointer is already null here, so a caller asking for another view does not read a
    // stale one.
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
    // Without a client nobody can restore the earlier state, so the session ends with it.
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

// With location "Presets/Foo" and name "Warm" this gives "Presets/Foo/Warm" plus the extension.
std::string PresetBrowser::pathOf(const std::string& name) const
{
    return location + "/" + name + kPresetExtension;
}

// The last part of the location stands for the plug-in: "Presets/Foo" gives "Foo", and a location
// without a slash is taken whole.
std::string PresetBrowser::pluginName() const
{
    const size_t slash = location.rfind('/');
    return slash == std::string::npos ? location : location.substr(slash + 1);
}

namespace {

// The last folder a preset was loaded from by path, for every pane alike.
std::string& lastLoadFolder()
{
    // Made at the first call, empty, and kept until the process ends; it is not saved anywhere
    // here.
    static std::string folder;
    return folder;
}

bool hasPresetExtension(const std::string& file)
{
    const size_t n = std::strlen(kPresetExtension);
    // The file must be longer than the extension, so a file named only with the extension does not
    // count as a preset.
    return file.size() > n && file.compare(file.size() - n, n, kPresetExtension) == 0;
}

// The preset files of an absolute folder: regular files only (no links, no
// hidden files), sorted.
std::vector<std::string> presetFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        struct stat st;
        // lstat looks at the entry itself, so a link to a preset fails the regular-file test,
        // where stat would follow it.
        if (name.empty() || name[0] == '.' || !hasPresetExtension(name) ||
            ::lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<PresetBrowser::Entry> PresetBrowser::list() const
{
    return gather(true);
}

// Gathers from three places in a fixed order: the pane's own folder, sibling folders, then the
// mixer's folder. With loadable false, files with a preset problem stay in the list, so that pick
// can try them and report the reason. Entries are not checked for equal names; pick takes the
// first.
std::vector<PresetBrowser::Entry> PresetBrowser::gather(bool loadable) const
{
    std::vector<Entry> out;
    if (location.empty())
        return out;
    const size_t extLength = std::strlen(kPresetExtension);
    const std::string plugin = pluginName();
    // Only presets that load are offered: whole files of a class the pane's
    // plug-in loads.
    auto loads = [&](const std::string& relative) {
        std::string real, why;
        // The path has to resolve in both modes; only the check of the contents depends on
        // loadable. An empty text from presetProblem means there is no problem.
        return files->resolve(relative, real, why) && (!loadable || presetProblem(real, plugin).empty());
    };
    std::string reason;
    for (const std::string& file : files->listFiles(location)) {
        if (!hasPresetExtension(file))
            continue;
        std::string name = file.substr(0, file.size() - extLength);
        // Files put into the folder by other means are held to the same name rules as save, so
        // each plain name listed is one save would accept.
        if (isValidPresetName(name, reason) && loads(pathOf(name)))
            out.push_back(Entry{name, pathOf(name)});
    }
    // Presets of other places, only of a class the pane's plug-in loads.
    const std::string parent = location.substr(0, location.size() - plugin.size());
    // parent keeps its final slash: "Presets/Foo" less the 3 characters of "Foo" is "Presets/",
    // and sibling "Bar" gives "Presets/Bar". Its preset "Warm" is shown as "Warm (Bar)", which
    // tells it from the pane's own "Warm".
    for (const std::string& sibling : presetSiblingsOf(plugin)) {
        const std::string folder = parent + sibling;
        for (const std::string& file : files->listFiles(folder)) {
            const std::string relative = folder + "/" + file;
            if (hasPresetExtension(file) && loads(relative))
                out.push_back(Entry{file.substr(0, file.size() - extLength) + " (" + sibling + ")", relative});
        }
    }
    const std::string mixer = mixerPresetFolder(plugin);
    // These paths are used as they are, without files->resolve; an empty folder name simply adds
    // no entries.
    for (const std::string& file : presetFilesIn(mixer)) {
        const std::string path = mixer + "/" + file;
        if (!loadable || presetProblem(path, plugin).empty())
            out.push_back(Entry{file.substr(0, file.size() - extLength) + " (mixDeck ZQ640)", path});
    }
    return out;
}

// Finds the listed entry whose path is the client's current one; an empty answer means no client,
// no current path, or a preset that is not in the list.
std::string PresetBrowser::currentName() const
{
    if (!selectClient)
        return std::string();
    IPtr<IPath> current(selectClient->getCurrentPath(), false);
    if (!current)
        return std::string();
    const std::string text = current->getText();
    std::vector<std::string> want, have;
    // A text splitPath accepts is compared part by part, so differences in spelling that the split
    // removes do not matter. Other texts must equal the entry's path exactly.
    const bool relative = HostFileSystem::splitPath(text, want);
    for (const Entry& e : list()) {
        if (!relative ? e.path == text : HostFileSystem::splitPath(e.path, have) && have == want)
            return e.name;
    }
    return std::string();
}

// The caller must have checked selectClient, as pick and load do; it is used here without a test.
// path may be absolute or relative to the host file system, and shown is only for the messages.
bool PresetBrowser::apply(const std::string& path, const std::string& shown, std::string& error)
{
    // beforeSelect is called once for a run of presets, so after trying three of them reset goes
    // back to the state before the first. If the client refuses, the preset is still applied, but
    // no session is open and the next apply asks again.
    if (!sessionOpen)
        sessionOpen = selectClient->beforeSelect() == resultOk;
    if (!path.empty() && path[0] == '/') {
        // Only a regular file of the user's is read, and never waited on.
        struct stat st;
        // This also turns away links and pipes; opening a pipe could block until something writes
        // to it.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "the preset \"" + shown + "\" could not be loaded: it is not a regular file";
            return false;
        }
        files->grantRead(path);
    }
    IPtr<HostPath> target(new HostPath(path), false);
    // Cleared so that an error found after the apply comes from this attempt and not from an
    // earlier one.
    files->clearError();
    const ResultCode applied = selectClient->apply(target);
    if (applied != resultOk) {
        error = "the preset \"" + shown + "\" could not be loaded";
        // The pane answers a preset of an effect it does not load so.
        if (applied == invalidArgument) {
            error += ": it holds the settings of another effect";
        } else if (!files->lastError().empty()) {
            error += ": " + files->lastError();
        } else {
            // The file opened: what it holds says why, else the effect refused it.
            std::string real = path, why;
            // An absolute path is inspected directly, a relative one through its resolved path. If
            // resolving fails, the reason it left in why is the one shown.
            if ((!path.empty() && path[0] == '/') || files->resolve(path, real, why))
                why = presetProblem(real, pluginName());
            error += ": " + (why.empty() ? std::string("the effect refused the settings it holds") : why);
        }
        return false;
    }
    return true;
}

// Needs a name exactly as listed, with any "(...)" suffix, since that is what is compared.
bool PresetBrowser::pick(const std::string& name, std::string& error)
{
    if (!selectClient) {
        error = "this pane loads no presets";
        return false;
    }
    // One listed before and damaged since is tried, and says why it fails.
    for (const Entry& e : gather(false))
        if (e.name == name)
            return apply(e.path, name, error);
    error = "no preset \"" + name + "\"";
    return false;
}

bool PresetBrowser::load(const std::string& file, std::string& error)
{
    if (!selectClient) {
        error = "this pane loads no presets";
        return false;
    }
    if (file.empty() || file[0] != '/') {
        error = "no preset file \"" + file + "\"";
        return false;
    }
    // The leading slash was checked above, so rfind finds one. "/a" has its slash at 0 and gives
    // the folder "/"; "/x/y/a" gives "/x/y".
    const size_t slash = file.rfind('/');
    // Remembered before the preset is applied, so a file that fails to load still sets the folder
    // for the next time.
    lastLoadFolder() = slash == 0 ? std::string("/") : file.substr(0, slash);
    return apply(file, file.substr(slash + 1), error);
}

std::string PresetBrowser::loadFolder() const
{
    // Until some pane has loaded a file by path, the mixer's folder for this plug-in is proposed.
    return lastLoadFolder().empty() ? mixerPresetFolder(pluginName()) : lastLoadFolder();
}

bool PresetBrowser::reset(std::string& error)
{
    if (!selectClient || !sessionOpen) {
        error = "nothing to go back to";
        return false;
    }
    // Closed before the attempt: a failed reset cannot be repeated, and the next preset starts a
    // new session with its own beforeSelect.
    sessionOpen = false;
    if (selectClient->reset() != resultOk) {
        error = "the state before browsing could not be restored";
        return false;
    }
    return true;
}

// Checks run from the cheapest to the file system, and the client is asked to write only after all
// have passed. Each failure leaves its reason in error.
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
    // Resolving before the create call catches a path the file system refuses, with its own
    // reason; the resolved path itself is not used further.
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
    // After a save, reset has nothing to go back to, and the next preset applied starts from the
    // state at that time.
    sessionOpen = false;
    return true;
}

} // namespace stavio
