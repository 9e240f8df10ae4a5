/*
 * Models the audio side of the host: ports and their registry, a device tree with channels, and
 * the audio drivers. The device manager holds the chosen driver, sample rate and digital mode, and
 * calls back when one of them changes. A driver's port function yields port specs, which
 * setSystemPorts matches against the ports already registered. Channels store only port names and
 * look them up in the registry when a bus descriptor is filled. Notifications run over copies of
 * their lists, because a callee may register or unregister meanwhile.
 */
#include "Mixer.h"

#include "FileUtil.h"
#include "Scenario.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace stavio {

// ---- Port, BusDescriptor -----------------------------------------------------

Port::Port(const Text16& n, bool in, const char* t, const char* o) : name(n), input(in), type(t), owner(o) {}

ResultCode Port::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPort>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// Null can mean a bad index or an empty place in the bus. The pointer is returned without a
// reference of its own.
IPort* BusDescriptor::getPort(int32 index)
{
    return index >= 0 && index < int32(ports.size()) ? ports[size_t(index)] : nullptr;
}

ResultCode BusDescriptor::clear()
{
    for (IPort* p : ports)
        if (p)
            p->release();
    ports.clear();
    return resultOk;
}

// A null port is stored too, so later ports keep their index: with the left port absent, the right
// one is still at 1.
ResultCode BusDescriptor::addPort(IPort* port)
{
    if (port)
        port->addRef();
    ports.push_back(port);
    return resultOk;
}

ResultCode BusDescriptor::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IBusDescriptor>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// ---- UpdateHandler -------------------------------------------------------------

// Objects are told apart by their FUnknown, whichever interface the caller holds.
FUnknown* UpdateHandler::identity(FUnknown* object)
{
    if (!object)
        return nullptr;
    void* unknown = nullptr;
    // An object with several interfaces can have several FUnknown pointers, but its answer to this
    // query is one and the same. An object that does not answer stands for itself.
    if (object->queryInterface(FUnknown::iid, &unknown) != resultOk || !unknown)
        return object;
    auto* u = static_cast<FUnknown*>(unknown);
    // The pointer serves as a key, so the reference the query took is given back at once; the
    // caller's own keeps the object alive.
    u->release();
    return u;
}

ResultCode UpdateHandler::addDependent(FUnknown* object, IDependent* dependent)
{
    if (!object || !dependent)
        return invalidArgument;
    // Each pair of object and dependent is held once, with one reference on the dependent and none
    // on the object.
    auto& list = dependents[identity(object)];
    if (std::find(list.begin(), list.end(), dependent) != list.end())
        return resultFalse;
    dependent->addRef();
    list.push_back(dependent);
    return resultOk;
}

ResultCode UpdateHandler::removeDependent(FUnknown* object, IDependent* dependent)
{
    auto it = dependents.find(identity(object));
    if (it == dependents.end())
        return resultFalse;
    auto d = std::find(it->second.begin(), it->second.end(), dependent);
    if (d == it->second.end())
        return resultFalse;
    // The entry goes before the release, which may destroy the dependent and call back into this
    // handler.
    it->second.erase(d);
    dependent->release();
    return resultOk;
}

ResultCode UpdateHandler::triggerUpdates(FUnknown* object, int32 message)
{
    FUnknown* id = identity(object);
    auto it = dependents.find(id);
    if (it == dependents.end())
        return resultOk;
    std::vector<IDependent*> now = it->second;
    for (IDependent* d : now) {
        // The list is looked up again for each dependent, since an earlier update may have changed
        // it or cleared the whole map.
        auto& list = dependents[id];
        if (std::find(list.begin(), list.end(), d) == list.end())
            continue;  // removed by an earlier dependent
        // Keeps the dependent alive through its own update, even if it removes itself there.
        d->addRef();
        d->update(object, message);
        d->release();
    }
    return resultOk;
}

ResultCode UpdateHandler::deferUpdates(FUnknown* object, int32 message)
{
    if (!object)
        return invalidArgument;
    // Messages are not merged: the same one deferred twice is sent twice.
    deferred.emplace_back(object, message);
    return resultOk;
}

void UpdateHandler::flushDeferred()
{
    std::deque<std::pair<FUnknown*, int32>> now;
    // What dependents defer during this flush lands in the emptied queue and waits for the next
    // flush, so the loop ends even if they defer again each time.
    now.swap(deferred);
    for (auto& d : now)
        triggerUpdates(d.first, d.second);
}

size_t UpdateHandler::countDependents(FUnknown* object) const
{
    auto it = dependents.find(identity(object));
    return it == dependents.end() ? 0 : it->second.size();
}

