/*
 * Keeps two separate lists: the device menu's entries, each a plug-in component created and
 * initialized here, and the root devices the host adds. An entry's address serves as its handle,
 * which find() checks against the list before use. The service owns one reference to each
 * component and each root, and the destructor gives them back, the entries first.
 */
#include "DeviceService.h"

#include "ThreadRule.h"

#include <algorithm>
#include <cstring>

namespace stavio {

DeviceService::DeviceService(CrossModuleFactory* f, FUnknown* c, HostLog& l) : factory(f), context(c), log(l) {}

DeviceService::~DeviceService()
{
    clearEntries();
    clearDevices();
}

IDevice* DeviceService::getDevice(int32 index)
{
    // Returned without an added reference: the pointer is good while the device stays in roots.
    return index >= 0 && index < int32(roots.size()) ? roots[size_t(index)] : nullptr;
}

IDevice* DeviceService::findDevice(const char8* n)
{
    for (Node* d : roots)
        if (n && std::strcmp(d->getName(), n) == 0)
            return d;
    return nullptr;
}

DeviceEntry DeviceService::addDeviceEntry(const TUID cid, int32, int32)
{
    ZQ_EXPECT_MAIN_THREAD();
    PClassInfo info;
    if (!cid || !factory->findClass(cid, info))
        return nullptr;
    void* obj = nullptr;
    if (factory->createInstance(cid, IPluginBase::iid, &obj) != resultOk || !obj)
        return nullptr;
    auto* base = static_cast<IPluginBase*>(obj);
    // From here on each way out undoes just what was done: a failed initialize() needs only the
    // release, while a component without IPlugDevice is terminated first. On success the reference
    // from createInstance() passes to the entry, and destroy() releases it.
    if (base->initialize(context) != resultOk) {
        base->release();
        return nullptr;
    }
    FUnknownPtr<IPlugDevice> dev(base);
    if (!dev) {
        base->terminate();
        base->release();
        return nullptr;
    }
    // The name is a fixed array that may be filled without an ending zero, so its length is
    // bounded by the array's size.
    auto* e = new Entry{base, IPtr<IPlugDevice>(dev), std::string(info.name, strnlen(info.name, sizeof info.name))};
    entries.push_back(e);
    log.line("device menu + " + e->name);
    return e;
}

const char8* DeviceService::getEntryName(DeviceEntry entry)
{
    Entry* e = find(entry);
    return e ? e->name.c_str() : nullptr;
}

ResultCode DeviceService::removeDeviceEntry(DeviceEntry entry)
{
    ZQ_EXPECT_MAIN_THREAD();
    Entry* e = find(entry);
    if (!e)
        return invalidArgument;
    entries.erase(std::find(entries.begin(), entries.end(), e));
    log.line("device menu - " + e->name);
    destroy(e);
    return resultOk;
}

ResultCode DeviceService::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IDeviceList2>(_iid, obj, this) || queryInterfaceAs<IDeviceList>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

DeviceService::Entry* DeviceService::find(DeviceEntry entry)
{
    // The handle is only compared, not followed, so a null or unknown one ends as nullptr.
    auto it = std::find(entries.begin(), entries.end(), static_cast<Entry*>(entry));
    return it == entries.end() ? nullptr : *it;
}

void DeviceService::destroy(Entry* e)
{
    // The entry's device interface is let go before terminate(), so that this reference does not
    // outlast the component's shutdown.
    e->device = nullptr;
    e->base->terminate();
    e->base->release();
    delete e;
}

void DeviceService::addDevice(Node* device)
{
    device->addRef();
    roots.push_back(device);
}

std::vector<std::string> DeviceService::menu() const
{
    std::vector<std::string> names;
    for (auto* e : entries)
        names.push_back(e->name);
    return names;
}

bool DeviceService::openMenuEntry(const std::string& n)
{
    ZQ_EXPECT_MAIN_THREAD();
    for (auto* e : entries) {
        if (e->name == n) {
            // A reference of its own holds the device through the calls below, even if one of them
            // removes the entry. The first entry of that name decides; later ones are not tried.
            IPtr<IPlugDevice> dev = e->device;
            if (dev->providesPanel() != resultOk)
                return false;
            return dev->createPanel() == resultOk;
        }
    }
    return false;
}

void DeviceService::clearEntries()
{
    // The list is emptied before the first component is terminated, so a call back into the
    // service meanwhile finds no entry half destroyed. The last one added goes first.
    auto old = std::move(entries);
    entries.clear();
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        destroy(*it);
}

// Looks exactly two levels below each root, and passes over nodes there that are not a Channel.
// The static casts rely on every child in these trees being a Node.
void DeviceService::removeSubControllers()
{
    for (Node* n : roots)
        for (int32 i = 0; i < n->countChildren(); ++i)
            if (auto* c = static_cast<Node*>(n->getChild(i)))
                for (int32 k = 0; k < c->countChildren(); ++k)
                    if (auto* ch = dynamic_cast<Channel*>(static_cast<Node*>(c->getChild(k))))
                        ch->removeSubController();
}

void DeviceService::clearDevices()
{
    for (Node* n : roots)
        n->release();
    roots.clear();
}

} // namespace stavio
