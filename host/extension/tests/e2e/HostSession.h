// A person's session with the DAW host: the staged extension, loaded by the
// stand-in host from the stage as a module, with a simulated ZQ640 of the
// test's own. The test is the host's UI thread: it drives the idle calls,
// the projects, the tracks and the panes, and edits on the device's front
// panel; the device's traffic is checked to settle after each action.
#pragma once

#include "DevSimProcess.h"
#include "ExtensionTestSupport.h"
#include "StavioHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace exttest {

using namespace Ostrel;

class HostSession : public ::testing::Test {
protected:
    HostSession() : dir("extsession") {}
    void SetUp() override;
    void TearDown() override;

    // A host with the interface's driver selected (or the built-in one),
    // the staged extension loaded, a first project "start" open, and the
    // extension past the device's full dump.
    void startHost(bool zqDriver = true);
    // The host follows the sample rate the driver reports (the device's).
    bool followDeviceRate = false;
    // Plug-in modules the host loads before the extension (bundle paths).
    std::vector<std::string> plugInModules;
    // An exported function of a loaded module, or null.
    void* moduleSymbol(const char* name);
    // Idle calls for about ms of real time (the host's 20 ms tick).
    void idle(int ms);
    bool idleUntil(const std::function<bool()>& cond, int timeoutMs = 20000);
    // Idle calls until the host-to-device traffic has been quiet for a
    // second; fails when an item was written more than twice within one
    // second of the call.
    ::testing::AssertionResult settles();
    // An edit on the device's front panel.
    void front(uint16 id, uint16 channel, uint32 value);
    uint32 device(uint16 id, uint16 channel, uint16 index = 0) { return sim->get(id, channel, index); }

    // The extension's pane of an input track (the host's sub-controller).
    IPlugController* pane(const std::string& track);
    IValue* paneValue(const std::string& track, const char* name);
    // A user's change of a pane value, as the host's pane makes it.
    bool paneSet(const std::string& track, const char* name, int32 value);
    int32 paneGet(const std::string& track, const char* name);

    bool save(const std::string& path);
    bool open(const std::string& path);
    // Opens a project whose stored settings the extension recalls and
    // returns once the recall has reached the device: its last pass, which
    // comes a second after the activation, begins with the headphone
    // sources. A quiet second right after the activation proves nothing.
    bool openRecalled(const std::string& path);
    // Host log lines that contain text.
    int countLog(const std::string& text) const;
    std::string log() const;

    TempDir dir;
    std::unique_ptr<devsim::DevSimProcess> sim;
    stavio::StavioHost* host = nullptr;
};

} // namespace exttest
