/*
 * Builds the host's services, joins them with callbacks, hands them to extensions and takes them
 * apart again. The constructor makes a service after those it is given, then fills the device list
 * and selects an audio device. createHostObject answers an interface id with a shared service or a
 * fresh object. pumpIdle, on the main thread, moves deferred updates, the platform, track panes
 * and plug-in timers forward. shutdown ends projects, panes and modules while the services still
 * exist; the destructor makes sure it has run before releasing them.
 */
#include "StavioHost.h"

#include "ThreadRule.h"

#include "CFRunLoop.h"

#include "HostApplication.h"
#include "HostAttributes.h"
#include "MemoryStream.h"
#include "PresetBrowser.h"
#include "stavio/PresetPlaces.h"

#include <algorithm>
#include <cstdlib>

namespace stavio {

// ---- host ----------------------------------------------------------------------------

StavioHost::StavioHost(const HostOptions& o)
    : options(o), name(toText16(o.name)), version(toText16(o.version))
{
    platform = new Platform;
    pool = new DefaultPool(o.poolPath);
    translator = new Translator;
    files = new HostFileSystem(o.dataFolder.empty() ? hostDataFolder() : o.dataFolder);
    updates = new UpdateHandler;
    portRegistry = new PortRegistry(updates);
    // The callback uses mixer, which is made further down, so nothing may trigger it before then;
    // the first device selection comes at the end of the constructor.
    audio = new AudioDeviceManager(o.drivers, [this] { mixer->refreshPorts(true); });
    // Answers 0 for a driver other than kInterfaceDriver. The DriverRate is made at the first
    // question about that driver, so a host that never uses it makes none.
    if (o.followDriverRate)
        audio->deviceRate = [this](const std::string& driver) {
            if (driver != kInterfaceDriver)
                return int32(0);
            if (!driverRate)
                driverRate.reset(new DriverRate);
            return int32(driverRate->read());
        };
    factory = new CrossModuleFactory;
    plugInObjects = new qpx3host::HostApplication;
    alerts = new AlertService(windows, log);
    mixer.reset(new MixerTracks(portRegistry, updates, audio));
    projects = new ProjectService(*mixer, audio, log);
    devices = new DeviceService(factory, context(), log);
    loader.reset(new ModuleLoader(factory, context(), log));
    panes.reset(new PaneHost(loader->getModules()));
    trackPanes.reset(new TrackPanes(windows, *mixer, log));
    // The panes and the controllers behind them are the current project's:
    // they go with it, and the next project's channels get their own.
    projects->leaving = [this] {
        trackPanes->closeAll();
        devices->removeSubControllers();
    };
    projects->openPanes = [this] { return trackPanes->openTracks(); };
    projects->panesToOpen = [this](const std::vector<std::string>& tracks) { trackPanes->openWhenServed(tracks); };
    trackPanes->whyNoEditor = [this]() {
        const std::vector<std::string>& missing = factory->getMissingClasses();
        if (missing.empty())
            return std::string();
        std::string folders;
        for (const std::string& f : plugInFolders)
            folders += (folders.empty() ? "" : ", ") + f;
        return "no plug-in module offers the effect it needs (class " + missing.back() + "); " +
               (folders.empty() ? std::string("no plug-in folder was loaded.")
                                : "the plug-in folder " + folders + " has none.");
    };

    devices->addDevice(mixer->getMixerDevice());
    for (const char* other : {"Midi Mixer", "QPX Control Room"}) {
        Node* d = new Node(other, "MixerDevice");
        Node* c = new Node("Channels", "Folder");
        d->addChild(c);
        c->release();
        devices->addDevice(d);
        d->release();
    }
    if (!options.drivers.empty()) {
        // With no remembered name, or one that select refuses, the first driver is taken.
        const char* kept = options.rememberAudioDevice ? pool->getString(kSettingsGroup, kAudioDeviceKey) : nullptr;
        if (!kept || !audio->select(kept))
            audio->select(options.drivers.front().name);
    }
    // Set after the selection above, so a fallback to the first driver is not itself stored over
    // the remembered name.
    if (options.rememberAudioDevice)
        audio->selected = [this](const std::string& driver) {
            if (pool->setString(kSettingsGroup, kAudioDeviceKey, driver.c_str()) != resultOk)
                log.line("the audio device \"" + driver + "\" is not kept for the next start: " + pool->lastError());
        };
}

// leaving uses trackPanes and devices, and deviceRate uses driverRate, so each callback is cleared
// before what it uses goes. The loader goes before the factory it was given, the projects before
// the mixer they refer to, and the mixer before audio, the port registry and the updates.
StavioHost::~StavioHost()
{
    shutdown();
    projects->leaving = nullptr;
    trackPanes.reset();
    audio->selected = nullptr;
    audio->deviceRate = nullptr;
    driverRate.reset();
    panes.reset();
    loader.reset();
    devices->clearDevices();
    devices->release();
    projects->release();
    mixer.reset();
    plugInObjects->release();
    factory->release();
    audio->release();
    portRegistry->release();
    updates->release();
    alerts->release();
    translator->release();
    files->release();
    pool->release();
    platform->release();
}

uint32 StavioHost::release()
{
    // atomicAdd gives the count after the change, so whoever brings it to 0 deletes the host. That
    // may run shutdown, so the last release belongs on the main thread.
    int32 left = FUnknown::atomicAdd(refCount, -1);
    if (left == 0) {
        delete this;
        return 0;
    }
    return uint32(left);
}

ResultCode StavioHost::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IHostClasses>(_iid, obj, this) || queryInterfaceAs<IHostApplicationW>(_iid, obj, this) ||
        queryInterfaceAs<Qpx::IHostApplication>(_iid, obj, this))
        return resultOk;
    // Answered with context(), the same pointer the services are given, so callers that compare
    // FUnknown pointers see one identity.
    if (FUID(_iid) == FUnknown::iid) {
        addRef();
        *obj = context();
        return resultOk;
    }
    *obj = nullptr;
    return noInterface;
}

