// The extension service inside the stand-in host, with the staged
// parameter memory, a simulated ZQ640 of the test's own, a driven host
// clock and recording stand-ins for the parts built on the core.
#pragma once

#include "ServiceFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace exttest {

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
    // The projects whose settings were dropped, in order.
    std::vector<IProject*> removed;
    // Called after a device value reached a pane.
    std::function<void()> paneValueSet;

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
        if (paneValueSet)
            paneValueSet();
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
    void TakeHWSetupAsCash(IProject*) override { log.push_back("TakeHWSetupAsCash"); }
    bool LoadHWSetupCash(IProject*) override
    {
        log.push_back("LoadHWSetupCash");
        return projectFile;
    }
    void RemoveHWSetupCash(IProject* p) override { removed.push_back(p); }
    bool HWSetupDiffersFromCash(IProject*) override
    {
        log.push_back("compare");
        return differs;
    }

private:
    std::vector<std::string>& log;
};

class ExtensionTest : public ServiceFixture {
protected:
    ExtensionTest() : ServiceFixture("extcore-test") {}

    // The host (its audio driver: "Ostrel ZQ640" when ourDriver, else
    // "Built-in Audio") and the service, initialised in it.
    void start(bool ourDriver = true);
    void stop() override;

    // Waits (in real time) for the device's full dump to be reported.
    bool waitForDump(int timeoutMs = 10000);
    std::string deviceLog() { return dev ? dev->text("log") : std::string(); }
    // Index of the first line after `from` containing text; npos when none.
    static size_t find(const std::vector<std::string>& lines, const std::string& text, size_t from = 0);
    bool hostLogHas(const std::string& text) const;

    RecordingParts* parts = nullptr;
    std::vector<std::string> calls;
    // Answers to the host's alerts, queued when the host starts.
    std::vector<stavio::AlertAnswer> alertAnswers;
};

} // namespace exttest
