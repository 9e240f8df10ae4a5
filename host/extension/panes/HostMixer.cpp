/*
 * Finds the host mixer's input and output buses, checks that their ports fit the active device,
 * and turns those ports into device channel numbers. Lookups walk the host's device tree afresh
 * and have the bus fill a new descriptor, so no channel list is cached; the registry, the update
 * handler and one mixer dependency are what stays between calls. The bus checks build on one
 * another: membership in the mixer, port layout, system port name, then ownership of the port.
 * Port changes only raise flags under a lock; the idle call consumes them once the bus-changed
 * flag is also up, and updates the bus records.
 */
#include "HostMixer.h"

#include "DeviceInfo.h"
#include "PortNames.h"
#include "Text16.h"

#include "ItemTable.h"

#include <cstring>

namespace Ostrel {

namespace {

// A null port or a port without a type counts as not audio, so callers need no null check of their
// own.
bool isAudio(IPort* p)
{
    const char8* type = p ? p->getType() : nullptr;
    return type && std::strcmp(type, "audio") == 0;
}

bool isSystemAudio(IPort* p)
{
    const char8* owner = p ? p->getOwner() : nullptr;
    return isAudio(p) && owner && std::strcmp(owner, "system") == 0;
}

} // namespace

template <class I>
IPtr<I> HostMixer::hostObject()
{
    void* obj = nullptr;
    if (!hostClasses || hostClasses->createHostObject(I::iid, &obj) != resultOk || !obj)
        return IPtr<I>();
    // The pointer takes over the reference that came with creation; adding another here would leak
    // the object.
    return IPtr<I>(static_cast<I*>(obj), false);
}

HostMixer::HostMixer(IHostClasses* hostClasses, DeviceGetter activeDevice)
    : hostClasses(hostClasses), activeDevice(std::move(activeDevice))
{
    if (IPtr<IPortRegistry2> r = hostObject<IPortRegistry2>()) {
        registry = r.get();
        // The local pointer drops its reference at the end of this block, so the member needs one
        // of its own.
        registry->addRef();
    }
    if (IPtr<IUpdateHandler> u = hostObject<IUpdateHandler>()) {
        updateHandler = u.get();
        updateHandler->addRef();
    }
}

HostMixer::~HostMixer()
{
    // Must come first: taking the dependency back still needs the update handler released below.
    removeQPXMixerDependency();
    if (updateHandler)
        updateHandler->release();
    if (registry)
        registry->release();
}

// Index 0 to 2 picks the mixer by name; the result is that device's child called "Channels",
// borrowed, or null when any step of the lookup fails.
IDevice* HostMixer::getChannelNode(int32 which)
{
    static const char8* const names[] = {"QPX Mixer", "Midi Mixer", "QPX Control Room"};
    if (which < 0 || which > 2)
        return nullptr;
    IPtr<IDeviceList> list = hostObject<IDeviceList>();
    if (!list)
        return nullptr;
    IDevice* device = list->findDevice(names[which]);
    if (!device)
        return nullptr;
    for (int32 i = 0; i < device->countChildren(); ++i) {
        IDevice* child = device->getChild(i);
        if (child && child->getName() && std::strcmp(child->getName(), "Channels") == 0)
            return child;
    }
    return nullptr;
}

// Keeps the mixer's own order, which checkBus uses to decide who owns a port and the idle check
// uses to match records by index.
std::vector<IDevice*> HostMixer::getChannels(bool input)
{
    std::vector<IDevice*> out;
    IDevice* node = getChannelNode(0);
    if (!node)
        return out;
    for (int32 i = 0; i < node->countChildren(); ++i) {
        IDevice* c = node->getChild(i);
        FUnknownPtr<IIOChannel> io(c);
        if (io && io->isInput() == input)
            out.push_back(c);
    }
    return out;
}

bool HostMixer::IsUseBus(IDevice* bus, const std::vector<IDevice*>& list)
{
    for (IDevice* d : list)
        if (d == bus)
            return true;
    return false;
}

// Compares the visible title, converted to UTF-8, not the device name; with duplicate titles the
// first channel of that direction is returned.
IDevice* HostMixer::FindBus(bool input, const char8* name)
{
    IDevice* node = getChannelNode(0);
    if (!node || !name)
        return nullptr;
    for (int32 i = 0; i < node->countChildren(); ++i) {
        IDevice* c = node->getChild(i);
        FUnknownPtr<IIOChannel> io(c);
        if (!io || io->isInput() != input || !c->getTitle())
            continue;
        if (utf8Of(c->getTitle()) == name)
            return c;
    }
    return nullptr;
}

IPtr<IBusDescriptor> HostMixer::describe(IDevice* bus)
{
    FUnknownPtr<IIOChannel> io(bus);
    if (!io)
        return IPtr<IBusDescriptor>();
    IPtr<IBusDescriptor> desc = hostObject<IBusDescriptor>();
    if (!desc || io->fillBusDescriptor(desc) != resultOk)
        return IPtr<IBusDescriptor>();
    return desc;
}

// Counts only audio ports of the same direction. With audio input A, a MIDI input, an audio output
// and audio input B in the registry, B gets position 1. The registry must not be null, which
// checkStereoBus tests first.
int32 HostMixer::registryPosition(bool input, IPort* port)
{
    int32 position = 0;
    for (int32 i = 0; i < registry->countPorts(); ++i) {
        IPort* p = registry->getPort(i);
        if (!p || p->isInput() != input || !isAudio(p))
            continue;
        if (p == port)
            return position;
        ++position;
    }
    return 0;  // not in the registry
}

int32 HostMixer::checkStereoBus(bool input, IDevice* bus)
{
    IPtr<IBusDescriptor> desc = describe(bus);
    if (!desc || !registry)
        return -1;
    const int32 count = desc->countPorts();
    // An input bus may be mono or stereo; an output bus must have exactly two ports.
    if (input ? (count < 1 || count > 2) : count != 2)
        return -1;
    int32 position[2] = {0, 0};
    for (int32 i = 0; i < count; ++i) {
        IPort* p = desc->getPort(i);
        if (!p)
            return -1;
        position[i] = registryPosition(input, p);
    }
    // A pair has to start on an even position and be adjacent and in order: 2 and 3 pass, while 1
    // and 2 or 3 and 2 are refused. A mono input may sit anywhere.
    if (count == 2 && ((position[0] & 1) != 0 || position[1] != position[0] + 1))
        return -1;
    return 0;
}

// Without an active device the answer is 0, and since checkBus accepts only 1, no bus passes then.
int32 HostMixer::checkSystemPortName(IDevice* bus)
{
    CkNetDevInfo* dev = activeDevice ? activeDevice() : nullptr;
    if (!dev)
        return 0;
    char8 name[256] = {};
    dev->GetDeviceName(name, sizeof(name));
    // The qualification is required: the member of the same name hides the free function.
    return Ostrel::checkSystemPortName(hostClasses, registry, name, bus);
}

int32 HostMixer::checkBus(bool input, IDevice* bus)
{
    if (!bus)
        return -1;
    const std::vector<IDevice*> channels = getChannels(input);
    // Membership is tested first, by address alone, so nothing is called on a bus that has left
    // the mixer.
    if (!IsUseBus(bus, channels) || checkStereoBus(input, bus) != 0 || checkSystemPortName(bus) != 1)
        return -1;
    IPtr<IBusDescriptor> desc = describe(bus);
    if (!desc)
        return -1;
    // Port ownership is contested among inputs only.
    if (!input)
        return 0;
    IPort* first = desc->getPort(0);
    // The first owner of a port in the mixer's order wins.
    for (IDevice* earlier : channels) {
        if (earlier == bus)
            break;
        // An earlier bus whose port layout is itself refused does not claim its ports.
        if (checkStereoBus(true, earlier) != 0)
            continue;
        IPtr<IBusDescriptor> other = describe(earlier);
        if (!other)
            return -1;
        const int32 n = other->countPorts() == 2 ? 2 : 1;
        // With an earlier stereo bus on ports 0 and 1, a later mono bus on port 1 is refused.
        for (int32 i = 0; i < n; ++i)
            if (other->getPort(i) == first)
                return -1;
    }
    return 0;
}

// The names are the ports' own text, not copies. On false the arrays may already be partly
// written.
bool HostMixer::GetIOBusInfo(IDevice* bus, int32 positions[2], const char16* names[2], bool input)
{
    if (!IsUseBus(bus, getChannels(input)))
        return false;
    IPtr<IBusDescriptor> desc = describe(bus);
    if (!desc)
        return false;
    const int32 count = desc->countPorts();
    if (input ? (count < 1 || count > 2) : count != 2)
        return false;
    for (int32 i = 0; i < count; ++i) {
        IPort* p = desc->getPort(i);
        if (!p)
            return false;
        names[i] = p->getName();
        positions[i] = i;
    }
    return true;
}

int32 HostMixer::GetCountPin(IIOChannel* channel)
{
    if (!channel)
        return 0;
    IPtr<IBusDescriptor> desc = hostObject<IBusDescriptor>();
    if (!desc || channel->fillBusDescriptor(desc) != resultOk)
        return 0;
    return desc->countPorts();
}

void HostMixer::ConvertPortNo3(IIOChannel* channel, const PortConfig* stored, PortConfig* config)
{
    // The stored record is the fallback: when the channel is null or gives no descriptor, config
    // stays an exact copy of it. A mono channel replaces only the first port and keeps the stored
    // second.
    if (!stored || !config)
        return;  // no record for this channel
    *config = *stored;
    if (!channel)
        return;
    IPtr<IBusDescriptor> desc = hostObject<IBusDescriptor>();
    if (!desc || channel->fillBusDescriptor(desc) != resultOk)
        return;
    config->count = uint32(desc->countPorts());
    CkNetDevInfo* dev = activeDevice ? activeDevice() : nullptr;
    // Room for two ports; a missing port gives -1 like an unknown name.
    uint32* words[2] = {&config->first, &config->second};
    for (int32 i = 0; i < desc->countPorts() && i < 2; ++i)
        *words[i] = uint32(getPortNoZQ640(false, desc->getPort(i), dev));
}

// Fills the triple with the port count and two device channel numbers, 256 meaning none: a mono
// input on device channel 5 gives 1, 5, 256. The triple is left untouched when a check fails.
IZQMemAPI* HostMixer::GetMemAPI(IIOChannel* channel, uint32 triple[3])
{
    if (!channel || !registry || !triple)
        return nullptr;
    // The channel is only compared by address until it is found among the current inputs; no call
    // is made on it before that.
    bool known = false;
    for (IDevice* c : getChannels(true)) {
        FUnknownPtr<IIOChannel> io(c);
        if (io && io.get() == channel)
            known = true;
    }
    if (!known)
        return nullptr;
    IPtr<IBusDescriptor> desc = hostObject<IBusDescriptor>();
    if (!desc || channel->fillBusDescriptor(desc) != resultOk)
        return nullptr;
    const int32 n = desc->countPorts();
    if (n >= 3)
        return nullptr;
    CkNetDevInfo* dev = activeDevice ? activeDevice() : nullptr;
    uint32 found[2] = {256, 256};
    for (int32 i = 0; i < n; ++i) {
        IPort* port = desc->getPort(i);
        if (!port)
            return nullptr;
        for (int32 k = 0; k < registry->countPorts(); ++k) {
            IPort* p = registry->getPort(k);
            // A port that is inactive or no longer registered keeps 256, and the lookup still
            // succeeds.
            if (p == port && p->isInput() && isAudio(p) && p->isActive()) {
                // Device channel numbers, as the parameter memory counts them.
                const int32 no = getPortNoZQ640(false, p, dev);
                found[i] = no < 0 ? 256u : uint32(no);
                break;
            }
        }
    }
    if (!dev)
        return nullptr;
    triple[0] = uint32(n);
    triple[1] = found[0];
    triple[2] = found[1];
    return dev->getMemAPI();
}

int32 HostMixer::GetOutputBusCategory(IDevice* bus)
{
    int32 positions[2] = {0, 0};
    const char16* names[2] = {nullptr, nullptr};
    if (!GetIOBusInfo(bus, positions, names, false) || !names[0] || !names[1])
        return 0;
    // The port names must differ only after their last blank. "Dev Analog 1" and "Dev Analog 2"
    // share "Dev Analog", and the text after its first blank, "Analog", is the kind.
    std::string second = utf8Of(names[1]);
    const size_t last = second.rfind(' ');
    if (last == std::string::npos)
        return 0;
    second.resize(last);
    const std::string first = utf8Of(names[0]);
    if (first.compare(0, second.size(), second) != 0)
        return 0;
    const size_t blank = second.find(' ');
    if (blank == std::string::npos)
        return 0;
    const std::string kind = second.substr(blank + 1);
    if (kind == "Analog" || kind == "ADAT")
        return positions[0] / 2;
    return 0;
}

// Relies on the ids for mixes 0 to 3 being consecutive: mix 2 gives both base ids plus 2. The
// return value is 0 either way; for a mix out of range the outputs are not written.
int32 HostMixer::GetOutputBusRevID(int32 mix, uint16* onf, uint16* level)
{
    if (mix < 0 || mix > 3 || !onf || !level)
        return 0;
    *onf = uint16(FxRevMixBus1Onf + mix);
    *level = uint16(FxRevBus1Level + mix);
    return 0;
}

// The id belongs to the active device, so it is the same for every non-null channel; 0 stands for
// no channel or no device.
uint64 HostMixer::GetGuid(IIOChannel* channel)
{
    CkNetDevInfo* dev = activeDevice ? activeDevice() : nullptr;
    if (!channel || !dev)
        return 0;
    return dev->GetGuid();
}

// Holds one dependency at a time: further calls do nothing until it is removed. The dependent is
// not counted here, so it must stay alive until then.
void HostMixer::makeQPXMixerDependency(IDependent* dependent)
{
    if (mixer || !updateHandler || !dependent)
        return;
    IPtr<IDeviceList> list = hostObject<IDeviceList>();
    if (!list)
        return;
    IDevice* device = list->findDevice("QPX Mixer");
    if (!device)
        return;
    mixer = device;
    // Keeps the mixer alive so that the same pointer can still be handed to removeDependent.
    mixer->addRef();
    mixerDependent = dependent;
    updateHandler->addDependent(mixer, mixerDependent);
}

// Does nothing when no dependency is held, so calling it before destruction is harmless. The mixer
// is released only after the update handler has let go of it.
void HostMixer::removeQPXMixerDependency()
{
    if (!mixer)
        return;
    if (updateHandler)
        updateHandler->removeDependent(mixer, mixerDependent);
    mixer->release();
    mixer = nullptr;
    mixerDependent = nullptr;
}

// Only records which direction changed; the work is left to onIdleCheckChangeBus, under the same
// lock. A null port is filtered out by the first test.
void HostMixer::onPortChange(const PortFlags& flags, IPort* port, int32 change)
{
    if (!isSystemAudio(port))
        return;
    FGuard guard(flags.lock);
    if (change == kPortsAdded || change == kPortsRemoved || change == kPortsChanged) {
        if (port->isInput())
            flags.inputPortsChanged = true;
        else
            flags.outputPortsChanged = true;
    }
}

// Returns 1 when a change was handled or a step of it was done, 0 when there was nothing to do
// yet. The lock is held throughout, including the calls into the records.
int32 HostMixer::onIdleCheckChangeBus(const PortFlags& flags, IBusRecords* records)
{
    FGuard guard(flags.lock);
    if (!flags.outputPortsChanged && !flags.inputPortsChanged) {
        // A bus change without a port change is dropped here, so it cannot release a later port
        // change too early.
        flags.busChanged = false;
        return 0;
    }
    if (!flags.busChanged)
        return 0;  // the port change waits for the registry's message
    if (flags.outputPortsChanged) {
        flags.outputPortsChanged = false;
        // With an input change also pending, busChanged stays set so that the next idle call goes
        // on to the inputs.
        if (!flags.inputPortsChanged)
            flags.busChanged = false;
        return 1;
    }
    if (records) {
        const std::vector<IDevice*> inputs = getChannels(true);
        // Records must match the input channels one to one, in order, and still pass the port name
        // check; any difference rebuilds them all.
        bool rebuild = int32(inputs.size()) != records->countRecords();
        for (int32 i = 0; !rebuild && i < records->countRecords(); ++i) {
            IDevice* bus = records->recordBus(i);
            if (size_t(i) >= inputs.size() || inputs[size_t(i)] != bus || checkSystemPortName(bus) != 1)
                rebuild = true;
        }
        if (rebuild) {
            records->rebuildRecords();
        } else {
            // One re-assigned record per idle call; the flags stay for the next.
            for (int32 i = 0; i < records->countRecords(); ++i)
                if (records->reassignRecord(i))
                    return 1;
            // Reached only when no record needs re-assigning any more: with two records to move,
            // two idle calls return early and the third gets here and clears the flags.
            records->reinstallControllers();
        }
    }
    flags.inputPortsChanged = false;
    flags.busChanged = false;
    return 1;
}

} // namespace Ostrel
