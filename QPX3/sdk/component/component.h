// The processor component: ComponentBase with four bus lists (audio and
// event, input and output), the bus queries and the controller class id.
#pragma once

#include "sdk/base/qpx/icomponent.h"
#include "sdk/component/bus.h"
#include "sdk/component/componentbase.h"

namespace Ostrel {
namespace Qpx {

class Component : public ComponentBase, public IComponent {
public:
    Component();

    ResultCode initialize(FUnknown* context) override;
    // Removes every bus, then ComponentBase::terminate.
    ResultCode terminate() override;

    // The controller's class id when one is assigned, else resultFalse.
    ResultCode getControllerClassId(TUID classId) override;
    ResultCode setIoMode(int32 mode) override;
    // Buses of the list; 0 for media types other than audio and event.
    int32 getBusCount(int32 type, int32 dir) override;
    // The bus at index reports itself; type and dir are stored as given.
    ResultCode getBusInfo(int32 type, int32 dir, int32 index, BusInfo& info) override;
    ResultCode getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    // Only stores the flag; the processors read it.
    ResultCode activateBus(int32 type, int32 dir, int32 index, bool state) override;
    ResultCode setActive(bool state) override;
    ResultCode setState(IBStream* state) override;
    ResultCode getState(IBStream* state) override;

    // Type 0 audio, 1 event, other types null; dir 0 input, any other output.
    BusList* getBusList(int32 type, int32 dir);
    // The bus at index of that list, or null.
    Bus* getBus(int32 type, int32 dir, int32 index);
    ResultCode removeAudioBusses();
    ResultCode removeEventBusses();
    ResultCode removeAllBusses();

    void setControllerClass(const FUID& cid) { controllerClass = cid; }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_FOBJECT_REFCOUNT
    QPX_OBJECT_TYPE(Component, ComponentBase, "Component")

protected:
    FUID controllerClass;
    BusList audioInputs;
    BusList audioOutputs;
    BusList eventInputs;
    BusList eventOutputs;
};

} // namespace Qpx
} // namespace Ostrel
