// The Stavio stand-in host: the context the extension modules and the
// plug-ins they host are initialised with (IHostClasses, IHostApplicationW,
// Qpx::IHostApplication), the services it hands
// out, the modules it loads, its projects, mixer, audio devices, device menu
// and windows. Everything runs on the host's UI thread; the idle pump is
// driven by the program's loop (or a test).
#pragma once

#include "DefaultPool.h"
#include "FileSystem.h"
#include "Gui.h"
#include "Mixer.h"
#include "Panes.h"
#include "Platform.h"
#include "Presenter.h"
#include "Projects.h"
#include "Translator.h"

#include "CrossModuleFactory.h"
#include "Module.h"

#include "sdk/component/interfaces/ihostapplication.h"
#include "stavio/StavioInterfaces.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

struct HostOptions {
    std::string name = "Stavio";
    std::string version = "Version 6.0.2";  // the extensions read the number after the last blank
    bool noVersion = false;     // the version text is null
    std::string poolPath;       // the default pool's file; empty: in memory
    std::vector<AudioDriver> drivers = defaultAudioDrivers();
    int terminateRetries = 50;  // idle pumps while a module's terminate answers 1
    // The user data folder the extensions' files (presets) live in; empty:
    // $XDG_DATA_HOME/Stavio (~/.local/share/Stavio).
    std::string dataFolder;
};

class ProjectList;
class DeviceList;
class AlertService;

class StavioHost final : public IHostClasses, public IHostApplicationW, public Qpx::IHostApplication {
public:
    explicit StavioHost(const HostOptions& options);
    // Shut down first (shutdown()); the host object lives until its last reference goes.

    // IHostClasses
    ResultCode createHostObject(const TUID _iid, void** obj) override;
    // IHostApplicationW
    const char16* getApplicationName() override { return name.c_str(); }
    const char16* getApplicationVersion() override;
    // Qpx::IHostApplication, for the plug-ins the extensions host: the
    // application name above, and the messages and attribute lists a
    // plug-in's processor and controller talk with (qpx3host's).
    ResultCode getName(Qpx::String128 name) override;
    ResultCode createInstance(TUID cid, TUID _iid, void** obj) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return uint32(FUnknown::atomicAdd(refCount, 1)); }
    uint32 release() override;

    FUnknown* context() { return static_cast<IHostClasses*>(this); }

    // ---- modules
    // Loads every "*.bundle" of dir (name order), then creates and initialises
    // their "Service" and "Device Detection" classes. Errors of single modules
    // are logged and skipped; false when dir cannot be read.
    bool loadModules(const std::string& dir);
    bool loadModule(const std::string& path);
    // Terminates the services (retrying while they answer 1, pumping idle in
    // between), the detectors and the device entries, closes the windows and
    // projects and unloads the modules.
    void shutdown();
    size_t countServices() const { return services.size(); }
    IPluginBase* getService(size_t i) const { return i < services.size() ? services[i].object : nullptr; }
    CrossModuleFactory* getFactory() const { return factory; }
    const std::vector<std::unique_ptr<qpx3host::Module>>& getModules() const { return modules; }

    // ---- effect plug-ins in panes (modules loaded like the extensions)
    PaneHost& getPanes() { return panes; }

    // ---- idle
    // The idle handlers, then the due timers of this thread's run loop.
    void pumpIdle();
    Platform* getPlatform() const { return platform; }

    // ---- projects
    IPtr<Project> newProject(const std::string& title);
    IPtr<Project> openProject(const std::string& path, std::string& error);
    bool activate(Project* project);
    bool saveProject(const std::string& path, std::string& error);  // current project; empty path: its own
    bool closeProject(Project* project, bool force);
    Project* currentProject() const;
    const std::vector<IPtr<Project>>& getProjects() const;

    // ---- mixer
    Node* getMixerDevice() const { return mixer; }
    Node* getChannelsNode() const { return channelsNode; }
    bool addTrack(const TrackConfig& track);
    bool removeTrack(const std::string& name, bool input);
    bool assignTrackPorts(const std::string& name, bool input, const std::vector<std::string>& ports);
    Channel* findChannel(const std::string& name, bool input) const;
    const std::vector<TrackConfig>& getTracks() const { return tracks; }
    PortRegistry* getPortRegistry() const { return portRegistry; }
    UpdateHandler* getUpdateHandler() const { return updates; }
    AudioDeviceManager* getAudioDevices() const { return audio; }

    // ---- device menu
    std::vector<std::string> deviceMenu() const;
    bool openDeviceMenuEntry(const std::string& name);

    // ---- windows, alerts, services
    WindowRegistry& getWindows() { return windows; }
    void setPresenter(Presenter* p) { windows.setPresenter(p); }
    ScriptedAnswers& getAnswers() { return answers; }
    DefaultPool* getPool() const { return pool; }
    Translator* getTranslator() const { return translator; }
    HostFileSystem* getFileSystem() const { return files; }
    const std::vector<std::string>& getLog() const { return log; }
    void logLine(const std::string& line);

private:
    ~StavioHost();
    friend class ProjectList;
    friend class DeviceList;
    friend class AlertService;

    void refreshPorts(bool formatChanged);
    void syncChannels();
    void mixerChanged();
    void setTracks(const std::vector<TrackConfig>& tracks);
    std::vector<TrackConfig> defaultTracks() const;

    int32 refCount = 1;
    HostOptions options;
    Text16 name, version;
    std::vector<std::string> log;

    Platform* platform;
    DefaultPool* pool;
    Translator* translator;
    HostFileSystem* files;
    AlertService* alerts;
    UpdateHandler* updates;
    PortRegistry* portRegistry;
    AudioDeviceManager* audio;
    CrossModuleFactory* factory;
    Qpx::IHostApplication* plugInObjects;  // makes the messages and attribute lists
    ProjectList* projects;
    DeviceList* devices;
    Node* mixer;
    Node* channelsNode;
    std::vector<TrackConfig> tracks;  // of the mixer now

    ScriptedAnswers answers;
    HeadlessPresenter headless{answers};
    WindowRegistry windows{&headless};

    struct LoadedClass {
        IPluginBase* object;
        std::string name;
    };
    std::vector<std::unique_ptr<qpx3host::Module>> modules;
    std::vector<LoadedClass> services;
    std::vector<LoadedClass> detectors;
    PaneHost panes{modules};
    bool shutDown = false;
};

} // namespace stavio
