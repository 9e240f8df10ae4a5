// The driver-setup extension's parts inside the stand-in host: a host with
// a private pool, chosen audio drivers and a presenter that answers the
// dialog from the queue and keeps what it showed; driver dates in a private
// preferences folder; the FireWire driver stand-in fed from a private
// description.
#pragma once

#include "ExtensionTestSupport.h"
#include "StavioHost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace drvtest {

using namespace Ostrel;

using exttest::TempDir;

// Sets an environment variable for its lifetime.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value);
    ~EnvVar();

private:
    std::string name, old;
    bool had;
};

void writeFile(const std::string& path, const std::string& text);
std::string readFile(const std::string& path);

// A value of a dialog as the user saw it.
struct ShownValue {
    std::string text;
    int32 number = 0;
    bool active = true;
    std::vector<std::string> items;
};
struct ShownDialog {
    std::string name;
    std::map<std::string, ShownValue> values;
    std::map<std::string, bool> radios;  // label -> usable
};

class RecordingPresenter : public stavio::Presenter {
public:
    explicit RecordingPresenter(stavio::ScriptedAnswers& answers) : answers(answers) {}
    void showWindow(stavio::Window&) override {}
    void hideWindow(stavio::Window&) override {}
    void updateWindow(stavio::Window&) override {}
    int32 runDialog(stavio::Window& dialog) override;
    stavio::AlertAnswer showAlert(const stavio::AlertRequest& request) override;

    std::vector<ShownDialog> dialogs;
    std::vector<std::string> alerts;

private:
    stavio::ScriptedAnswers& answers;
};

// Records which host objects are asked for, and hands the host's out.
class RecordingHostClasses final : public IHostClasses {
public:
    explicit RecordingHostClasses(IHostClasses* inner) : inner(inner) {}
    ResultCode createHostObject(const TUID _iid, void** obj) override;
    ResultCode queryInterface(const TUID _iid, void** obj) override { return inner->queryInterface(_iid, obj); }
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
    int count(const FUID& iid) const;
    std::vector<FUID> refused;  // answered with none

private:
    IHostClasses* inner;
    std::vector<FUID> asked;
};

class DriverSetupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A host whose audio drivers are these names (none current).
    void makeHost(const std::vector<std::string>& drivers);
    // A host with the drivers the machine offers (defaultAudioDrivers).
    void makeMachineHost();
    void selectDriver(const std::string& name);
    IHostClasses* hostClasses() { return host; }
    stavio::DefaultPool* pool() { return host->getPool(); }

    // The driver's install date (kind 1, 2 or 3) in the preferences; empty
    // removes it.
    void writeDate(int32 kind, const std::string& date);
    // The FireWire interfaces the stream driver presents (FWDescription.h).
    void describeFW(const std::string& text);
    std::string fwRequests() { return readFile(dir.file("fw-requests.log")); }

    int32 poolInt(const char* entry, int32 missing = -99);
    std::string poolText(const char* entry);

    TempDir dir{"drvsetup-test"};
    EnvVar config{"XDG_CONFIG_HOME", ""};
    EnvVar fwDesc{"ZQ640_FWDRIVER_DESC", ""};
    EnvVar fwLog{"ZQ640_FWDRIVER_LOG", ""};
    stavio::HostOptions options;
    stavio::StavioHost* host = nullptr;
    RecordingPresenter* presenter = nullptr;
};

} // namespace drvtest
