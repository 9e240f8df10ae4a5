#include "DriverSetupFixture.h"

#include "AudioDriverInstaller.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace drvtest {

// An empty value removes the variable, which is how the fixture's members start a test with it
// unset. had is kept apart from old so that a variable that existed but was empty is restored as
// empty, not removed.
EnvVar::EnvVar(const char* n, const std::string& value) : name(n)
{
    const char* o = std::getenv(n);
    had = o != nullptr;
    old = o ? o : "";
    if (value.empty())
        unsetenv(n);
    else
        setenv(n, value.c_str(), 1);
}

EnvVar::~EnvVar()
{
    if (had)
        setenv(name.c_str(), old.c_str(), 1);
    else
        unsetenv(name.c_str());
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

// A file that cannot be opened reads as an empty string, so tests can compare a log that was never
// written with "".
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int32 RecordingPresenter::runDialog(stavio::Window& dialog)
{
    // The values are copied before the dialog is answered, so the record holds what the user was
    // shown and not what the answer changed.
    ShownDialog shown;
    shown.name = dialog.getName();
    auto record = [&](const std::string& name, stavio::HostValue& value) {
        ShownValue v;
        v.text = value.displayText();
        v.number = value.getInt();
        v.active = value.isActive();
        for (int32 i = 0; i < value.countItems(); ++i)
            v.items.push_back(stavio::toUtf8(value.getItem(i)));
        shown.values[name] = v;
    };
    for (const stavio::FormControl& c : dialog.getForm()) {
        if (c.value)
            record(c.valueName, *c.value);
        if (c.enable)  // what makes a radio usable
            record(c.attr("enable"), *c.enable);
        if (c.type == "radio" && c.value)
            shown.radios[c.label] = c.usable();
    }
    dialogs.push_back(shown);
    // Without a queued answer the dialog is left untouched and 1 is returned.
    if (answers.dialogs.empty())
        return 1;
    // Copied, because pop_front destroys the element that front refers to.
    stavio::DialogAnswer a = answers.dialogs.front();
    answers.dialogs.pop_front();
    std::string log;
    return stavio::answerDialog(dialog, a, log);
}

stavio::AlertAnswer RecordingPresenter::showAlert(const stavio::AlertRequest& request)
{
    // Only the first button's label is kept, as in "Some text [OK]".
    alerts.push_back(request.text + (request.buttons.empty() ? "" : " [" + request.buttons[0] + "]"));
    return stavio::AlertAnswer{};
}

ResultCode RecordingHostClasses::createHostObject(const TUID _iid, void** obj)
{
    // Logged before the refusal check, so count includes requests that were refused.
    asked.push_back(FUID(_iid));
    for (auto& r : refused) {
        if (r == FUID(_iid)) {
            *obj = nullptr;
            return resultFalse;
        }
    }
    return inner->createHostObject(_iid, obj);
}

int RecordingHostClasses::count(const FUID& iid) const
{
    int n = 0;
    for (auto& a : asked)
        n += a == iid ? 1 : 0;
    return n;
}

void DriverSetupTest::SetUp()
{
    const std::string configHome = dir.file("config");
    ::mkdir(configHome.c_str(), 0755);
    // A plain setenv is enough: the EnvVar members were constructed before SetUp and put the
    // earlier values back.
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    setenv("ZQ640_FWDRIVER_LOG", dir.file("fw-requests.log").c_str(), 1);
    options.poolPath = dir.file("pool.txt");
}

// The host is told to drop the presenter before its release, and the presenter is deleted last, so
// the host never holds a dangling pointer. A test that made no host passes through unharmed.
void DriverSetupTest::TearDown()
{
    if (host) {
        host->shutdown();
        host->getWindows().setPresenter(nullptr);
        host->release();
        host = nullptr;
    }
    delete presenter;
    presenter = nullptr;
}

void DriverSetupTest::makeHost(const std::vector<std::string>& drivers)
{
    options.drivers.clear();
    // The drivers have names but present no ports, which is enough where just the selection
    // matters.
    for (auto& name : drivers)
        options.drivers.push_back({name, [](int32, int32) { return std::vector<stavio::PortRegistry::PortSpec>{}; }});
    host = new stavio::StavioHost(options);
    presenter = new RecordingPresenter(host->getAnswers());
    host->getWindows().setPresenter(presenter);
}

void DriverSetupTest::makeMachineHost()
{
    options.drivers = stavio::defaultAudioDrivers();
    host = new stavio::StavioHost(options);
    presenter = new RecordingPresenter(host->getAnswers());
    host->getWindows().setPresenter(presenter);
}

void DriverSetupTest::selectDriver(const std::string& name)
{
    // A failed assertion leaves this helper alone; the calling test goes on, marked as failed.
    ASSERT_TRUE(host->getAudioDevices()->select(name));
}

void DriverSetupTest::writeDate(int32 kind, const std::string& date)
{
    const std::string path = dir.file("config") + "/" + installDateDomain(kind);
    if (date.empty())
        ::unlink(path.c_str());
    else
        writeFile(path, "# written by the driver's installer\nNSServices.0.NSUserData = " + date + "\n");
}

void DriverSetupTest::describeFW(const std::string& text)
{
    // Tests call this before they create the driver library, since the variable set here is what
    // leads to the description.
    writeFile(dir.file("fw.desc"), text);
    setenv("ZQ640_FWDRIVER_DESC", dir.file("fw.desc").c_str(), 1);
}

int32 DriverSetupTest::poolInt(const char* entry, int32 missing)
{
    // A missing entry yields the caller's marker, so it can be told apart from a stored 0.
    int32 v = 0;
    return pool()->getInt(k_poolGroup, entry, &v) ? v : missing;
}

std::string DriverSetupTest::poolText(const char* entry)
{
    const char8* t = pool()->getString(k_poolGroup, entry);
    return t ? t : "<none>";
}

} // namespace drvtest