void UpdateHandler::clear()
{
    // The map is emptied before any release. A dependent that unregisters while being destroyed
    // then finds no entry, and is not released twice.
    auto old = std::move(dependents);
    dependents.clear();
    for (auto& o : old)
        for (IDependent* d : o.second)
            d->release();
    // This comes last, so messages deferred during the releases are dropped as well.
    deferred.clear();
}

ResultCode UpdateHandler::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IUpdateHandler>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// ---- PortRegistry --------------------------------------------------------------

PortRegistry::PortRegistry(UpdateHandler* u) : updates(u) {}

PortRegistry::~PortRegistry()
{
    for (Port* p : ports)
        p->release();
}

IPort* PortRegistry::getPort(int32 index)
{
    return index >= 0 && index < int32(ports.size()) ? ports[size_t(index)] : nullptr;
}

ResultCode PortRegistry::addPortNotification(IPortRegistryNotification* n)
{
    if (!n)
        return invalidArgument;
    if (std::find(listeners.begin(), listeners.end(), n) != listeners.end())
        return resultFalse;
    // No reference is taken, so a listener has to be removed before it is destroyed.
    listeners.push_back(n);
    return resultOk;
}

ResultCode PortRegistry::removePortNotification(IPortRegistryNotification* n)
{
    auto it = std::find(listeners.begin(), listeners.end(), n);
    if (it == listeners.end())
        return resultFalse;
    listeners.erase(it);
    return resultOk;
}

// An input and an output may share a name, so the direction is part of the match.
IPort* PortRegistry::findPort(const char16* name, bool input)
{
    if (!name)
        return nullptr;
    for (Port* p : ports)
        if (p->isInput() == input && same16(p->getName(), name))
            return p;
    return nullptr;
}

void PortRegistry::notify(IPort* port, int32 change)
{
    // Each listener is checked against the live list before its call, so one removed during the
    // round is skipped.
    auto now = listeners;
    for (auto* l : now)
        if (std::find(listeners.begin(), listeners.end(), l) != listeners.end())
            l->onPortChange(port, change);
}

// Reuses the ports that match in name and direction, so pointers to them stay valid. With A and B
// registered, specs for B and C keep B, add C and remove A; the new order is that of the specs.
void PortRegistry::setSystemPorts(const std::vector<PortSpec>& specs, bool formatChanged)
{
    std::vector<Port*> next;
    std::vector<Port*> removed;
    std::vector<Port*> added;
    std::vector<Port*> kept;
    for (const PortSpec& s : specs) {
        Port* found = nullptr;
        // A port already claimed is passed over, so two specs with the same name get two ports.
        // Among several free matches the last one wins.
        for (Port* p : ports)
            if (p->isInput() == s.input && same16(p->getName(), s.name.c_str()) && !std::count(next.begin(), next.end(), p))
                found = p;
        if (found) {
            next.push_back(found);
            kept.push_back(found);
        } else {
            Port* p = new Port(s.name, s.input, "audio", "system");
            next.push_back(p);
            added.push_back(p);
        }
    }
    for (Port* p : ports)
        if (!std::count(next.begin(), next.end(), p))
            removed.push_back(p);
    // The new list is in place before anyone is told, so a listener that looks up a port sees the
    // new state.
    ports = next;

    for (Port* p : removed)
        notify(p, kPortsRemoved);
    for (Port* p : added)
        notify(p, kPortsAdded);
    if (formatChanged)
        for (Port* p : kept)
            notify(p, kPortsChanged);
    // Listeners get a call for each port, while dependents of the registry get one message for
    // each kind of change.
    if (updates) {
        if (!removed.empty())
            updates->triggerUpdates(this, kPortsRemoved);
        if (!added.empty())
            updates->triggerUpdates(this, kPortsAdded);
        if (formatChanged && !kept.empty())
            updates->triggerUpdates(this, kPortsChanged);
    }
    // Released only now, because the removal notices above still pass these pointers.
    for (Port* p : removed)
        p->release();
}

void PortRegistry::reportChanged(const std::vector<IPort*>& changed)
{
    // Without this, dependents would get a change message with no port behind it.
    if (changed.empty())
        return;
    for (IPort* p : changed)
        notify(p, kPortsChanged);
    if (updates)
        updates->triggerUpdates(this, kPortsChanged);
}

ResultCode PortRegistry::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPortRegistry2>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// ---- Node, Channel -----------------------------------------------------------

Node::Node(const std::string& n, const std::string& c) : name(n), className(c) {}

Node::~Node()
{
    // A child may outlive the tree through another reference, so its parent pointer is cleared
    // before it is let go.
    for (Node* c : children) {
        c->parent = nullptr;
        c->release();
    }
}

