#include "StavioHost.h"

#include "CFRunLoop.h"

#include "HostApplication.h"
#include "HostAttributes.h"
#include "MemoryStream.h"
#include "PresetBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace stavio {

// ---- alerts ----------------------------------------------------------------------

class AlertService final : public IAlert {
public:
    explicit AlertService(StavioHost& h) : host(h) {}
    int32 showMessage(const char16* text, const char16* button, int32, int32) override
    {
        AlertRequest r;
        r.text = toUtf8(text);
        r.buttons.push_back(button ? toUtf8(button) : "OK");
        AlertAnswer a = ask(r);
        (void)a;
        return 1;
    }
    int32 askQuestion(const char16* text, const char16* b1, const char16* b2, const char16* checkText,
                      bool* checked) override
    {
        AlertRequest r;
        r.text = toUtf8(text);
        r.buttons.push_back(b1 ? toUtf8(b1) : "Yes");
        r.buttons.push_back(b2 ? toUtf8(b2) : "No");
        r.checkText = checkText ? toUtf8(checkText) : std::string();
        if (checked && r.checkText.empty())
            r.checkText = "Don't ask again";
        AlertAnswer a = ask(r);
        if (checked)
            *checked = a.checked;
        return a.button == 2 ? 2 : 1;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IAlert>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

private:
    ~AlertService() = default;
    AlertAnswer ask(const AlertRequest& r)
    {
        Presenter* p = host.windows.getPresenter();
        AlertAnswer a = p ? p->showAlert(r) : AlertAnswer{};
        if (a.button < 1 || a.button > int32(r.buttons.size()))
            a.button = 1;
        std::string line = "alert \"" + r.text + "\" [";
        for (size_t i = 0; i < r.buttons.size(); ++i)
            line += (i ? "|" : "") + r.buttons[i];
        line += "] -> " + r.buttons[size_t(a.button - 1)];
        if (!r.checkText.empty())
            line += a.checked ? " (checked)" : " (unchecked)";
        host.logLine(line);
        return a;
    }
    int32 refCount = 1;
    StavioHost& host;
};

// ---- projects --------------------------------------------------------------------

class ProjectList final : public IProjectInformation {
public:
    explicit ProjectList(StavioHost& h) : host(h) {}
    int32 countProjects() override { return int32(projects.size()); }
    IProject* getProject(int32 index) override
    {
        return index >= 0 && index < int32(projects.size()) ? projects[size_t(index)].get() : nullptr;
    }
    IProject* getCurrentProject() override { return current; }
    ResultCode addProjectNotification(IProjectNotification* n) override
    {
        if (!n)
            return invalidArgument;
        if (std::find(notifications.begin(), notifications.end(), n) != notifications.end())
            return resultFalse;
        n->addRef();
        notifications.push_back(n);
        return resultOk;
    }
    ResultCode removeProjectNotification(IProjectNotification* n) override
    {
        auto it = std::find(notifications.begin(), notifications.end(), n);
        if (it == notifications.end())
            return resultFalse;
        notifications.erase(it);
        n->release();
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IProjectInformation>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

    // Calls f for every notification still registered when its turn comes.
    template <class F>
    void each(F f)
    {
        auto now = notifications;
        for (auto* n : now) {
            if (std::find(notifications.begin(), notifications.end(), n) == notifications.end())
                continue;
            n->addRef();
            f(n);
            n->release();
        }
    }
    void clear()
    {
        auto old = std::move(notifications);
        notifications.clear();
        for (auto* n : old)
            n->release();
    }

    std::vector<IPtr<Project>> projects;
    Project* current = nullptr;

private:
    ~ProjectList() { clear(); }
    int32 refCount = 1;
    StavioHost& host;
    std::vector<IProjectNotification*> notifications;
};

// ---- device list and menu ----------------------------------------------------------

class DeviceList final : public IDeviceList2 {
public:
    explicit DeviceList(StavioHost& h) : host(h) {}
    int32 countDevices() override { return int32(roots.size()); }
    IDevice* getDevice(int32 index) override
    {
        return index >= 0 && index < int32(roots.size()) ? roots[size_t(index)] : nullptr;
    }
    IDevice* findDevice(const char8* n) override
    {
        for (Node* d : roots)
            if (n && std::strcmp(d->getName(), n) == 0)
                return d;
        return nullptr;
    }
    int32 countEntries() override { return int32(entries.size()); }
    DeviceEntry addDeviceEntry(const TUID cid, int32, int32) override
    {
        PClassInfo info;
        if (!cid || !host.factory->findClass(cid, info))
            return nullptr;
        void* obj = nullptr;
        if (host.factory->createInstance(cid, IPluginBase::iid, &obj) != resultOk || !obj)
            return nullptr;
        auto* base = static_cast<IPluginBase*>(obj);
        if (base->initialize(host.context()) != resultOk) {
            base->release();
            return nullptr;
        }
        FUnknownPtr<IPlugDevice> dev(base);
        if (!dev) {
            base->terminate();
            base->release();
            return nullptr;
        }
        auto* e = new Entry{base, IPtr<IPlugDevice>(dev), std::string(info.name, strnlen(info.name, sizeof info.name))};
        entries.push_back(e);
        host.logLine("device menu + " + e->name);
        return e;
    }
    const char8* getEntryName(DeviceEntry entry) override
    {
        Entry* e = find(entry);
        return e ? e->name.c_str() : nullptr;
    }
    ResultCode removeDeviceEntry(DeviceEntry entry) override
    {
        Entry* e = find(entry);
        if (!e)
            return invalidArgument;
        entries.erase(std::find(entries.begin(), entries.end(), e));
        host.logLine("device menu - " + e->name);
        destroy(e);
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IDeviceList2>(_iid, obj, this) || queryInterfaceAs<IDeviceList>(_iid, obj, this) ||
            queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

    struct Entry {
        IPluginBase* base;
        IPtr<IPlugDevice> device;
        std::string name;
    };
    Entry* find(DeviceEntry entry)
    {
        auto it = std::find(entries.begin(), entries.end(), static_cast<Entry*>(entry));
        return it == entries.end() ? nullptr : *it;
    }
    static void destroy(Entry* e)
    {
        e->device = nullptr;
        e->base->terminate();
        e->base->release();
        delete e;
    }
    void clear()
    {
        auto old = std::move(entries);
        entries.clear();
        for (auto it = old.rbegin(); it != old.rend(); ++it)
            destroy(*it);
    }
    void clearRoots()
    {
        for (Node* n : roots)
            n->release();
        roots.clear();
    }

    std::vector<Node*> roots;  // one reference each
    std::vector<Entry*> entries;

private:
    ~DeviceList()
    {
        clear();
        clearRoots();
    }
    int32 refCount = 1;
    StavioHost& host;
};

// ---- host ----------------------------------------------------------------------------

static std::string defaultDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/Stavio";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/Stavio";
}

StavioHost::StavioHost(const HostOptions& o)
    : options(o), name(toText16(o.name)), version(toText16(o.version))
{
    platform = new Platform;
    pool = new DefaultPool(o.poolPath);
    translator = new Translator;
    files = new HostFileSystem(o.dataFolder.empty() ? defaultDataFolder() : o.dataFolder);
    alerts = new AlertService(*this);
    updates = new UpdateHandler;
    portRegistry = new PortRegistry(updates);
    audio = new AudioDeviceManager(o.drivers, [this] { refreshPorts(true); });
    factory = new CrossModuleFactory;
    plugInObjects = new qpx3host::HostApplication;
    projects = new ProjectList(*this);
    devices = new DeviceList(*this);

    mixer = new Node("QPX Mixer", "MixerDevice");
    channelsNode = new Node("Channels", "Folder");
    mixer->addChild(channelsNode);
    devices->roots.push_back(mixer);
    mixer->addRef();
    for (const char* other : {"Midi Mixer", "QPX Control Room"}) {
        Node* d = new Node(other, "MixerDevice");
        Node* c = new Node("Channels", "Folder");
        d->addChild(c);
        c->release();
        devices->roots.push_back(d);
    }
    if (!options.drivers.empty())
        audio->select(options.drivers.front().name);
}

StavioHost::~StavioHost()
{
    shutdown();
    channelsNode->release();
    mixer->release();
    devices->clearRoots();
    devices->release();
    projects->release();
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

void StavioHost::logLine(const std::string& line)
{
    log.push_back(line);
    if (std::getenv("STAVIO_VERBOSE"))
        std::fprintf(stderr, "stavio-host: %s\n", line.c_str());
}

template <class I, class O>
static ResultCode handOut(O* object, void** obj)
{
    object->addRef();
    *obj = static_cast<I*>(object);
    return resultOk;
}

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

// ---- modules ------------------------------------------------------------------------

bool StavioHost::loadModules(const std::string& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        logLine("cannot read module folder " + dir);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 7 && n.compare(n.size() - 7, 7, ".bundle") == 0)
            names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        loadModule(dir + "/" + n);
    return true;
}

bool StavioHost::loadModule(const std::string& path)
{
    std::string error;
    auto module = qpx3host::Module::load(path, error);
    if (!module) {
        logLine("module " + path + " not loaded: " + error);
        return false;
    }
    factory->addFactory(module->getFactory());
    qpx3host::Module* m = module.get();
    modules.push_back(std::move(module));
    logLine("module " + path + " loaded");

    for (const qpx3host::ClassInfo& c : m->getClasses()) {
        bool service = c.category == "Service";
        bool detector = c.category == "Device Detection";
        if (!service && !detector)
            continue;
        auto* base = m->createInstance<IPluginBase>(c.cid);
        if (!base) {
            logLine("class " + c.name + " of " + path + " not created");
            continue;
        }
        if (base->initialize(context()) != resultOk) {
            logLine("class " + c.name + " of " + path + " refused to initialise");
            base->release();
            continue;
        }
        if (service) {
            services.push_back({base, c.name});
            logLine("service " + c.name + " initialised");
        } else {
            FUnknownPtr<IDetector> det(base);
            if (det) {
                det->detect();
                DeviceTypeInfo info{};
                std::snprintf(info.name, sizeof info.name, "%s", c.name.c_str());
                det->getDeviceTypeInfo(&info);
                logLine("detector " + std::string(info.category) + " / " + info.name + " / " + info.type);
            }
            detectors.push_back({base, c.name});
        }
    }
    return true;
}

static void terminateWithRetry(StavioHost& host, IPluginBase* obj, const std::string& name, int retries)
{
    int tries = 0;
    while (obj->terminate() == resultFalse) {
        if (++tries > retries) {
            host.logLine("service " + name + " did not terminate after " + std::to_string(retries) + " retries");
            return;
        }
        host.logLine("service " + name + " asked to wait; retrying");
        host.pumpIdle();
    }
}

void StavioHost::shutdown()
{
    if (shutDown)
        return;
    shutDown = true;
    // Projects go first, so extensions see them removed while they live.
    while (!projects->projects.empty())
        closeProject(projects->projects.back().get(), true);
    for (auto it = services.rbegin(); it != services.rend(); ++it) {
        terminateWithRetry(*this, it->object, it->name, options.terminateRetries);
        it->object->release();
    }
    services.clear();
    for (auto it = detectors.rbegin(); it != detectors.rend(); ++it) {
        it->object->terminate();
        it->object->release();
    }
    detectors.clear();
    devices->clear();
    for (Window* w : std::vector<Window*>(windows.openWindows()))
        w->close(true);
    projects->clear();
    platform->clearIdleHandlers();
    updates->clear();
    for (Node* n : devices->roots)
        for (int32 i = 0; i < n->countChildren(); ++i)
            if (auto* c = static_cast<Node*>(n->getChild(i)))
                for (int32 k = 0; k < c->countChildren(); ++k)
                    if (auto* ch = dynamic_cast<Channel*>(static_cast<Node*>(c->getChild(k))))
                        ch->removeSubController();
    panes.closeAll();
    for (auto& m : modules)
        factory->removeFactory(m->getFactory());
    while (!modules.empty())
        modules.pop_back();  // bundleExit, then the code goes
}

void StavioHost::pumpIdle()
{
    updates->flushDeferred();
    platform->pump();
    // The timers of the hosted plug-ins (their controllers' and editors')
    // live on this thread's run loop: fire those that are due, wait for none.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
}

// ---- projects ----------------------------------------------------------------------

Project* StavioHost::currentProject() const
{
    return projects->current;
}

const std::vector<IPtr<Project>>& StavioHost::getProjects() const
{
    return projects->projects;
}

std::vector<TrackConfig> StavioHost::defaultTracks() const
{
    // One stereo input and the main output on the first system ports.
    std::vector<TrackConfig> t;
    std::vector<std::string> in, out;
    for (int32 i = 0; i < portRegistry->countPorts(); ++i) {
        IPort* p = portRegistry->getPort(i);
        (p->isInput() ? in : out).push_back(toUtf8(p->getName()));
    }
    if (in.size() >= 2)
        t.push_back({"Audio 1", true, {in[0], in[1]}});
    if (out.size() >= 2)
        t.push_back({"Main", false, {out[0], out[1]}});
    return t;
}

IPtr<Project> StavioHost::newProject(const std::string& title)
{
    IPtr<Project> p(new Project(title), false);
    p->setSampleRate(audio->getSampleRate());
    p->setTracks(defaultTracks());
    p->setDirty(false);
    projects->projects.push_back(p);
    projects->each([&](IProjectNotification* n) { n->projectAdded(p.get()); });
    activate(p.get());
    return p;
}

IPtr<Project> StavioHost::openProject(const std::string& path, std::string& error)
{
    IPtr<Project> p = Project::load(path, error);
    if (!p) {
        logLine("project not opened: " + error);
        return p;
    }
    projects->projects.push_back(p);
    projects->each([&](IProjectNotification* n) { n->projectAdded(p.get()); });
    activate(p.get());
    logLine("project " + path + " opened");
    return p;
}

bool StavioHost::activate(Project* p)
{
    auto it = std::find_if(projects->projects.begin(), projects->projects.end(),
                           [&](const IPtr<Project>& x) { return x.get() == p; });
    if (it == projects->projects.end())
        return false;
    if (projects->current == p)
        return true;
    if (Project* old = projects->current) {
        old->setActive(false);
        projects->current = nullptr;
        projects->each([&](IProjectNotification* n) { n->projectDeactivated(old); });
    }
    projects->each([&](IProjectNotification* n) {
        FUnknownPtr<IProjectNotification2> n2(n);
        if (n2)
            n2->beforeProjectActivation(p);
    });
    projects->current = p;
    p->setActive(true);
    if (p->getSampleRate() != audio->getSampleRate())
        audio->setSampleRate(p->getSampleRate());
    setTracks(p->getTracks());
    projects->each([&](IProjectNotification* n) { n->projectActivated(p); });
    return true;
}

bool StavioHost::saveProject(const std::string& path, std::string& error)
{
    Project* p = projects->current;
    if (!p) {
        error = "no project";
        return false;
    }
    std::string target = path.empty() ? p->getPath() : path;
    if (target.empty()) {
        error = "the project has no file yet";
        return false;
    }
    p->setTracks(tracks);
    p->setSampleRate(audio->getSampleRate());
    bool ok = p->write(target, error);
    logLine(ok ? "project saved to " + target : "project not saved: " + error);
    return ok;
}

bool StavioHost::closeProject(Project* p, bool force)
{
    auto it = std::find_if(projects->projects.begin(), projects->projects.end(),
                           [&](const IPtr<Project>& x) { return x.get() == p; });
    if (it == projects->projects.end())
        return false;
    IPtr<Project> hold(p);
    bool refused = false;
    projects->each([&](IProjectNotification* n) { refused = refused || n->canProjectClose(p) != resultOk; });
    if (refused && !force) {
        logLine("project close refused by an extension");
        return false;
    }
    if (projects->current == p) {
        p->setActive(false);
        projects->current = nullptr;
        projects->each([&](IProjectNotification* n) { n->projectDeactivated(p); });
    }
    projects->each([&](IProjectNotification* n) { n->projectRemoved(p); });
    projects->projects.erase(std::find_if(projects->projects.begin(), projects->projects.end(),
                                          [&](const IPtr<Project>& x) { return x.get() == p; }));
    return true;
}

// ---- mixer ----------------------------------------------------------------------------

Channel* StavioHost::findChannel(const std::string& n, bool input) const
{
    for (int32 i = 0; i < channelsNode->countChildren(); ++i) {
        auto* c = dynamic_cast<Channel*>(static_cast<Node*>(channelsNode->getChild(i)));
        if (c && c->isInput() == input && toUtf8(c->getTitle()) == n)
            return c;
    }
    return nullptr;
}

void StavioHost::syncChannels()
{
    // Channels of tracks that stay keep their object: extensions know them.
    std::vector<IPtr<Channel>> keep;
    for (const TrackConfig& t : tracks) {
        IPtr<Channel> c(findChannel(t.name, t.input));
        if (!c)
            c = IPtr<Channel>(new Channel(toText16(t.name), t.input, portRegistry), false);
        std::vector<Text16> names;
        for (auto& p : t.ports)
            names.push_back(toText16(p));
        c->setPortNames(names);
        keep.push_back(c);
    }
    while (channelsNode->countChildren() > 0) {
        auto* c = static_cast<Node*>(channelsNode->getChild(channelsNode->countChildren() - 1));
        bool stays = std::any_of(keep.begin(), keep.end(), [&](const IPtr<Channel>& k) { return k.get() == c; });
        if (!stays)
            if (auto* ch = dynamic_cast<Channel*>(c))
                ch->removeSubController();
        channelsNode->removeChild(c);
    }
    for (auto& c : keep)
        channelsNode->addChild(c.get());
}

void StavioHost::mixerChanged()
{
    if (Project* p = projects->current)
        p->setTracks(tracks);
    updates->triggerUpdates(mixer, kChannelsChanged);
}

void StavioHost::setTracks(const std::vector<TrackConfig>& t)
{
    tracks = t;
    syncChannels();
    updates->triggerUpdates(mixer, kChannelsChanged);
}

bool StavioHost::addTrack(const TrackConfig& track)
{
    if (track.name.empty() || track.ports.empty() || track.ports.size() > 2 || findChannel(track.name, track.input))
        return false;
    tracks.push_back(track);
    syncChannels();
    mixerChanged();
    std::vector<IPort*> used;
    for (auto& n : track.ports)
        if (IPort* p = portRegistry->findPort(toText16(n).c_str(), track.input))
            used.push_back(p);
    portRegistry->reportChanged(used);
    return true;
}

bool StavioHost::removeTrack(const std::string& n, bool input)
{
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const TrackConfig& t) { return t.name == n && t.input == input; });
    if (it == tracks.end())
        return false;
    std::vector<IPort*> used;
    for (auto& pn : it->ports)
        if (IPort* p = portRegistry->findPort(toText16(pn).c_str(), input))
            used.push_back(p);
    tracks.erase(it);
    syncChannels();
    mixerChanged();
    portRegistry->reportChanged(used);
    return true;
}

