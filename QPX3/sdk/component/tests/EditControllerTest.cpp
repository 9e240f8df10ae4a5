// The edit controller bases: parameter access, the component handler pair,
// edits passed to the host, and units.
#include "ComponentHandler.h"
#include "ComponentTestUtil.h"

#include "sdk/component/editcontrollerex1.h"

#include <gtest/gtest.h>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace comptest;
using qpx3host::ComponentHandler;

namespace {

// Each test gets a fresh controller holding one reference, which TearDown gives back. A test that
// installs a handler may drop its own reference early, because the controller keeps the handler
// alive until terminate or until another handler replaces it.
class ControllerTest : public ::testing::Test {
protected:
    // terminate comes first because it is what lets go of the parameters and the handler pair;
    // release then drops the last reference. One test calls terminate itself, so a second call has
    // to be harmless.
    void TearDown() override
    {
        controller->terminate();
        controller->release();
    }

    // Adds the gain of a module controller: 0..2, step 0.
    RangeParameter* addGain(ParamID id = 7)
    {
        // The container takes over the reference from new, so the returned pointer is only
        // borrowed. A test that looks at the parameter after terminate must call addRef first.
        auto* gain = new RangeParameter(w(u"Gain"), id, w(u"x"), 0.0, 2.0, 1.0);
        controller->parametersForTest().addParameter(gain);
        return gain;
    }

    // Opens the parameters member to the tests. It overrides nothing, so the class name it reports
    // is still that of EditControllerEx1.
    struct Controller : EditControllerEx1 {
        ParameterContainer& parametersForTest() { return parameters; }
    };
    Controller* controller = new Controller;
};

} // namespace

// An unknown id is not an error for the reading calls: they fall back to a neutral answer, while
// the calls that have to find a parameter answer resultFalse.
TEST_F(ControllerTest, WithoutParametersEverythingHasItsDefault)
{
    EXPECT_EQ(0, controller->getParameterCount());
    ParameterInfo info{};
    EXPECT_EQ(resultFalse, controller->getParameterInfo(0, info));
    EXPECT_EQ(resultFalse, controller->getParameterInfoByTag(0, info));
    EXPECT_EQ(0.0, controller->getParamNormalized(12));
    // Without a parameter there is no range to convert with, so both conversions hand back their
    // input, even a 5.0 that lies outside 0..1.
    EXPECT_EQ(0.3, controller->normalizedParamToPlain(12, 0.3));
    EXPECT_EQ(5.0, controller->plainParamToNormalized(12, 5.0));
    EXPECT_EQ(resultFalse, controller->setParamNormalized(12, 0.5));
    String128 text = {0};
    EXPECT_EQ(resultFalse, controller->getParamStringByValue(12, 0.5, text));
    // Starts at a value that no conversion here produces, to show that the failing call leaves the
    // output alone.
    ParamValue v = 0.25;
    EXPECT_EQ(resultFalse, controller->getParamValueByString(12, text, v));
    EXPECT_EQ(0.25, v);
    EXPECT_EQ(nullptr, controller->createView("editor"));
    EXPECT_EQ(resultFalse, controller->openHelp(false));
    EXPECT_EQ(resultFalse, controller->openAboutBox(true));
    // The state calls answer notImplemented rather than resultFalse, so a host can tell them from
    // a call that was tried and failed.
    EXPECT_EQ(notImplemented, controller->setState(nullptr));
    EXPECT_EQ(notImplemented, controller->getState(nullptr));
    EXPECT_EQ(notImplemented, controller->setComponentState(nullptr));
}

