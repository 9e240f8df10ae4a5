// The extension service inside the stand-in host, with the staged
// parameter memory, a simulated ZQ640 of the test's own, a driven host
// clock and recording stand-ins for the parts built on the core.
#pragma once

#include "ExtensionService.h"

#include "DevSimProcess.h"
#include "StavioHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace exttest {

using namespace Ostrel;

std::string stageDir();
std::string stagedExtensionPath();
// Loads the staged extension bundle as the host would (once per process),
// so that the service finds the parameter memory inside it.
CFBundleRef loadStagedExtensionBundle();

// A fresh folder, removed at the end.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Writes the USB driver's installation date where the service reads it
// (under XDG_CONFIG_HOME); an empty date removes the file.
void writeDriverDate(const std::string& configHome, const std::string& date);

class RecordingParts : public ExtensionParts {
public:
    explicit RecordingParts(std::vector<std::string>& log) : log(log) {}

    bool projectFile = false;
    bool windowOpen = false;
    bool component = false;
    bool differs = false;

    void makeInputChannelArray(bool, bool) override { log.push_back("makeInputChannelArray"); }
    void removeInputChannelArray() override { log.push_back("removeInputChannelArray"); }
    void makeQPXMixerDependency() override { log.push_back("makeQPXMixerDependency"); }
    void removeCustomCStripPlugin() override { log.push_back("removeCustomCStripPlugin"); }
    bool onIdleCheckChangeBus() override
    {
        log.push_back("checkChangeBus");
        return false;
    }
    bool onIdleOpenCustomAurelX() override { return false; }
    bool hasComponent() override { return component; }
    bool isSetupWindowOpen() override { return windowOpen; }
    void hideSetupWindow() override
    {
        windowOpen = false;
        log.push_back("hideSetupWindow");
    }
    void openHWSetup() override
    {
        windowOpen = true;
        log.push_back("openHWSetup");
    }
    void RegstHardwareSetupControllers(bool install, int32) override
    {
        log.push_back(install ? "controllers on" : "controllers off");
    }
    void SetMemAPIToHWSetup(int32, uint16 id, uint16 ch, uint32 v) override
    {
        log.push_back("setup " + std::to_string(id) + "/" + std::to_string(ch) + "=" + std::to_string(v));
    }
    void SetMemAPIToCustomPane(int32, uint16 id, uint16 ch, uint32 v) override
    {
        log.push_back("pane " + std::to_string(id) + "/" + std::to_string(ch) + "=" + std::to_string(v));
    }
    void SetDefaultHDPhoneAssign(int32 phone, CkNetDevInfo*) override
    {
        log.push_back("headphone " + std::to_string(phone));
    }
    void InitMRPages() override { log.push_back("InitMR"); }
    void getChHpfFreq() override { log.push_back("getChHpfFreq"); }
    bool hasProjectFile() override { return projectFile; }
    void SaveHWSetupCash(IProject*) override { log.push_back("SaveHWSetupCash"); }
    void RecallHWSetupCash(IProject*, bool toDevice) override
    {
        log.push_back(toDevice ? "RecallHWSetupCash device" : "RecallHWSetupCash");
    }
    void RecallHardwareSetup() override { log.push_back("RecallHardwareSetup"); }
    bool LoadHWSetupCash(IProject*) override
    {
        log.push_back("LoadHWSetupCash");
        return projectFile;
    }
    bool HWSetupDiffersFromCash(IProject*) override
    {
        log.push_back("compare");
        return differs;
    }

private:
    std::vector<std::string>& log;
};

class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A simulated ZQ640 that the bulk plug-ins made from now on talk to.
    void startDevice();
    // The host (its audio driver: "Ostrel ZQ640" when ourDriver, else
    // "Built-in Audio") and the service, initialised in it.
    void start(bool ourDriver = true);
    void stop();

    // Idle calls, the host clock moving on by stepMs before each, until
    // cond() holds (at most timeoutMs of real time); whether it held.
    bool idleUntil(const std::function<bool()>& cond, int64 stepMs = 0, int timeoutMs = 10000);
    // Waits (in real time) for the device's full dump to be reported.
    bool waitForDump(int timeoutMs = 10000);
    CkNetDevInfo* device() { return service ? service->getZQDevice(true) : nullptr; }
    std::string deviceLog() { return dev ? dev->text("log") : std::string(); }
    // Index of the first line after `from` containing text; npos when none.
    static size_t find(const std::vector<std::string>& lines, const std::string& text, size_t from = 0);
    bool hostLogHas(const std::string& text) const;

    TempDir dir;
    stavio::HostOptions options;
    stavio::StavioHost* host = nullptr;
    XQF_ZVM* service = nullptr;
    RecordingParts* parts = nullptr;
    std::vector<std::string> calls;
    std::unique_ptr<devsim::DevSimProcess> dev;
    // Answers to the host's alerts, queued when the host starts.
    std::vector<stavio::AlertAnswer> alertAnswers;
    int64 now = 1000;
};

} // namespace exttest
