// The library's model service behind the parameter memory's seam. The
// service is a part of the memory object: its AddRef and Release are the
// memory's, so the memory holds the part through its own count and gives
// that reference back with NonDelegatingRelease.
#include "ModelLink.h"

#include "ModelServiceImpl.h"

#include <new>

namespace {

class ModelServiceLink : public ModelLink {
public:
    explicit ModelServiceLink(ModelService* service) : service_(service) {}
    ~ModelServiceLink() override { service_->NonDelegatingRelease(); }

    HRESULT SendCommand(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size) override
    {
        return service_->SendCommand(cmd, data, size);
    }
    HRESULT SendCommand2(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size, bool more) override
    {
        return service_->SendCommand2(cmd, data, size, more);
    }
    HRESULT SendCommandSync(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size) override
    {
        return service_->SendCommandSync(cmd, data, size);
    }
    HRESULT OpenPort() override { return service_->OpenPort(); }
    HRESULT ClosePort() override { return service_->ClosePort(); }
    void resetDev() override { service_->resetDev(); }
    void deviceDumpLanded() override { service_->deviceDumpLanded(); }
    void deviceDumpApplied() override { service_->deviceDumpApplied(); }
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        return service_->NonDelegatingQueryInterface(iid, out);
    }

private:
    ModelService* service_;
};

}  // namespace

ModelLink* makeModelServiceLink(IUnknown* outer)
{
    ModelService* service = nullptr;
    try {
        service = new ModelService(outer, IID_IUnknown, false);
    } catch (...) {
        return nullptr;
    }
    auto* link = new (std::nothrow) ModelServiceLink(service);
    if (!link)
        service->NonDelegatingRelease();
    return link;
}
