// Processor and controller of a staged module hosted the way the DAW-host
// extension hosts them (made by class id through the host's component
// factory, connected both ways, handed a component handler, torn down): after
// the teardown only the test's own reference keeps each wrapper alive. Runs
// with a host context that allocates messages (a plug-in host) and with one
// that does not (the DAW host), where no pointer message can reach the peer.
#include "Builds.h"
#include "ServiceFixture.h"

#include "HostApplication.h"
#include "Module.h"

#include "DeviceSession.h"

#include "NSView.h"

#include "sdk/base/qpx/icomponent.h"
#include "sdk/base/qpx/ieditcontroller.h"
#include "sdk/component/interfaces/iaudioprocessor.h"
#include "sdk/component/interfaces/icomponenthandler.h"
#include "sdk/component/interfaces/imessage.h"
#include "sdk/component/interfaces/iplugview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace moduletest;

namespace {

// Counts its own references so that the controller's hold on it shows.
class CountingHandler : public IComponentHandler {
public:
    ResultCode beginEdit(ParamID) override { return resultOk; }
    ResultCode performEdit(ParamID, ParamValue) override { return resultOk; }
    ResultCode endEdit(ParamID) override { return resultOk; }
    ResultCode restartComponent(int32) override { return resultOk; }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IComponentHandler>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return uint32(++refs); }
    uint32 release() override { return uint32(--refs); }
    int refs = 1;
};

enum class Teardown {
    ControllerFirst,      // the extension's order: disconnect, then controller, then component
    ComponentFirst,       // disconnect, then component, then controller
    EditorOpenAndClosed,  // an editor opened on a window and closed, then the extension's order
    TerminateConnected,   // terminated without disconnecting first
};

struct Case {
    const char* what;
    bool hostMessages;  // whether the host context allocates messages
    Teardown teardown;
};

const Case kCases[] = {
    {"DAW host, controller first", false, Teardown::ControllerFirst},
    {"DAW host, component first", false, Teardown::ComponentFirst},
    {"DAW host, editor opened and closed", false, Teardown::EditorOpenAndClosed},
    {"DAW host, terminated while connected", false, Teardown::TerminateConnected},
    {"plug-in host, controller first", true, Teardown::ControllerFirst},
    {"plug-in host, component first", true, Teardown::ComponentFirst},
    {"plug-in host, editor opened and closed", true, Teardown::EditorOpenAndClosed},
    {"plug-in host, terminated while connected", true, Teardown::TerminateConnected},
};

// One class made by id through the host's component factory, as the
// extension's plug-in host makes it, with one extra reference of the test.
template <class I>
struct Made {
    bool make(FUnknown* context, const FUID& cid)
    {
        char text[33] = {};
        cid.toString(text);
        created = qpx3host::hostComponentFactory()->createObject("UID", text);
        void* obj = nullptr;
        if (!created || created->queryInterface(I::iid, &obj) != resultOk || !obj)
            return false;
        object = static_cast<I*>(obj);
        object->addRef();  // the test's own: must be the last one left
        return object->initialize(context) == resultOk;
    }
    // Terminates and hands the object back, as the plug-in host does.
    void drop()
    {
        object->terminate();
        object->release();
        qpx3host::hostComponentFactory()->releaseObject(created);
    }
    FUnknown* created = nullptr;
    I* object = nullptr;
};

template <class I>
I* query(FUnknown* object)
{
    void* obj = nullptr;
    return object->queryInterface(I::iid, &obj) == resultOk ? static_cast<I*>(obj) : nullptr;
}

class HostedLifetimeTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(memory.ok());
        currentService() = &service;
        std::string error;
        module = qpx3host::Module::load(stagedModule(GetParam().module), error);
        ASSERT_TRUE(module) << error;
    }
    void TearDown() override { currentService() = nullptr; }

    void host(const Case& c);

    devsim::StagedMemory memory;  // the library the service's temporary memories come from
    FakeService service;
    GetterModule getter;
    std::unique_ptr<qpx3host::Module> module;
};

void HostedLifetimeTest::host(const Case& c)
{
    SCOPED_TRACE(c.what);
    FUnknown* context = c.hostMessages ? static_cast<FUnknown*>(new qpx3host::HostApplication)
                                       : static_cast<FUnknown*>(new qpx3host::HostClasses);
    Made<IComponent> component;
    Made<IEditController> controller;
    ASSERT_TRUE(component.make(context, FUID(*GetParam().processorId)));
    component.object->setActive(true);
    IAudioProcessor* processor = query<IAudioProcessor>(component.object);
    ASSERT_NE(nullptr, processor);
    ProcessSetup setup{2, 0, 64, 48000.0};
    processor->setupProcessing(setup);
    processor->setProcessing(false);
    TUID cid = {};
    ASSERT_EQ(resultOk, component.object->getControllerClassId(cid));
    ASSERT_TRUE(controller.make(context, FUID(cid)));
    CountingHandler handler;
    controller.object->setComponentHandler(&handler);
    IConnectionPoint* componentPoint = query<IConnectionPoint>(component.object);
    IConnectionPoint* controllerPoint = query<IConnectionPoint>(controller.object);
    ASSERT_TRUE(componentPoint && controllerPoint);
    componentPoint->connect(controllerPoint);
    controllerPoint->connect(componentPoint);
    EXPECT_EQ(1u, service.registered.size());

    if (c.teardown == Teardown::EditorOpenAndClosed) {
        IPlugView* view = controller.object->createView("editor");
        ASSERT_NE(nullptr, view);
        NSView* parent = NSView::create(NSMakeRect(0, 0, 800, 600));
        EXPECT_EQ(resultOk, view->attached(parent, kPlatformTypeNSView));
        view->removed();
        view->release();
        parent->release();
    }
    if (c.teardown != Teardown::TerminateConnected) {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
    componentPoint->release();
    controllerPoint->release();
    controller.object->setComponentHandler(nullptr);
    processor->setProcessing(false);
    processor->release();
    component.object->setActive(false);
    if (c.teardown == Teardown::ComponentFirst) {
        component.drop();
        controller.drop();
    } else {
        controller.drop();
        component.drop();
    }
    EXPECT_EQ(1, handler.refs) << "the controller keeps the handler";
    EXPECT_EQ(0, service.temps);
    EXPECT_EQ(1u, service.unregistered.size());
    EXPECT_EQ(0u, component.object->release()) << "the processor is kept alive by someone else";
    EXPECT_EQ(0u, controller.object->release()) << "the controller is kept alive by someone else";
    context->release();
    service.registered.clear();
    service.unregistered.clear();
}

TEST_P(HostedLifetimeTest, OnlyTheHostsReferencesKeepTheWrappers)
{
    for (const Case& c : kCases)
        host(c);
}

INSTANTIATE_TEST_SUITE_P(Builds, HostedLifetimeTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return buildLabel(info.param); });

} // namespace