// Follows one parameter through the calls that take an id. With the range 0..2, normalized 0.25 is
// plain 0.5 and plain 1.5 is normalized 0.75.
TEST_F(ControllerTest, PerIdOperationsReachTheParameter)
{
    addGain(7);
    EXPECT_EQ(1, controller->getParameterCount());
    ParameterInfo info{};
    // The first argument is a position, not an id: the parameter with id 7 sits at index 0.
    ASSERT_EQ(resultOk, controller->getParameterInfo(0, info));
    EXPECT_EQ(7u, info.id);
    EXPECT_EQ(u"Gain", u16(info.title));
    EXPECT_EQ(0.0, controller->getParamNormalized(7));  // the tag constructor leaves the value at 0
    // The result tells whether the id was found, not whether the value moved.
    // Parameter::setNormalized answers false for an unchanged value, but the controller does not
    // pass that on.
    EXPECT_EQ(resultOk, controller->setParamNormalized(7, 0.25));
    EXPECT_EQ(resultOk, controller->setParamNormalized(7, 0.25));  // unchanged is still ok
    EXPECT_EQ(0.25, controller->getParamNormalized(7));
    EXPECT_DOUBLE_EQ(0.5, controller->normalizedParamToPlain(7, 0.25));
    EXPECT_DOUBLE_EQ(0.75, controller->plainParamToNormalized(7, 1.5));
    String128 text = {0};
    // The value passed in is normalized, while the text shows the plain value: 0.25 * 2 = 0.5,
    // printed with the default four decimals.
    EXPECT_EQ(resultOk, controller->getParamStringByValue(7, 0.25, text));
    EXPECT_EQ(u"0.5000", u16(text));
    ParamValue v = 0;
    // The text is read as a plain value and the output is normalized: 1.5 / 2 = 0.75.
    EXPECT_EQ(resultOk, controller->getParamValueByString(7, const_cast<char16*>(w(u"1.5")), v));
    EXPECT_DOUBLE_EQ(0.75, v);
    EXPECT_EQ(resultFalse, controller->getParamValueByString(7, const_cast<char16*>(w(u"loud")), v));
}

// getParameterObject is the one place where an id becomes a parameter, so a subclass that
// overrides it redirects reading, writing and the info by tag together.
TEST_F(ControllerTest, AnOverriddenParameterLookupServesEveryPerIdOperation)
{
    // Owns its parameter directly instead of adding it to the container, so it has to release it
    // in its own destructor.
    struct Redirecting : EditController {
        Parameter* fixed = new Parameter;
        ~Redirecting() override { fixed->release(); }
        Parameter* getParameterObject(ParamID) override { return fixed; }
    };
    auto* redirecting = new Redirecting;
    redirecting->fixed->setNormalized(0.4);
    EXPECT_EQ(0.4, redirecting->getParamNormalized(999));
    EXPECT_EQ(resultOk, redirecting->setParamNormalized(12345, 0.6));
    EXPECT_EQ(0.6, redirecting->fixed->getNormalized());
    ParameterInfo info{};
    EXPECT_EQ(resultOk, redirecting->getParameterInfoByTag(5, info));
    EXPECT_EQ(resultFalse, redirecting->getParameterInfo(0, info));  // by index: the container
    redirecting->release();
}

// A handler built with false does not offer the second interface. Plain edits still get through,
// while calls that need that interface answer notImplemented.
TEST_F(ControllerTest, EditsReachAHandlerWithoutSecondInterface)
{
    auto* handler = new ComponentHandler(false);
    EXPECT_EQ(resultOk, controller->setComponentHandler(handler));
    EXPECT_EQ(nullptr, controller->getComponentHandler2());
    EXPECT_EQ(resultOk, controller->beginEdit(3));
    EXPECT_EQ(resultOk, controller->performEdit(3, 0.5));
    EXPECT_EQ(resultOk, controller->endEdit(3));
    EXPECT_EQ(notImplemented, controller->setDirty(true));
    EXPECT_EQ(notImplemented, controller->startGroupEdit());
    EXPECT_EQ(notImplemented, controller->finishGroupEdit());
    EXPECT_EQ(notImplemented, controller->requestOpenEditor("editor"));

    auto calls = handler->calls();
    // Three records, not seven: the four refused calls never reached the handler.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(ComponentHandler::Call::kBegin, calls[0].kind);
    EXPECT_EQ(ComponentHandler::Call::kPerform, calls[1].kind);
    EXPECT_EQ(3u, calls[1].id);
    EXPECT_EQ(0.5, calls[1].value);
    EXPECT_EQ(ComponentHandler::Call::kEnd, calls[2].kind);
    handler->release();
}

