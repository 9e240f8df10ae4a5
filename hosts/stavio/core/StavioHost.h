// The Stavio stand-in host: the context the extension modules and the
// plug-ins they host are initialised with (IHostClasses, IHostApplicationW,
// Qpx::IHostApplication). Everything runs on the host's main (UI) thread;
// the idle pump is driven by the program's loop (or a test).
#pragma once

#include "AlertService.h"
#include "DefaultPool.h"
#include "DeviceService.h"
#include "DriverRate.h"
#include "FileSystem.h"
#include "Gui.h"
#include "HostLog.h"
#include "MixerTracks.h"
#include "ModuleLoader.h"
#include "Panes.h"
#include "Platform.h"
#include "Presenter.h"
#include "ProjectService.h"
#include "TrackPanes.h"
#include "Translator.h"

#include "CrossModuleFactory.h"

#include "sdk/component/interfaces/ihostapplication.h"
#include "stavio/StavioInterfaces.h"

#include <chrono>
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
    // The audio device's sample rate follows what the interface's driver
    // reports while its driver is the host's ("Ostrel ZQ640").
    bool followDriverRate = false;
    // The audio device selected last is kept in the default pool (group
    // kSettingsGroup, key kAudioDeviceKey) and selected again at the next
    // start, as a DAW keeps its audio settings.
    bool rememberAudioDevice = false;
};

constexpr const char* kSettingsGroup = "Stavio";
constexpr const char* kAudioDeviceKey = "AudioDevice";

// The host is the context its modules are initialised with and the
// component factory's host classes; the services it hands out are objects
// of their own that it composes: alerts, projects, devices and the device
// menu, the mixer's tracks, the loaded modules, windows and panes; callers
// use those services themselves.
// [main thread] all methods but the host-class and application calls.
class StavioHost final : public IHostClasses, public IHostApplicationW, public Qpx::IHostApplication {
public:
    explicit StavioHost(const HostOptions& options);
    // Shut down first (shutdown()); the host object lives until its last reference goes.

    // [any thread] IHostClasses: the host's services, and new host objects
    // (the extension asks from its device threads too).
    ResultCode createHostObject(const TUID _iid, void** obj) override;
    // [any thread] IHostApplicationW
    const char16* getApplicationName() override { return name.c_str(); }
    const char16* getApplicationVersion() override;
    // [any thread] Qpx::IHostApplication, for the plug-ins the extensions
    // host: the application name above, and the messages and attribute lists
    // a plug-in's processor and controller talk with (qpx3host's).
    ResultCode getName(Qpx::String128 name) override;
    ResultCode createInstance(TUID cid, TUID _iid, void** obj) override;
    // [any thread] the three of them.
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return uint32(FUnknown::atomicAdd(refCount, 1)); }
    uint32 release() override;

    FUnknown* context() { return static_cast<IHostClasses*>(this); }

    // ---- the services
    MixerTracks& getMixer() { return *mixer; }
    ModuleLoader& getModuleLoader() { return *loader; }
    ProjectService& getProjectService() { return *projects; }
    DeviceService& getDeviceService() { return *devices; }
    HostLog& getLog() { return log; }

    // ---- modules
    // Terminates the services (retrying while they answer 1, pumping idle in
    // between), the detectors and the device entries, closes the windows and
    // projects and unloads the modules.
    void shutdown();
    CrossModuleFactory* getFactory() const { return factory; }

    // ---- effect plug-ins in panes (modules loaded like the extensions)
    PaneHost& getPanes() { return *panes; }

    // ---- the panes of the input tracks, as a person opens them
    TrackPanes& getTrackPanes() { return *trackPanes; }
    // The folders the effect plug-ins were looked for in (said when an
    // editor cannot be opened).
    void notePlugInFolder(const std::string& dir) { plugInFolders.push_back(dir); }

    // ---- idle
    // The idle handlers, then the due timers of this thread's run loop.
    void pumpIdle();
    // Under a modal alert: the modules' idle handlers and the updates they
    // deferred, nothing that changes the host's own tracks and panes.
    void pumpModalIdle();
    // Whether the sample rate is the device's (its driver reports it): the
    // interface's driver is the host's and the host follows it.
    bool rateFollowsDevice() const { return audio->currentDeviceRate() != 0; }
    Platform* getPlatform() const { return platform; }
    // A script's hold of the display's input (hold-input): the windowed
    // host's loop takes none while it is on.
    void holdInput(bool on) { inputHeld = on; }
    bool isInputHeld() const { return inputHeld; }

    // ---- mixer
    PortRegistry* getPortRegistry() const { return portRegistry; }
    UpdateHandler* getUpdateHandler() const { return updates; }
    AudioDeviceManager* getAudioDevices() const { return audio; }

    // ---- windows, alerts, services
    WindowRegistry& getWindows() { return windows; }
    ScriptedAnswers& getAnswers() { return answers; }
    DefaultPool* getPool() const { return pool; }
    HostFileSystem* getFileSystem() const { return files; }

private:
    ~StavioHost();

    int32 refCount = 1;
    HostOptions options;
    Text16 name, version;
    HostLog log;

    Platform* platform;
    DefaultPool* pool;
    Translator* translator;
    HostFileSystem* files;
    UpdateHandler* updates;
    PortRegistry* portRegistry;
    AudioDeviceManager* audio;
    CrossModuleFactory* factory;
    Qpx::IHostApplication* plugInObjects;  // makes the messages and attribute lists

    ScriptedAnswers answers;
    HeadlessPresenter headless{answers};
    WindowRegistry windows{&headless};

    AlertService* alerts;
    std::unique_ptr<MixerTracks> mixer;
    ProjectService* projects;
    DeviceService* devices;
    std::unique_ptr<ModuleLoader> loader;
    std::unique_ptr<PaneHost> panes;
    std::unique_ptr<TrackPanes> trackPanes;
    std::vector<std::string> plugInFolders;
    std::unique_ptr<DriverRate> driverRate;  // made on first use
    std::chrono::steady_clock::time_point nextRateLook;
    void followDriverRate();
    bool shutDown = false;
    bool inputHeld = false;
};

} // namespace stavio
