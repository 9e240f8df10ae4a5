// The extension service with its hardware-setup part inside the stand-in
// host, with the staged parameter memory and a simulated ZQ640 of the
// test's own. The host's component factory also knows the device-menu class
// and a recording stand-in for the reverb plug-ins.
#pragma once

#include "ExtensionService.h"
#include "HWSetupParts.h"

#include "DevSimProcess.h"
#include "StavioHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hwtest {

using namespace Ostrel;

struct TempDir {
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Class ids the host's factory was asked for, in order.
std::vector<FUID>& reverbRequests();

class HWSetupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void startDevice();
    void start();
    void stop();
    // Device claimed, its dump in, the defaults sent and the pages built.
    void startReady();

    bool idleUntil(const std::function<bool()>& cond, int64 stepMs = 0, int timeoutMs = 10000);
    // Idle calls until the device's memory holds value (as the library reads it).
    bool deviceHas(uint16 id, uint16 channel, uint32 value, int timeoutMs = 10000);
    // Waits until the device has everything the library queued before
    // (a scene sent at a project's start, say): a marker write goes last.
    void settle();
    CkNetDevInfo* device() { return service ? service->getZQDevice(true) : nullptr; }
    IZQMemAPI* memory() { return device() ? device()->getMemAPI() : nullptr; }
    KorvaneXJComponent* component() { return parts ? parts->getComponent() : nullptr; }
    KorvaneXJHardwareInstanceController* page();
    IValue* value(const char* name);
    // Sets a page value as the window does (with notification).
    void choose(const char* name, int32 v);
    std::string itemOf(const char* name);

    TempDir dir;
    stavio::HostOptions options;
    stavio::StavioHost* host = nullptr;
    XQF_ZVM* service = nullptr;
    HWSetupParts* parts = nullptr;
    std::unique_ptr<devsim::DevSimProcess> dev;
    IPluginFactory* testFactory = nullptr;
    int64 now = 1000;
    // Set before start(): the panes' part behind the hardware-setup part.
    bool withPanes = false;
    // Set before start(): the staged channel-strip modules are loaded too.
    bool withChannelStrips = false;
};

} // namespace hwtest
