// The state of a device-linked effect as bytes: a tag, the normalized value
// of every effect parameter (big-endian floats) and the effect's chunk.
// Reading also sends every device-mapped value to the parameter memory.
// Made on the stack by the device-linked processor for each state call, and
// used by the editor libraries for preset files.
#pragma once

#include "sdk/base/qpx/icomponent.h"

#include <atomic>
#include <cstdint>
#include <string>

class IZQMemAPI;
class YEffect;
class YM7QParameterStorage;

namespace MyQpx {

inline constexpr const char* kStateTag = "0000";

class Component : public Ostrel::Qpx::IComponent {
public:
    Component(IZQMemAPI* api, YEffect* effect, YM7QParameterStorage* storage, uint16_t channel);
    virtual ~Component() {}

    Ostrel::ResultCode queryInterface(const Ostrel::TUID iid, void** obj) override;
    Ostrel::uint32 addRef() override { return ++refCount; }
    Ostrel::uint32 release() override;
    Ostrel::ResultCode initialize(Ostrel::FUnknown*) override { return 0; }
    Ostrel::ResultCode terminate() override { return 0; }
    Ostrel::ResultCode getControllerClassId(Ostrel::TUID) override { return 0; }
    Ostrel::ResultCode setIoMode(Ostrel::int32) override { return 0; }
    Ostrel::int32 getBusCount(Ostrel::int32, Ostrel::int32) override { return 0; }
    Ostrel::ResultCode getBusInfo(Ostrel::int32, Ostrel::int32, Ostrel::int32,
                                  Ostrel::Qpx::BusInfo&) override { return 0; }
    Ostrel::ResultCode getRoutingInfo(Ostrel::Qpx::RoutingInfo&, Ostrel::Qpx::RoutingInfo&) override { return 0; }
    Ostrel::ResultCode activateBus(Ostrel::int32, Ostrel::int32, Ostrel::int32,
                                   bool) override { return 0; }
    Ostrel::ResultCode setActive(bool) override { return 0; }
    // 0; 1 when stream, memory, effect or storage is missing; or the stream's error.
    // A state is taken whole or refused (resultFalse) with nothing
    // changed; refused() then says why.
    Ostrel::ResultCode setState(Ostrel::IBStream* stream) override;
    Ostrel::ResultCode getState(Ostrel::IBStream* stream) override;

    // Why the last setState refused its state; empty when it took it.
    const std::string& refused() const { return refusal; }

private:
    IZQMemAPI* memAPI;
    YEffect* effect;
    YM7QParameterStorage* storage;
    uint16_t channel;
    std::atomic<Ostrel::uint32> refCount{1};
    std::string refusal;
};

} // namespace MyQpx
