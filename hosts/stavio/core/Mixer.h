// The host's mixer model: devices with nodes and channels, the channels'
// buses of ports, the port registry whose system ports follow the selected
// audio driver (its sample rate and digital modes), the update handler that
// tells dependents of changes, and the audio device manager.
#pragma once

#include "Text.h"
#include "stavio/igui.h"
#include "stavio/imixer.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class Port final : public IPort {
public:
    Port(const Text16& name, bool input, const char* type, const char* owner);
    const char16* getName() override { return name.c_str(); }
    bool isInput() override { return input; }
    const char8* getType() override { return type.c_str(); }
    const char8* getOwner() override { return owner.c_str(); }
    bool isActive() override { return active; }
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    void setActive(bool a) { active = a; }

private:
    ~Port() = default;
    int32 refCount = 1;
    Text16 name;
    bool input;
    std::string type, owner;
    bool active = true;
};

// [main thread] all methods.
class BusDescriptor final : public IBusDescriptor {
public:
    BusDescriptor() = default;
    int32 countPorts() override { return int32(ports.size()); }
    IPort* getPort(int32 index) override;
    ResultCode clear() override;
    ResultCode addPort(IPort* port) override;  // null keeps the place of a missing port
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    ~BusDescriptor() { clear(); }
    int32 refCount = 1;
    std::vector<IPort*> ports;
};

// Dependents of host objects. Dependents are held (one reference) until
// removed. Deferred updates go out on the next idle pump.
// [main thread] all methods.
class UpdateHandler final : public IUpdateHandler {
public:
    UpdateHandler() = default;
    ResultCode addDependent(FUnknown* object, IDependent* dependent) override;
    ResultCode removeDependent(FUnknown* object, IDependent* dependent) override;
    ResultCode triggerUpdates(FUnknown* object, int32 message) override;
    ResultCode deferUpdates(FUnknown* object, int32 message) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    void flushDeferred();
    size_t countDependents(FUnknown* object) const;
    void clear();

private:
    ~UpdateHandler() { clear(); }
    static FUnknown* identity(FUnknown* object);
    int32 refCount = 1;
    std::map<FUnknown*, std::vector<IDependent*>> dependents;
    std::deque<std::pair<FUnknown*, int32>> deferred;
};

// [main thread] all methods.
class PortRegistry final : public IPortRegistry2 {
public:
    explicit PortRegistry(UpdateHandler* updates);
    int32 countPorts() override { return int32(ports.size()); }
    IPort* getPort(int32 index) override;
    ResultCode addPortNotification(IPortRegistryNotification* n) override;
    ResultCode removePortNotification(IPortRegistryNotification* n) override;
    IPort* findPort(const char16* name, bool input) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    struct PortSpec {
        Text16 name;
        bool input;
    };
    // Replaces the system audio ports: ports that stay keep their object;
    // removed ports report 102, added ones 100, and when formatChanged the
    // remaining ones 103; the registry's dependents get each message once.
    void setSystemPorts(const std::vector<PortSpec>& specs, bool formatChanged);
    // Tells listeners and dependents that these ports' connections changed (103).
    void reportChanged(const std::vector<IPort*>& changed);

private:
    ~PortRegistry();
    void notify(IPort* port, int32 change);
    int32 refCount = 1;
    UpdateHandler* updates;  // borrowed from the host
    std::vector<Port*> ports;
    std::vector<IPortRegistryNotification*> listeners;
};

// A node of a device tree; channels are nodes with a bus.
// [main thread] all methods.
class Node : public IDevice {
public:
    Node(const std::string& name, const std::string& className);
    const char8* getName() override { return name.c_str(); }
    const char16* getTitle() override { return title.empty() ? nullptr : title.c_str(); }
    const char8* getClassName() override { return className.c_str(); }
    int32 countChildren() override { return int32(children.size()); }
    IDevice* getChild(int32 index) override;
    IDevice* getParent() override { return parent; }
    IDevice* findChild(const char8* name) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return uint32(FUnknown::atomicAdd(refCount, 1)); }
    uint32 release() override;

    void addChild(Node* child);  // takes a reference
    bool removeChild(Node* child);
    Node* childAt(size_t i) const { return i < children.size() ? children[i] : nullptr; }
    void setTitle(const Text16& t) { title = t; }

