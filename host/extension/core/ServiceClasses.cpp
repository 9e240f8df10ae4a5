/*
 * Gives the host two small classes and the helpers with which one of them holds the host's class
 * factory. The getter hands out whatever service sKorvaneService points to at that moment, null
 * included. The detector takes its reference in initialize, uses it to reach the host's default
 * pool for one stored integer, and gives it up in terminate or in its destructor.
 */
#include "ServiceClasses.h"

#include "ExtensionService.h"

#include <cstring>

namespace Ostrel {

bool holdHostClasses(FUnknown* context, IHostClasses*& held)
{
    void* obj = nullptr;
    if (!context || context->queryInterface(IHostClasses::iid, &obj) != resultOk || !obj)
        return false;
    // The new reference is already taken here, so releasing the old one is harmless even when both
    // are the same object.
    if (held)
        held->release();
    held = static_cast<IHostClasses*>(obj);
    return true;
}

void dropHostClasses(IHostClasses*& held)
{
    if (held)
        held->release();
    // Nulled so that a second call does nothing: terminate and the destructor both drop the same
    // pointer.
    held = nullptr;
}

FUnknown* KorvaneServiceGetter::newInstance(void*)
{
    // The cast picks one of the two FUnknown bases. The object starts with refCount 1, which
    // belongs to the caller.
    return static_cast<IPluginBase*>(new KorvaneServiceGetter);
}

IKorvaneService* KorvaneServiceGetter::GetKorvaneService()
{
    XQF_ZVM* service = sKorvaneService.load();
    return service ? static_cast<IKorvaneService*>(service) : nullptr;
}

ResultCode KorvaneServiceGetter::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPluginBase*>(this)) ||
        queryInterfaceAs<IPluginBase>(_iid, obj, this) || queryInterfaceAs<IKorvaneServiceGetter>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

FUnknown* HWRemoteZVMdetect::createInstance(void*)
{
    return static_cast<IDetector*>(new HWRemoteZVMdetect);
}

HWRemoteZVMdetect::~HWRemoteZVMdetect()
{
    dropHostClasses(hostClasses);
}

ResultCode HWRemoteZVMdetect::initialize(FUnknown* context)
{
    if (!holdHostClasses(context, hostClasses))
        return resultFalse;
    // A stored value other than 0 is set back to 0; a missing one is not created.
    if (!IsSetupTAVRkNet())
        StoreSetupTAVRkNet(0);
    return resultOk;
}

ResultCode HWRemoteZVMdetect::terminate()
{
    dropHostClasses(hostClasses);
    return resultOk;
}

bool HWRemoteZVMdetect::IsSetupTAVRkNet()
{
    if (!hostClasses)
        return false;
    void* obj = nullptr;
    // Without a pool the answer is true, which keeps initialize from trying a store.
    if (hostClasses->createHostObject(IDefaultPool::iid, &obj) != resultOk || !obj)
        return true;
    IDefaultPool* pool = static_cast<IDefaultPool*>(obj);
    int32 value = 0;
    const bool found = pool->getInt("KorvaneService", "SETUP-USB-TAVR", &value);
    pool->release();
    return !found || value == 0;
}

void HWRemoteZVMdetect::StoreSetupTAVRkNet(int32 value)
{
    void* obj = nullptr;
    if (!hostClasses || hostClasses->createHostObject(IDefaultPool::iid, &obj) != resultOk || !obj)
        return;
    IDefaultPool* pool = static_cast<IDefaultPool*>(obj);
    pool->setInt("KorvaneService", "SETUP-USB-TAVR", value);
    pool->release();
}

ResultCode HWRemoteZVMdetect::getDeviceTypeInfo(DeviceTypeInfo* info)
{
    if (info) {
        std::strncpy(info->category, "Remote Devices", sizeof info->category - 1);
        // strncpy writes no terminator when the text fills the space it is given.
        info->category[sizeof info->category - 1] = 0;
        std::strncpy(info->type, "Plug and Play", sizeof info->type - 1);
        info->type[sizeof info->type - 1] = 0;
    }
    return resultOk;
}

ResultCode HWRemoteZVMdetect::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPluginBase*>(this)) ||
        queryInterfaceAs<IPluginBase>(_iid, obj, this) || queryInterfaceAs<IDetector>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

} // namespace Ostrel
