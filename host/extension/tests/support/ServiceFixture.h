// The extension service inside the stand-in host, with the staged parameter
// memory and a simulated ZQ640 of the test's own: what the fixtures of the
// service, the hardware-setup part and the panes' part share.
#pragma once

#include "ExtensionTestSupport.h"

#include "ExtensionService.h"

#include "DevSimProcess.h"
#include "StavioHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace exttest {

using namespace Ostrel;

class ServiceFixture : public ::testing::Test {
protected:
    // dirPrefix names the test's private folder.
    explicit ServiceFixture(const char* dirPrefix) : dir(dirPrefix) {}

    // The staged bundle loaded; preferences and the host's pool in dir.
    void SetUp() override;
    // stop(), then the simulated device ends.
    void TearDown() override;

    // A simulated ZQ640 that the bulk plug-ins made from now on talk to.
    void startDevice();
    // A new host with the driver selected, its clock driven by `now`.
    void makeHost(const char* driver = kZQDriverName);
    // A new service; then initService gives it its parts and initialises it
    // in the host.
    void makeService();
    void initService(ExtensionParts* parts);
    // Terminates and releases the service, then shuts the host down.
    virtual void stop();
    void stopService();

    // Idle calls, the host clock moving on by stepMs before each, until
    // cond() holds (at most timeoutMs of real time); whether it held.
    bool idleUntil(const std::function<bool()>& cond, int64 stepMs = 0, int timeoutMs = 10000);
    CkNetDevInfo* device() { return service ? service->getZQDevice(true) : nullptr; }

    TempDir dir;
    stavio::HostOptions options;
    stavio::StavioHost* host = nullptr;
    XQF_ZVM* service = nullptr;
    std::unique_ptr<devsim::DevSimProcess> dev;
    int64 now = 1000;
};

} // namespace exttest