protected:
    virtual ~Node();
    int32 refCount = 1;
    std::string name, className;
    Text16 title;
    Node* parent = nullptr;
    std::vector<Node*> children;
};

// [main thread] all methods.
class Channel final : public Node, public IIOChannel, public ISubControllerHandler {
public:
    Channel(const Text16& title, bool input, PortRegistry* registry);
    bool isInput() override { return input; }
    ResultCode fillBusDescriptor(IBusDescriptor* bus) override;
    bool isActive() override { return active; }
    int32 getPortCount() override { return int32(portNames.size()); }
    ResultCode setSubController(IPlugController* controller) override;
    ResultCode removeSubController() override;
    IPlugController* getSubController() override { return subController; }
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return Node::addRef(); }
    uint32 release() override { return Node::release(); }

    const std::vector<Text16>& getPortNames() const { return portNames; }
    void setPortNames(const std::vector<Text16>& names) { portNames = names; }
    void setActive(bool a) { active = a; }
    // How many controllers it was given so far.
    uint64_t countSubControllers() const { return subControllers; }

private:
    ~Channel() override;
    bool input;
    bool active = true;
    std::vector<Text16> portNames;
    PortRegistry* registry;  // borrowed from the host
    IPlugController* subController = nullptr;
    uint64_t subControllers = 0;
};

// One audio driver the host can select, with the system ports it offers.
// [main thread] ports is called.
struct AudioDriver {
    std::string name;
    std::function<std::vector<PortRegistry::PortSpec>(int32 sampleRate, int32 digitalMode)> ports;
};
// The drivers of a stand-in machine: "Built-in Audio" and "Ostrel ZQ640",
// and "Korvane Ostrel FW" when the FireWire stream driver has interfaces to
// present (the description file $ZQ640_FWDRIVER_DESC names a service).
// [any thread]
std::vector<AudioDriver> defaultAudioDrivers();
// The interface's own audio driver among them.
constexpr const char* kInterfaceDriver = "Ostrel ZQ640";
// The FireWire driver's ports from a description's text: every device's
// "in" and "out" sequences, named after the device. false when the text
// names no service.
bool fireWirePorts(const std::string& description, std::vector<PortRegistry::PortSpec>& ports);
// Port names of the interface's driver (inputs in the extension's table
// order): ADAT ports of an optical port in S/PDIF mode are absent (digital
// mode bit 1: port A, bit 0: port B), and above 48000 Hz only four of each.
std::vector<PortRegistry::PortSpec> zq640Ports(int32 sampleRate, int32 digitalMode);

// [main thread] all methods but the three the tag below names.
class AudioDeviceManager final : public IAudioDeviceManager {
public:
    using Listener = std::function<void()>;
    AudioDeviceManager(std::vector<AudioDriver> drivers, Listener changed);
    ResultCode selectDriver(const char16* name, int32 reserved) override;
    // [any thread] this, countDrivers and getDriverName: the names never change.
    const char16* getCurrentDriverName() override;
    int32 countDrivers() override { return int32(drivers.size()); }
    const char16* getDriverName(int32 index) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    bool select(const std::string& name);
    const AudioDriver* current() const
    {
        const int32 i = currentIndex;
        return i < 0 ? nullptr : &drivers[size_t(i)];
    }
    int32 getSampleRate() const { return sampleRate; }
    int32 getDigitalMode() const { return digitalMode; }
    // false for a rate the host does not run at, or, while the device
    // decides the rate, for any other than the device's.
    bool setSampleRate(int32 rate);
    // The rate a driver's device runs at, 0 when the host picks it (no
    // answer: the host always picks). A driver is selected at its device's
    // rate.
    std::function<int32(const std::string& driver)> deviceRate;
    // The current driver's device rate, 0 when the host picks it.
    int32 currentDeviceRate() const;
    // Takes the device's rate when it changed; true when it did.
    bool followDevice();
    // Told the name of each driver selected, whoever chose it (a person,
    // an extension, a script).
    std::function<void(const std::string& driver)> selected;
    void setDigitalMode(int32 mode);

private:
    ~AudioDeviceManager() = default;
    int32 refCount = 1;
    std::vector<AudioDriver> drivers;
    std::vector<Text16> names;
    std::atomic<int32> currentIndex{-1};  // the extension reads it from its device threads
    int32 sampleRate = 48000;
    int32 digitalMode = 0;
    Listener changed;
};

} // namespace stavio
