// The host's preset browser of a pane: lists the preset files of its
// location (a folder under the host's data folder), loads a picked one
// through the pane's select client, goes back to the state before the first
// pick on reset, and has the create client write a new preset under a name
// the user gives. The Qt front-end shows it; this part has no Qt.
#pragma once

#include "FileSystem.h"

#include "stavio/imedia.h"

#include <string>
#include <utility>
#include <vector>

namespace stavio {

using namespace Ostrel;

// Extension of the preset files the browser lists and writes.
constexpr const char* kPresetExtension = ".qpxpreset";

// A name the user typed becomes a file name: refused when empty, longer
// than 200 bytes, with "/", "..", a leading "." or a control character; the
// reason in reason.
// [any thread]
bool isValidPresetName(const std::string& name, std::string& reason);

// The attributes of a preset being created; texts are kept as copies.
// [main thread] all methods.
class MediaAttributes final : public StMedia::IAttributes {
public:
    MediaAttributes() = default;
    int32 countAttributes() override { return int32(entries.size()); }
    ResultCode getAttribute(const char8* name, FVariant& value) override;
    ResultCode setAttribute(const char8* name, const FVariant& value, int32 flags) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    struct Entry {
        std::string name;
        FVariant value;
        int32 flags;
    };
    const std::vector<Entry>& getEntries() const { return entries; }
    const Entry* find(const std::string& name) const;

private:
    ~MediaAttributes() = default;
    int32 refCount = 1;
    std::vector<Entry> entries;
};

DECLARE_CLASS_IID(PresetBrowserView, 0xCC8B8B3D, 0x98754E16, 0x9300D6EA, 0x0889AC67)

class PresetBrowser;

// The "presets" view: a handle on its browser for the front-end.
// [main thread] all methods.
class PresetBrowserView final : public FUnknown {
public:
    explicit PresetBrowserView(PresetBrowser* browser);
    PresetBrowser* getBrowser() const { return browser; }
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    QPX_INTERFACE_IID(PresetBrowserView)

private:
    ~PresetBrowserView();
    int32 refCount = 1;
    PresetBrowser* browser;  // one reference
};

// [main thread] all methods.
class PresetBrowser final : public StMedia::IMediaPresetCtrl {
public:
    explicit PresetBrowser(HostFileSystem* files);

    ResultCode createView(const char8* name, void* rect, FUnknown** view) override;
    ResultCode setCreateClient(StMedia::IMediaCreateClient* client) override;
    ResultCode setSelectClient(StMedia::IMediaSelectClient* client) override;
    ResultCode setPresetLocation(const char16* location) override;
    ResultCode setIdentityKey(const char8* key) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    struct Entry {
        std::string name;  // as shown, without the extension
        std::string path;  // relative to the data folder, or absolute
    };
    // The presets of the location, sorted by name; then those the pane's
    // plug-in also loads from the other strip width's location and from the
    // mixer's folder of the same effect, each named with its place. Only
    // whole preset files of a class the plug-in loads are listed.
    std::vector<Entry> list() const;
    // Loads any preset file (an absolute path the user picked); the state
    // before the first pick of a session is kept for reset.
    bool load(const std::string& file, std::string& error);
    // The folder a file dialog for load starts in: the last one loaded
    // from, at first the mixer's folder of this effect.
    std::string loadFolder() const;
    // The entry the select client is at now; empty when none of the list.
    std::string currentName() const;
    // Loads a listed preset; the state before the first pick of a session
    // is kept for reset.
    bool pick(const std::string& name, std::string& error);
    // Back to the state before the first pick; ends the session.
    bool reset(std::string& error);
    // Writes the client's state as a new preset (one of that name is
    // replaced, whole or not at all); ends the session.
    bool save(const std::string& name, std::string& error);
    bool browsing() const { return sessionOpen; }

    const std::string& getLocation() const { return location; }
    const std::string& getIdentityKey() const { return identityKey; }
    bool canSelect() const { return selectClient != nullptr; }
    bool canCreate() const { return createClient != nullptr; }
    HostFileSystem* getFileSystem() const { return files; }

private:
    ~PresetBrowser();
    std::string pathOf(const std::string& name) const;
    // The list's entries; with loadable false also the files that are no
    // preset the plug-in loads.
    std::vector<Entry> gather(bool loadable) const;
    // The plug-in's name: the location's last part.
    std::string pluginName() const;
    bool apply(const std::string& path, const std::string& shown, std::string& error);

    int32 refCount = 1;
    HostFileSystem* files;  // one reference
    StMedia::IMediaCreateClient* createClient = nullptr;  // lent
    StMedia::IMediaSelectClient* selectClient = nullptr;  // lent
    std::string location;
    std::string identityKey;
    bool sessionOpen = false;
};

} // namespace stavio
