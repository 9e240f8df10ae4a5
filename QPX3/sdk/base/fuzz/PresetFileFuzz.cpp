// The preset file over any bytes: the chunk list read or refused, and a
// load hands each side no more than the chunk it names.
#include "SdkTestUtil.h"

#include "sdk/base/streams/presetfile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace Ostrel;
using namespace Ostrel::Qpx;

const FUID kClass(0xD0DE7A11, 0x5EED4C0F, 0x8A1BC2D3, 0xE4F50617);

// Reads what it is given to the end, as a plug-in would.
void drain(IBStream* s)
{
    char block[512];
    int32 done = 0;
    int rounds = 0;
    do {
        done = 0;
        s->read(block, sizeof block, &done);
    } while (done > 0 && ++rounds < 1 << 16);
}

class Component : public IComponent {
public:
    ResultCode queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    ResultCode initialize(FUnknown*) override { return resultOk; }
    ResultCode terminate() override { return resultOk; }
    ResultCode getControllerClassId(TUID) override { return resultFalse; }
    ResultCode setIoMode(int32) override { return notImplemented; }
    int32 getBusCount(int32, int32) override { return 0; }
    ResultCode getBusInfo(int32, int32, int32, BusInfo&) override { return resultFalse; }
    ResultCode getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return notImplemented; }
    ResultCode activateBus(int32, int32, int32, bool) override { return resultFalse; }
    ResultCode setActive(bool) override { return resultOk; }
    ResultCode setState(IBStream* s) override
    {
        drain(s);
        return resultOk;
    }
    ResultCode getState(IBStream*) override { return resultOk; }
};

class Controller : public IEditController {
public:
    ResultCode queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    ResultCode initialize(FUnknown*) override { return resultOk; }
    ResultCode terminate() override { return resultOk; }
    ResultCode setComponentState(IBStream* s) override
    {
        drain(s);
        return resultOk;
    }
    ResultCode setState(IBStream* s) override
    {
        drain(s);
        return resultOk;
    }
    ResultCode getState(IBStream*) override { return resultOk; }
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
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        sdktest::MemoryStream stream(bytes);
        PresetFile file(&stream);
        if (file.readChunkList()) {
            char8 meta[256];
            int32 metaSize = 0;
            if (file.readMetaInfo(nullptr, metaSize)) {
                metaSize = int32(sizeof meta);
                file.readMetaInfo(meta, metaSize);
            }
            file.seekToComponentState();
            file.seekToControllerState();
            int32 list = 0;
            file.getUnitProgramListID(list);
        }
    }
    sdktest::MemoryStream stream(bytes);
    Component component;
    Controller controller;
    PresetFile::loadPreset(&stream, kClass, &component, &controller);
    return 0;
}