uint32 Node::release()
{
    int32 left = FUnknown::atomicAdd(refCount, -1);
    if (left == 0) {
        delete this;
        return 0;
    }
    return uint32(left);
}

IDevice* Node::getChild(int32 index)
{
    return index >= 0 && index < int32(children.size()) ? children[size_t(index)] : nullptr;
}

IDevice* Node::findChild(const char8* n)
{
    if (!n)
        return nullptr;
    for (Node* c : children)
        if (c->name == n)
            return c;
    return nullptr;
}

void Node::addChild(Node* child)
{
    // The tree takes its own reference; the caller still has to release the one it holds.
    child->addRef();
    child->parent = this;
    children.push_back(child);
}

bool Node::removeChild(Node* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return false;
    // The release comes last because it may destroy the child.
    children.erase(it);
    child->parent = nullptr;
    child->release();
    return true;
}

ResultCode Node::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IDevice>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

Channel::Channel(const Text16& t, bool in, PortRegistry* r)
    : Node(toUtf8(t), in ? "InputChannel" : "OutputChannel"), input(in), registry(r)
{
    title = t;
}

Channel::~Channel()
{
    if (subController)
        subController->release();
}

ResultCode Channel::fillBusDescriptor(IBusDescriptor* bus)
{
    if (!bus || !registry)
        return invalidArgument;
    // Ports are looked up by name at each call, so the descriptor reflects the ports registered at
    // that moment.
    bus->clear();
    // A port the current driver does not offer keeps its place, empty.
    for (const Text16& n : portNames)
        bus->addPort(registry->findPort(n.c_str(), input));
    return resultOk;
}

ResultCode Channel::setSubController(IPlugController* c)
{
    if (!c)
        return invalidArgument;
    // Taken before the old one is released, so setting the same controller again cannot destroy
    // it.
    c->addRef();
    if (subController)
        subController->release();
    subController = c;
    // Counts the sets made; removeSubController does not lower it.
    ++subControllers;
    return resultOk;
}

ResultCode Channel::removeSubController()
{
    if (!subController)
        return resultFalse;
    IPlugController* old = subController;
    // Cleared before the release, so a call back into the channel finds no controller.
    subController = nullptr;
    old->release();
    return resultOk;
}

ResultCode Channel::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IIOChannel>(_iid, obj, this) || queryInterfaceAs<ISubControllerHandler>(_iid, obj, this))
        return resultOk;
    return Node::queryInterface(_iid, obj);
}

// ---- Audio drivers -------------------------------------------------------------

std::vector<PortRegistry::PortSpec> zq640Ports(int32 sampleRate, int32 digitalMode)
{
    // Lists inputs first, then outputs, with names such as "ZQ640 Analog In 1". Mode 0 at 48000
    // gives 8 + 8 + 2 + 8 + 2 = 28 ports in each direction; at 96000 it gives 20.
    std::vector<PortRegistry::PortSpec> p;
    // Above 48 kHz an ADAT link carries half as many channels.
    int adatCount = sampleRate > 48000 ? 4 : 8;
    // A set bit takes ports away: 2 drops ADAT A and 1 drops ADAT B, so mode 3 leaves 12 in each
    // direction. The S/PDIF pairs are listed in every mode.
    bool adatA = (digitalMode & 2) == 0;
    bool adatB = (digitalMode & 1) == 0;
    auto add = [&](const std::string& n, bool in) { p.push_back({toText16("ZQ640 " + n), in}); };
    for (int dir = 0; dir < 2; ++dir) {
        bool in = dir == 0;
        const char* io = in ? " In " : " Out ";
        for (int i = 1; i <= 8; ++i)
            add(std::string("Analog") + io + std::to_string(i), in);
        if (adatA)
            for (int i = 1; i <= adatCount; ++i)
                add(std::string("ADAT A") + io + std::to_string(i), in);
        add(std::string("S/PDIF A") + io + "L", in);
        add(std::string("S/PDIF A") + io + "R", in);
        if (adatB)
            for (int i = 1; i <= adatCount; ++i)
                add(std::string("ADAT B") + io + std::to_string(i), in);
        add(std::string("S/PDIF B") + io + "L", in);
        add(std::string("S/PDIF B") + io + "R", in);
    }
    return p;
}