// With the second interface present, the same four calls that were refused before now succeed and
// are recorded.
TEST_F(ControllerTest, TheSecondInterfaceCarriesDirtyGroupsAndEditorRequests)
{
    auto* handler = new ComponentHandler(true);
    controller->setComponentHandler(handler);
    ASSERT_NE(nullptr, controller->getComponentHandler2());
    EXPECT_EQ(resultOk, controller->setDirty(true));
    EXPECT_EQ(resultOk, controller->startGroupEdit());
    EXPECT_EQ(resultOk, controller->finishGroupEdit());
    EXPECT_EQ(resultOk, controller->requestOpenEditor("editor"));
    EXPECT_TRUE(handler->isDirty());
    auto calls = handler->calls();
    // Each of the four requests leaves one record, in call order, so the editor request made last
    // is at index 3.
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ(ComponentHandler::Call::kOpenEditor, calls[3].kind);
    EXPECT_EQ("editor", calls[3].text);
    handler->release();
}

// The controller holds two references to a handler with both interfaces and one to a handler with
// only the first. Replacing a handler must give back exactly what was taken, or the handler leaks
// or dies early.
TEST_F(ControllerTest, HandlerPairReferences)
{
    auto* handler = new ComponentHandler(true);
    FUnknown* unknown = static_cast<IComponentHandler*>(handler);
    controller->setComponentHandler(handler);
    // One for the handler, one for its second interface.
    EXPECT_EQ(3u, refCount(unknown));
    controller->setComponentHandler(handler);  // the same one: nothing more
    EXPECT_EQ(3u, refCount(unknown));

    auto* other = new ComponentHandler(false);
    // The old handler drops from 3 to 1, the test's own reference. The pointer to its second
    // interface must be cleared as well, since the new handler has none to put in its place.
    controller->setComponentHandler(other);
    EXPECT_EQ(1u, refCount(unknown));
    EXPECT_EQ(nullptr, controller->getComponentHandler2());
    EXPECT_EQ(2u, refCount(static_cast<IComponentHandler*>(other)));

    controller->setComponentHandler(nullptr);
    EXPECT_EQ(1u, refCount(static_cast<IComponentHandler*>(other)));
    // No handler at all gives resultFalse, which differs from the notImplemented given when a
    // handler lacks the second interface.
    EXPECT_EQ(resultFalse, controller->beginEdit(1));
    EXPECT_EQ(resultFalse, controller->performEdit(1, 0.1));
    EXPECT_EQ(resultFalse, controller->endEdit(1));
    other->release();
    handler->release();
}

// After terminate the parameters and both handler references are gone, but the unit list is still
// there.
TEST_F(ControllerTest, TerminateReleasesParametersAndHandlersButKeepsUnits)
{
    RangeParameter* gain = addGain();
    // Without this reference the gain would be destroyed by terminate and the count below would
    // read freed memory. It goes from 2 to 1 when the container lets go.
    gain->addRef();
    auto* handler = new ComponentHandler(true);
    controller->setComponentHandler(handler);
    controller->addUnit(new Unit(w(u"Main"), 1));

    EXPECT_EQ(resultOk, controller->terminate());
    EXPECT_EQ(1, gain->getRefCount());
    EXPECT_EQ(0, controller->getParameterCount());
    EXPECT_EQ(1u, refCount(static_cast<IComponentHandler*>(handler)));
    EXPECT_EQ(nullptr, controller->getComponentHandler());
    EXPECT_EQ(1, controller->getUnitCount());
    gain->release();
    handler->release();
}

