// A component and a controller that keep what a preset file hands them
// and give a fixed state, for tests and the preset file's fuzzer.
#pragma once

#include "sdk/base/qpx/icomponent.h"
#include "sdk/base/qpx/ieditcontroller.h"

#include <string>
#include <vector>

namespace sdktest {

using namespace Ostrel;
using namespace Ostrel::Qpx;

// The class the presets of these tests are of.
inline const FUID kClass(0xD0DE7A11, 0x5EED4C0F, 0x8A1BC2D3, 0xE4F50617);

// Reads everything the stream it is given holds.
inline std::string readAll(IBStream* stream)
{
    std::string out;
    // A stream of 2500 bytes arrives as 1000, 1000 and 500, and the next read of 0 ends the loop.
    // Shorter reads are fine, as only an empty one stops it.
    char block[1000];
    int32 done = 0;
    do {
        // Cleared before each read, so a stream that fails without setting the count ends the loop
        // instead of repeating the last block. The result code is not looked at.
        done = 0;
        stream->read(block, sizeof(block), &done);
        out.append(block, size_t(done > 0 ? done : 0));
    } while (done > 0);
    return out;
}

// What both fakes leave plain: no other interfaces, no counting, nothing to
// set up.
template <class Interface>
class PlainPart : public Interface {
public:
    // The answer is set to null along with the refusal, so obj must not be null itself.
    ResultCode queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return noInterface;
    }
    // The constant counts mean release never deletes. The fake belongs to whoever created it and
    // can live on the stack, but must outlive the code that uses it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    ResultCode initialize(FUnknown*) override { return resultOk; }
    ResultCode terminate() override { return resultOk; }
};

// What is given out and what comes in are kept apart: getState writes state, setState fills
// restored. A test can so compare the two, and choose the results returned to see how a refusal is
// handled.
class FakeComponent : public PlainPart<IComponent> {
public:
    ResultCode getControllerClassId(TUID) override { return resultFalse; }
    ResultCode setIoMode(int32) override { return notImplemented; }
    int32 getBusCount(int32, int32) override { return 0; }
    ResultCode getBusInfo(int32, int32, int32, BusInfo&) override { return resultFalse; }
    ResultCode getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return notImplemented; }
    ResultCode activateBus(int32, int32, int32, bool) override { return resultFalse; }
    ResultCode setActive(bool) override { return resultOk; }
    ResultCode setState(IBStream* s) override
    {
        // The call is counted and the stream read even when setResult is a failure, so a test can
        // tell a refused state from one that was never offered.
        ++setStateCalls;
        restored = readAll(s);
        return setResult;
    }
    ResultCode getState(IBStream* s) override
    {
        int32 done = 0;
        // The cast is there because write takes a non-const pointer; the bytes are meant to be
        // read only. They are written before getResult is returned, so a failing result can still
        // leave data in the stream.
        s->write(const_cast<char*>(state.data()), int32(state.size()), &done);
        return getResult;
    }
    std::string state = "COMPONENT-STATE";
    std::string restored;
    int setStateCalls = 0;
    ResultCode getResult = resultOk;
    ResultCode setResult = resultOk;
};

// Keeps the component's state and its own state in separate strings, and notes the calls in order,
// so a test can check both which part went where and which came first.
class FakeController : public PlainPart<IEditController> {
public:
    ResultCode setComponentState(IBStream* s) override
    {
        componentState = readAll(s);
        calls.push_back("setComponentState");
        return resultOk;
    }
    ResultCode setState(IBStream* s) override
    {
        restored = readAll(s);
        calls.push_back("setState");
        return notImplemented;  // taken like resultOk
    }
    ResultCode getState(IBStream* s) override
    {
        int32 done = 0;
        s->write(const_cast<char*>(state.data()), int32(state.size()), &done);
        return resultOk;
    }
    // With no parameters to offer, the queries about them are refused, and the conversions hand
    // the value back unchanged.
    int32 getParameterCount() override { return 0; }
    ResultCode getParameterInfo(int32, ParameterInfo&) override { return resultFalse; }
    ResultCode getParamStringByValue(ParamID, ParamValue, char16*) override { return resultFalse; }
    ResultCode getParamValueByString(ParamID, char16*, ParamValue&) override { return resultFalse; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    ParamValue getParamNormalized(ParamID) override { return 0; }
    ResultCode setParamNormalized(ParamID, ParamValue) override { return resultFalse; }
    ResultCode setComponentHandler(IComponentHandler*) override { return resultOk; }
    IPlugView* createView(const char8*) override { return nullptr; }
    // Differs from the component's state in content and length, so mixing up the two parts of a
    // preset shows.
    std::string state = "ctl";
    std::string restored, componentState;
    std::vector<std::string> calls;
};

} // namespace sdktest
