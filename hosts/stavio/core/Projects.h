// Projects of the host: each has a title, a file, a dirty flag, the
// extensions' project attributes and the tracks of the mixer. The project
// file is a line file:
//   stavio-project 1
//   title<TAB>...
//   samplerate<TAB>48000
//   track<TAB>in|out<TAB>name<TAB>port name...
//   pane<TAB>name (an input track whose pane was open)
//   attributes
//     i<TAB>key<TAB>1 / f / s / u / b (hex) / object<TAB>key ... end
//   end
#pragma once

#include "HostAttributes.h"
#include "Text.h"
#include "stavio/iproject.h"

#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [any thread] a plain value.
struct TrackConfig {
    std::string name;
    bool input = true;
    std::vector<std::string> ports;  // UTF-8 port names
    bool operator==(const TrackConfig& o) const { return name == o.name && input == o.input && ports == o.ports; }
};

// [main thread] all methods.
class Project final : public IProject2, public IProjectObject {
public:
    explicit Project(const std::string& title);

    // IProject, IProject2
    const char16* getTitle() override { return title.c_str(); }
    const char8* getPath() override { return path.c_str(); }
    bool isActive() override { return active; }
    ResultCode save() override;
    ResultCode saveAs(const char8* path) override;
    int32 getSampleRate() override { return sampleRate; }
    int32 countTracks() override { return int32(tracks.size()); }
    int32 isLoadedFromFile() override { return loadedFromFile ? 1 : 0; }
    ResultCode reserved11() override { return notImplemented; }
    ResultCode reserved12() override { return notImplemented; }
    ResultCode reserved13() override { return notImplemented; }
    ResultCode reserved14() override { return notImplemented; }
    ResultCode reserved15() override { return notImplemented; }
    ResultCode reserved16() override { return notImplemented; }
    ResultCode reserved17() override { return notImplemented; }
    ResultCode reserved18() override { return notImplemented; }
    ResultCode addStorageNotification(IProjectStorageNotification* n) override;
    ResultCode removeStorageNotification(IProjectStorageNotification* n) override;
    bool isDirty() override { return dirty; }
    ResultCode setDirty(bool d) override;
    // IProjectObject
    ResultCode setProjectAttribute(const char8* key, const FVariant& value, int32 flags) override;
    ResultCode getProjectAttribute(const char8* key, FVariant& value) override;
    ResultCode removeProjectAttribute(const char8* key) override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return uint32(FUnknown::atomicAdd(refCount, 1)); }
    uint32 release() override;

    // Reads a project file; false with the reason, and nothing made, when it
    // is missing, not a plain file, larger than kMaxFileBytes or kMaxLines,
    // malformed or cut short.
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;
    static constexpr size_t kMaxLines = 1000000;
    static IPtr<Project> load(const std::string& path, std::string& error);
    // Writes the file: storage notifications first (before save), then the
    // file beside its place, moved there when complete; dirty is cleared
    // only on success. Refused when the attributes are more than a project
    // file may hold (HostAttributes::kMaxEntries), or the file would be more
    // than load takes (kMaxFileBytes, kMaxLines).
    bool write(const std::string& path, std::string& error);

    std::string titleText() const { return toUtf8(title); }
    void setActive(bool a) { active = a; }
    void setSampleRate(int32 r) { sampleRate = r; }
    const std::vector<TrackConfig>& getTracks() const { return tracks; }
    void setTracks(const std::vector<TrackConfig>& t);
    // The input tracks whose panes were open at the last save (or in the file).
    const std::vector<std::string>& getOpenPanes() const { return openPanes; }
    void setOpenPanes(const std::vector<std::string>& tracks) { openPanes = tracks; }
    HostAttributes* getAttributes() const { return attributes; }
    const std::string& lastError() const { return error; }

private:
    ~Project();
    int32 refCount = 1;
    Text16 title;
    std::string path;
    bool active = false;
    bool dirty = false;
    bool loadedFromFile = false;
    int32 sampleRate = 48000;
    std::vector<TrackConfig> tracks;
    std::vector<std::string> openPanes;
    HostAttributes* attributes;  // project object attributes, owned
    std::vector<IProjectStorageNotification*> storageNotifications;  // held
    std::string error;
};

} // namespace stavio
