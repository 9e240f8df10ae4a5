// The host's devices (IDeviceList2): the mixer devices the extensions find
// channels in, and the device menu's entries the extensions add, each an
// instance of a module class the component factory makes.
#pragma once

#include "HostLog.h"
#include "Mixer.h"

#include "CrossModuleFactory.h"

#include "stavio/imixer.h"

#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class DeviceService final : public IDeviceList2 {
public:
    // context: what the entries' instances are initialised with.
    DeviceService(CrossModuleFactory* factory, FUnknown* context, HostLog& log);

    // IDeviceList2
    int32 countDevices() override { return int32(roots.size()); }
    IDevice* getDevice(int32 index) override;
    IDevice* findDevice(const char8* name) override;
    int32 countEntries() override { return int32(entries.size()); }
    DeviceEntry addDeviceEntry(const TUID cid, int32, int32) override;
    const char8* getEntryName(DeviceEntry entry) override;
    ResultCode removeDeviceEntry(DeviceEntry entry) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // A device of the list; takes one reference.
    void addDevice(Node* device);
    // The device menu: the entries' names, and opening one's panel.
    std::vector<std::string> menu() const;
    bool openMenuEntry(const std::string& name);
    // Ends every entry, the last added first.
    void clearEntries();
    // Takes the sub-controllers off every channel of every device.
    void removeSubControllers();
    void clearDevices();

private:
    struct Entry {
        IPluginBase* base;
        IPtr<IPlugDevice> device;
        std::string name;
    };
    ~DeviceService();
    Entry* find(DeviceEntry entry);
    static void destroy(Entry* e);

    int32 refCount = 1;
    CrossModuleFactory* factory;
    FUnknown* context;
    HostLog& log;
    std::vector<Node*> roots;  // one reference each
    std::vector<Entry*> entries;
};

} // namespace stavio
