// The stand-in host with the interface's driver selected and a project, and
// a device record named like the interface (no parameter memory).
#pragma once

#include "DeviceInfo.h"
#include "StavioHost.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace panetest {

using namespace Ostrel;
using namespace stavio;

// Gives the pane tests a running host with the interface's driver and a new project, and a device
// record whose name they can choose. The record is zeroed first and the name cut to 255
// characters, widened one by one, so it suits plain ASCII names. Derived fixtures call the base
// SetUp first and the base TearDown last.
inline std::unique_ptr<CkNetDevInfo> namedDevice(const char* name, uint32 rate = 48000)
{
    auto dev = std::make_unique<CkNetDevInfo>(0, nullptr);
    tagUBDEVINFO r;
    std::memset(&r, 0, sizeof r);
    r.sampleRate = rate;
    size_t n = 0;
    for (; name[n] && n < 255; ++n)
        r.name[n] = uint16_t(static_cast<unsigned char>(name[n]));
    r.nameLength = uint16_t(n);
    dev->setUBDEVINFO(&r);
    return dev;
}

class StavioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The options go in here, so a derived fixture must fill them before calling this SetUp.
        host = new StavioHost(options);
        ASSERT_TRUE(host->getAudioDevices()->select("Ostrel ZQ640"));
        host->getProjectService().newProject("A");
        device = namedDevice("ZQ640 (1)");
    }
    void TearDown() override
    {
        // Shut down first, then drop the fixture's reference.
        host->shutdown();
        host->release();
    }
    IHostClasses* hostClasses() { return host; }
    IPort* port(const char* name, bool input = true)
    {
        return host->getPortRegistry()->findPort(toText16(name).c_str(), input);
    }

    HostOptions options;
    StavioHost* host = nullptr;
    std::unique_ptr<CkNetDevInfo> device;
};

} // namespace panetest
