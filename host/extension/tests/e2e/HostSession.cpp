/*
 * Runs the staged extension in an in-process host against a simulated device, for tests that work
 * with tracks, panes and projects. SetUp starts the simulator and prepares the folders; a test
 * then calls startHost, which has to come before the helpers that use the host. Host work advances
 * only while pumpIdle is called, so the waiting helpers keep calling it from the test's thread.
 * Device effects are read from the simulator's log, extension effects from the panes' parameters.
 */
#include "HostSession.h"

#include "ItemIds.h"
#include "TrafficBudget.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace exttest {

namespace {
// Initialised with the program's static objects, so the names are set before a test body runs.
const int kOwnNames = useOwnHandoverNames("extsession");
} // namespace

void HostSession::SetUp()
{
    (void)kOwnNames;
    sim.reset(new devsim::DevSimProcess);
    ASSERT_TRUE(sim->running()) << sim->output();
    // The host's and the extension's files stay in the test's folder.
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    ::mkdir(dir.file("config").c_str(), 0755);
    ::mkdir(dir.file("data").c_str(), 0755);
    ::mkdir(dir.file("modules").c_str(), 0755);
    ASSERT_EQ(::symlink(stagedExtensionPath().c_str(), dir.file("modules/zq640_extension.bundle").c_str()), 0);
}

// The host goes first, while the simulator still runs. It is null here when the test never started
// one.
void HostSession::TearDown()
{
    if (host) {
        host->shutdown();
        host->release();
        host = nullptr;
    }
    sim.reset();
}

// Set followDeviceRate and plugInModules before the call; they are read only here. A failed ASSERT
// leaves just this function, so callers have to check for fatal failures themselves.
void HostSession::startHost(bool zqDriver)
{
    stavio::HostOptions options;
    options.poolPath = dir.file("pool.txt");
    options.dataFolder = dir.file("data");
    options.followDriverRate = followDeviceRate;
    host = new stavio::StavioHost(options);
    // The driver prompt is not what these sessions are about.
    host->getAnswers().alerts.push_back(stavio::AlertAnswer{2, true});
    // Selected before the modules load, so the extension finds the driver already chosen when it
    // starts.
    if (zqDriver)
        host->getAudioDevices()->select("Ostrel ZQ640");
    for (const std::string& m : plugInModules)
        ASSERT_TRUE(host->getModuleLoader().loadModule(m)) << m;
    ASSERT_TRUE(host->getModuleLoader().loadModules(dir.file("modules")));
    ASSERT_EQ(host->getModuleLoader().countServices(), 1u);
    host->getProjectService().newProject("start");
    if (!zqDriver)
        return;
    // Past the device's full dump: the first track ("Audio 1", on the
    // interface's first inputs) has its pane.
    ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") != nullptr; })) << log();
    ASSERT_TRUE(settles());
}

void* HostSession::moduleSymbol(const char* name)
{
    // The first match in the module list wins.
    for (auto& m : host->getModuleLoader().getModules())
        if (void* s = m->getSymbol(name))
            return s;
    return nullptr;
}

void HostSession::idle(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The body runs before the time is checked, so even idle(0) gives the host one tick.
    do {
        host->pumpIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
}

bool HostSession::idleUntil(const std::function<bool()>& cond, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock: one that already holds needs no tick, and one that
    // comes true during the last tick still counts.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        host->pumpIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

::testing::AssertionResult HostSession::settles()
{
    // The host keeps idling while the simulator's log is watched.
    auto watch = std::async(std::launch::async, [this] { return devsim::trafficSettles(*sim, 8000); });
    // The wait doubles as the 20 ms tick. Only the watching is on the other thread; pumpIdle stays
    // on this one.
    while (watch.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        host->pumpIdle();
    return watch.get();
}

void HostSession::front(uint16 id, uint16 channel, uint32 value)
{
    const auto r = sim->ctl("set " + std::to_string(id) + " " + std::to_string(channel) + " " + std::to_string(value));
    ASSERT_TRUE(r.ok) << r.text;
}

IPlugController* HostSession::pane(const std::string& track)
{
    // Null without a host, channel or pane, so it can be polled while the pane is still to come.
    stavio::Channel* c = host ? host->getMixer().findChannel(track, true) : nullptr;
    return c ? c->getSubController() : nullptr;
}

IValue* HostSession::paneValue(const std::string& track, const char* name)
{
    IPlugController* p = pane(track);
    IParameter* v = nullptr;
    return p && p->getParameter(name, &v) == resultOk ? v : nullptr;
}

bool HostSession::paneSet(const std::string& track, const char* name, int32 value)
{
    IValue* v = paneValue(track, name);
    if (!v)
        return false;
    // The value change is enclosed in one edit, begun and ended here.
    v->beginEdit();
    v->setInt(value, true);
    v->endEdit();
    return true;
}

int32 HostSession::paneGet(const std::string& track, const char* name)
{
    IValue* v = paneValue(track, name);
    // -1 also stands for a missing pane or parameter.
    return v ? v->getInt() : -1;
}

bool HostSession::save(const std::string& path)
{
    std::string error;
    const bool ok = host->getProjectService().saveProject(path, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

bool HostSession::open(const std::string& path)
{
    std::string error;
    const bool ok = bool(host->getProjectService().openProject(path, error));
    EXPECT_TRUE(ok) << error;
    return ok;
}

bool HostSession::openRecalled(const std::string& path)
{
    // Taken before the project opens, so that earlier writes cannot pass for the recall. Each poll
    // reads again from this point, so a write between two polls is not missed.
    const uint64_t from = devsim::nextWrite(*sim);
    if (from == 0 || !open(path))
        return false;
    const std::string headphones = "prm " + std::to_string(PatchHeadPhone1Output) + " 0 0";
    const bool reached = idleUntil([&] {
        std::vector<devsim::Write> writes;
        std::string why;
        return devsim::writesSince(*sim, from, writes, why) &&
               std::any_of(writes.begin(), writes.end(), [&](const devsim::Write& w) { return w.item == headphones; });
    });
    EXPECT_TRUE(reached) << "the recall of " << path << " never reached the device\n" << log();
    return reached;
}

int HostSession::countLog(const std::string& text) const
{
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds 1.
    for (const std::string& l : host->getLog().lines())
        n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::string HostSession::log() const
{
    std::string s;
    for (const std::string& l : host->getLog().lines())
        s += l + "\n";
    return s + sim->text("log");
}

} // namespace exttest