const char16* StavioHost::getApplicationVersion()
{
    return options.noVersion ? nullptr : version.c_str();
}

// String128 has room for 128 units, so a name of 200 is cut to 127 and the terminating zero goes
// to text[127].
ResultCode StavioHost::getName(Qpx::String128 text)
{
    if (!text)
        return invalidArgument;
    // Cut to the buffer, always terminated.
    const size_t n = std::min(name.size(), size_t(127));
    std::copy(name.begin(), name.begin() + std::ptrdiff_t(n), text);
    text[n] = 0;
    return resultOk;
}

ResultCode StavioHost::createInstance(TUID cid, TUID _iid, void** obj)
{
    // The same classes qpx3host makes for the plug-ins it hosts.
    return plugInObjects->createInstance(cid, _iid, obj);
}

template <class I, class O>
static ResultCode handOut(O* object, void** obj)
{
    object->addRef();
    *obj = static_cast<I*>(object);
    return resultOk;
}

// Shared services go out with a reference added, by queryInterface or handOut. Objects made with
// new go out without addRef: the caller takes over their first reference. An id matched nowhere
// gives resultFalse with obj null.
ResultCode StavioHost::createHostObject(const TUID _iid, void** obj)
{
    if (!_iid || !obj)
        return invalidArgument;
    *obj = nullptr;
    FUID id(_iid);
    if (id == IPlatform::iid || id == IPlatform2::iid)
        return platform->queryInterface(_iid, obj);
    if (id == IDefaultPool::iid || id == IDefaultPool3::iid)
        return pool->queryInterface(_iid, obj);
    if (id == ITranslator::iid || id == ITranslator2::iid)
        return translator->queryInterface(_iid, obj);
    if (id == IAlert::iid)
        return handOut<IAlert>(alerts, obj);
    if (id == IHostApplicationW::iid)
        return handOut<IHostApplicationW>(this, obj);
    if (id == IProjectInformation::iid)
        return handOut<IProjectInformation>(projects, obj);
    if (id == IDeviceList::iid || id == IDeviceList2::iid)
        return devices->queryInterface(_iid, obj);
    if (id == IPortRegistry2::iid)
        return handOut<IPortRegistry2>(portRegistry, obj);
    if (id == IUpdateHandler::iid)
        return handOut<IUpdateHandler>(updates, obj);
    if (id == IAudioDeviceManager::iid)
        return handOut<IAudioDeviceManager>(audio, obj);
    if (id == IComponentFactory::iid)
        return handOut<IComponentFactory>(factory, obj);
    if (id == IGuiDescription::iid) {
        *obj = static_cast<IGuiDescription*>(new GuiDescription(windows));
        return resultOk;
    }
    if (id == IBusDescriptor::iid) {
        *obj = static_cast<IBusDescriptor*>(new BusDescriptor);
        return resultOk;
    }
    if (id == IAttributes::iid || id == IAttributes2::iid) {
        *obj = static_cast<IAttributes2*>(new HostAttributes);
        return resultOk;
    }
    if (id == IFileSystem::iid)
        return handOut<IFileSystem>(files, obj);
    if (id == IPath::iid) {
        *obj = static_cast<IPath*>(new HostPath);
        return resultOk;
    }
    if (id == StMedia::IMediaPresetCtrl::iid) {
        *obj = static_cast<StMedia::IMediaPresetCtrl*>(new PresetBrowser(files));
        return resultOk;
    }
    if (id == StMedia::IAttributes::iid) {
        *obj = static_cast<StMedia::IAttributes*>(new MediaAttributes);
        return resultOk;
    }
    if (id == IBStream::iid) {
        *obj = static_cast<IBStream*>(new qpx3host::MemoryStream);
        return resultOk;
    }
    if (HostValue* v = HostValue::createForInterface(_iid)) {
        *obj = static_cast<IValue2*>(v);
        return resultOk;
    }
    return resultFalse;
}