// The knob mode belongs to the class and not to an object: a value set through one controller is
// replaced by a value set through another.
TEST_F(ControllerTest, KnobModeIsSharedByEveryController)
{
    auto* other = new Controller;
    EXPECT_EQ(resultOk, controller->setKnobMode(kLinearMode));
    EXPECT_EQ(kLinearMode, EditController::getHostKnobMode());
    other->setKnobMode(kRelativCircularMode);
    EXPECT_EQ(kRelativCircularMode, EditController::getHostKnobMode());
    // The mode outlives both controllers, so the test leaves a known one behind for those that run
    // later.
    controller->setKnobMode(kCircularMode);
    other->release();
}

// Units are kept in the order they were added and read by index, while parent links use ids. The
// program list calls answer with nothing found, since no list was added.
TEST_F(ControllerTest, Units)
{
    EXPECT_EQ(0, controller->getUnitCount());
    EXPECT_TRUE(controller->addUnit(new Unit(w(u"Main"), 1, kRootUnitId, kNoProgramListId)));
    // A name field holds 128 characters including the terminator, so 200 characters are cut to
    // 127.
    std::u16string longName(200, u'u');
    EXPECT_TRUE(controller->addUnit(new Unit(w(longName.c_str()), 2, 1)));
    EXPECT_EQ(2, controller->getUnitCount());

    UnitInfo info{};
    // With two units the valid indexes are 0 and 1. Both the negative one and the one equal to the
    // count are refused.
    EXPECT_EQ(resultFalse, controller->getUnitInfo(-1, info));
    EXPECT_EQ(resultFalse, controller->getUnitInfo(2, info));
    ASSERT_EQ(resultOk, controller->getUnitInfo(1, info));
    EXPECT_EQ(2, info.id);
    EXPECT_EQ(1, info.parentUnitId);
    EXPECT_EQ(std::u16string(127, u'u'), u16(info.name));

    // Selecting answers resultOk for any unit, whether or not it exists.
    EXPECT_EQ(kRootUnitId, controller->getSelectedUnit());
    EXPECT_EQ(resultOk, controller->selectUnit(3));
    EXPECT_EQ(3, controller->getSelectedUnit());
    EXPECT_EQ(resultOk, controller->selectUnit(0));

    EXPECT_EQ(0, controller->getProgramListCount());
    ProgramListInfo list{};
    EXPECT_EQ(resultFalse, controller->getProgramListInfo(0, list));
    String128 name = {0};
    EXPECT_EQ(resultFalse, controller->getProgramName(0, 0, name));
    EXPECT_EQ(resultFalse, controller->getProgramInfo(0, 0, "name", name));
    EXPECT_EQ(resultFalse, controller->hasProgramPitchNames(0, 0));
    EXPECT_EQ(resultFalse, controller->getProgramPitchName(0, 0, 60, name));
    // A marker value: a failed lookup must not write to the output.
    UnitID unit = 42;
    EXPECT_EQ(resultFalse, controller->getUnitByBus(kAudio, kInput, 0, 0, unit));
    EXPECT_EQ(42, unit);
    EXPECT_EQ(resultFalse, controller->setUnitProgramData(0, 0, nullptr));
}

TEST_F(ControllerTest, InterfacesAndTypeNames)
{
    for (const FUID* iid : {&IUnitInfo::iid, &IEditController::iid, &IEditController2::iid, &IConnectionPoint::iid,
                            &IPluginBase::iid, &FUnknown::iid}) {
        void* obj = nullptr;
        ASSERT_EQ(resultOk, controller->queryInterface(*iid, &obj));
        // A successful query adds a reference, so each one is given back here. Going through
        // FUnknown avoids naming the interface type in the loop.
        static_cast<FUnknown*>(obj)->release();
    }
    void* obj = nullptr;
    EXPECT_EQ(noInterface, controller->queryInterface(IComponent::iid, &obj));
    EXPECT_STREQ("EditControllerEx1", controller->isA());
    // Passing true extends the question to the base classes. Component is not among them, which is
    // why the last check is false.
    EXPECT_TRUE(controller->isTypeOf("EditController", true));
    EXPECT_TRUE(controller->isTypeOf("ComponentBase", true));
    EXPECT_FALSE(controller->isTypeOf("Component", true));
}
