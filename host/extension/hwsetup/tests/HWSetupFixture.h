// The extension service with its hardware-setup part inside the stand-in
// host, with the staged parameter memory and a simulated ZQ640 of the
// test's own. The host's component factory also knows the device-menu class
// and a recording stand-in for the reverb plug-ins.
#pragma once

#include "HWSetupParts.h"

#include "ServiceFixture.h"

#include <string>
#include <vector>

namespace hwtest {

using namespace Ostrel;

// Class ids the host's factory was asked for, in order.
std::vector<FUID>& reverbRequests();

class HWSetupTest : public exttest::ServiceFixture {
protected:
    HWSetupTest() : ServiceFixture("exthw-test") {}
    void SetUp() override;

    void start();
    void stop() override;
    // Device claimed, its dump in, the defaults sent and the pages built.
    void startReady();

    // Idle calls until the device's memory holds value (as the library reads it).
    bool deviceHas(uint16 id, uint16 channel, uint32 value, int timeoutMs = 10000);
    // Waits until the device has everything the library queued before
    // (a scene sent at a project's start, say): a marker write goes last.
    void settle();
    IZQMemAPI* memory() { return device() ? device()->getMemAPI() : nullptr; }
    KorvaneXJComponent* component() { return parts ? parts->getComponent() : nullptr; }
    KorvaneXJHardwareInstanceController* page();
    IValue* value(const char* name);
    // Sets a page value as the window does (with notification).
    void choose(const char* name, int32 v);
    std::string itemOf(const char* name);

    HWSetupParts* parts = nullptr;
    IPluginFactory* testFactory = nullptr;
    // Set before start(): the panes' part behind the hardware-setup part.
    bool withPanes = false;
    // Set before start(): the staged channel-strip modules are loaded too.
    bool withChannelStrips = false;
};

} // namespace hwtest