bool fireWirePorts(const std::string& description, std::vector<PortRegistry::PortSpec>& ports)
{
    // The result comes from the description alone, whatever the caller passed in.
    ports.clear();
    bool service = false;
    std::string device;
    std::istringstream in(description);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> a;
        if (!splitArguments(line, a) || a.empty() || a[0][0] == '#')
            continue;
        // Device and port lines count only after a service line. The third word of a device line
        // prefixes the ports that follow: after "device 0 Unit", the line "in L R" adds the inputs
        // "Unit L" and "Unit R".
        if (a[0] == "service")
            service = true;
        else if (a[0] == "device" && service)
            device = a.size() > 2 ? a[2] : std::string();
        else if ((a[0] == "in" || a[0] == "out") && service)
            for (size_t i = 1; i < a.size(); ++i)
                ports.push_back({toText16(device.empty() ? a[i] : device + " " + a[i]), a[0] == "in"});
    }
    // True once a service line was seen, even if no port followed.
    return service;
}

std::vector<AudioDriver> defaultAudioDrivers()
{
    std::vector<AudioDriver> d;
    d.push_back({"Built-in Audio", [](int32, int32) {
                     return std::vector<PortRegistry::PortSpec>{{toText16("Built-in In L"), true},
                                                                {toText16("Built-in In R"), true},
                                                                {toText16("Built-in Out L"), false},
                                                                {toText16("Built-in Out R"), false}};
                 }});
    d.push_back({kInterfaceDriver, zq640Ports});
    const char* desc = std::getenv("ZQ640_FWDRIVER_DESC");
    std::string text;
    std::vector<PortRegistry::PortSpec> fw;
    // The driver is listed only if the file can be read and names a service. Its ports are copied
    // into the function, so rate and mode do not affect them.
    if (desc && *desc && readFile(desc, text) && fireWirePorts(text, fw))
        d.push_back({"Korvane Ostrel FW", [fw](int32, int32) { return fw; }});
    return d;
}

AudioDeviceManager::AudioDeviceManager(std::vector<AudioDriver> d, Listener l) : drivers(std::move(d)), changed(std::move(l))
{
    // Built in the order of drivers, so one index serves both lists.
    for (auto& drv : drivers)
        names.push_back(toText16(drv.name));
}

bool AudioDeviceManager::select(const std::string& name)
{
    for (size_t i = 0; i < drivers.size(); ++i) {
        if (drivers[i].name == name) {
            // Choosing the current driver again succeeds without any callback.
            if (currentIndex != int32(i)) {
                // Set before the rate is asked for, because currentDeviceRate looks at the current
                // driver.
                currentIndex = int32(i);
                // Its ports are made once, at the rate its device runs at.
                if (const int32 rate = currentDeviceRate())
                    sampleRate = rate;
                // Runs once driver and rate are both settled, and before selected.
                if (changed)
                    changed();
                if (selected)
                    selected(name);
            }
            return true;
        }
    }
    return false;
}

int32 AudioDeviceManager::currentDeviceRate() const
{
    const AudioDriver* d = current();
    const int32 rate = d && deviceRate ? deviceRate(d->name) : 0;
    // 0 stands for no known rate, and also covers a device at a rate outside these four, such as
    // 192000. Callers then keep the rate they have.
    return rate == 44100 || rate == 48000 || rate == 88200 || rate == 96000 ? rate : 0;
}

// Returns true only when the rate really moved, after the callback has run.
bool AudioDeviceManager::followDevice()
{
    const int32 rate = currentDeviceRate();
    if (rate == 0 || rate == sampleRate)
        return false;
    sampleRate = rate;
    if (changed)
        changed();
    return true;
}

bool AudioDeviceManager::setSampleRate(int32 rate)
{
    if (rate != 44100 && rate != 48000 && rate != 88200 && rate != 96000)
        return false;
    const int32 device = currentDeviceRate();
    // A device with a known rate dictates it: at 48000, a request for 96000 is refused and one for
    // 48000 succeeds.
    if (device != 0 && rate != device)
        return false;
    if (rate != sampleRate) {
        sampleRate = rate;
        if (changed)
            changed();
    }
    return true;
}

void AudioDeviceManager::setDigitalMode(int32 mode)
{
    if (mode != digitalMode) {
        digitalMode = mode;
        if (changed)
            changed();
    }
}

ResultCode AudioDeviceManager::selectDriver(const char16* name, int32)
{
    if (!name)
        return invalidArgument;
    return select(toUtf8(name)) ? resultOk : resultFalse;
}

const char16* AudioDeviceManager::getCurrentDriverName()
{
    const int32 i = currentIndex;
    // A negative index means that no driver is selected yet.
    return i < 0 ? nullptr : names[size_t(i)].c_str();
}

const char16* AudioDeviceManager::getDriverName(int32 index)
{
    return index >= 0 && index < int32(names.size()) ? names[size_t(index)].c_str() : nullptr;
}

ResultCode AudioDeviceManager::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IAudioDeviceManager>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace stavio