bool StavioHost::assignTrackPorts(const std::string& n, bool input, const std::vector<std::string>& ports)
{
    if (ports.empty() || ports.size() > 2)
        return false;
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const TrackConfig& t) { return t.name == n && t.input == input; });
    if (it == tracks.end())
        return false;
    std::vector<IPort*> touched;
    for (const std::vector<std::string>* list : {static_cast<const std::vector<std::string>*>(&it->ports), &ports})
        for (auto& pn : *list)
            if (IPort* p = portRegistry->findPort(toText16(pn).c_str(), input))
                if (!std::count(touched.begin(), touched.end(), p))
                    touched.push_back(p);
    it->ports = ports;
    syncChannels();
    mixerChanged();
    portRegistry->reportChanged(touched);
    return true;
}

void StavioHost::refreshPorts(bool formatChanged)
{
    const AudioDriver* d = audio->current();
    std::vector<PortRegistry::PortSpec> specs;
    if (d && d->ports)
        specs = d->ports(audio->getSampleRate(), audio->getDigitalMode());
    portRegistry->setSystemPorts(specs, formatChanged);
}

// ---- device menu ---------------------------------------------------------------------

std::vector<std::string> StavioHost::deviceMenu() const
{
    std::vector<std::string> names;
    for (auto* e : devices->entries)
        names.push_back(e->name);
    return names;
}

bool StavioHost::openDeviceMenuEntry(const std::string& n)
{
    for (auto* e : devices->entries) {
        if (e->name == n) {
            IPtr<IPlugDevice> dev = e->device;
            if (dev->providesPanel() != resultOk)
                return false;
            return dev->createPanel() == resultOk;
        }
    }
    return false;
}

} // namespace stavio