// ---- shutdown and idle ------------------------------------------------------------

void StavioHost::shutdown()
{
    if (shutDown)
        return;
    ZQ_EXPECT_MAIN_THREAD();
    // Set before the work, because endClasses below pumps the host: a nested shutdown returns at
    // once, pumpModalIdle does nothing and followDriverRate leaves the rate alone.
    shutDown = true;
    // Projects go first, so extensions see them removed while they live.
    projects->closeAll();
    trackPanes->closeAll();  // their windows hold the extensions' controllers
    loader->endClasses(options.terminateRetries, [this] { pumpIdle(); });
    devices->clearEntries();
    // Runs over a copy, since closing a window can change the list of open ones.
    for (Window* w : std::vector<Window*>(windows.openWindows()))
        w->close(true);
    // Notifications, idle handlers, queued updates and controllers can lead into module code, so
    // they are dropped while it is still loaded; unload has to stay last.
    projects->dropNotifications();
    platform->clearIdleHandlers();
    updates->clear();
    devices->removeSubControllers();
    panes->closeAll();
    loader->unload();
}

// Also runs while shutdown ends the classes, so a step added here must cope with a host whose
// projects and track panes are already closed.
void StavioHost::pumpIdle()
{
    ZQ_EXPECT_MAIN_THREAD();
    updates->flushDeferred();
    platform->pump();
    trackPanes->follow();
    followDriverRate();
    // The timers of the hosted plug-ins (their controllers' and editors')
    // live on this thread's run loop: fire those that are due, wait for none.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
}

// A reduced round: track panes are not followed, the sample rate is not looked at and the run loop
// is not turned, so hosted plug-ins' timers do not fire from here.
void StavioHost::pumpModalIdle()
{
    ZQ_EXPECT_MAIN_THREAD();
    if (shutDown)
        return;
    updates->flushDeferred();
    platform->pump();
}

} // namespace stavio

namespace stavio {

void StavioHost::followDriverRate()
{
    if (!options.followDriverRate || shutDown)
        return;
    // Looked at every half second: the driver keeps the record, asking is cheap.
    const auto now = std::chrono::steady_clock::now();
    if (now < nextRateLook)
        return;
    // Counted from now, not from the last deadline, so a long stall is followed by one look and no
    // series to catch up: due at 500 ms but called at 1700, the next is due at 2200.
    nextRateLook = now + std::chrono::milliseconds(500);
    if (audio->followDevice())
        log.line("sample rate " + std::to_string(audio->getSampleRate()) + " Hz, the device's");
}

} // namespace stavio
