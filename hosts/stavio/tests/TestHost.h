// A host with the test module loaded, a private pool file, and the module's
// event log.
#pragma once

#include "Scenario.h"
#include "StavioHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace stavio_test {

using namespace stavio;

inline std::string testStage()
{
    const char* s = std::getenv("ZQ640_TEST_STAGE_DIR");
    return s ? s : "";
}

inline std::string testModulePath()
{
    return testStage() + "/HostExtensions/StavioTestModule.bundle";
}

// A fresh folder under the build's temporary space, removed at the end.
class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/stavio-test-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.poolPath = dir.file("pool.txt");
        options.dataFolder = dir.file("data");  // never the user's own
    }
    void TearDown() override { stop(); }

    // Starts the host with the test module; a new project "A" unless told not to.
    void start(bool withProject = true)
    {
        host = new StavioHost(options);
        host->getAudioDevices()->select("Ostrel ZQ640");
        ASSERT_TRUE(host->getModuleLoader().loadModule(testModulePath()));
        if (withProject)
            host->getProjectService().newProject("A");
    }
    void stop()
    {
        if (host) {
            host->shutdown();
            host->release();
            host = nullptr;
        }
    }
    template <class F>
    F symbol(const char* name)
    {
        for (auto& m : host->getModuleLoader().getModules())
            if (void* s = m->getSymbol(name))
                return reinterpret_cast<F>(s);
        return nullptr;
    }
    std::string events() { return symbol<const char* (*)()>("StavioTest_events")(); }
    void clearEvents() { symbol<void (*)()>("StavioTest_clearEvents")(); }

    TempDir dir;
    HostOptions options;
    StavioHost* host = nullptr;
};

// A line the script refuses, and a part of the reason it gives.
struct Refusal {
    const char* line;
    const char* why;
};

// Each line, between two idle ones, stops its script at line 2 with its reason.
inline void expectRefused(StavioHost& host, std::initializer_list<Refusal> refusals)
{
    for (const Refusal& r : refusals) {
        Scenario s(host);
        s.setLines({"idle", r.line, "idle"});
        EXPECT_FALSE(s.run()) << r.line;
        EXPECT_NE(s.getError().find("line 2"), std::string::npos) << s.getError();
        EXPECT_NE(s.getError().find(r.why), std::string::npos) << s.getError();
    }
}

} // namespace stavio_test
