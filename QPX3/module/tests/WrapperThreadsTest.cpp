// The staged stereo strip on a simulated ZQ640, its wrappers driven from the
// threads a DAW host uses: blocks with automation on an audio thread, edits
// and the open editor's timer on the user-interface thread, front-panel
// edits arriving on the parameter memory's receive thread. Meant for the
// ThreadSanitizer build; every build runs it too.
#include "Builds.h"
#include "ServiceFixture.h"
#include "StereoBlock.h"

#include "korvane/IKorvanePlugin.h"
#include "ZQ_DoDevaz/DoDevazTables.h"

#include "ComponentHandler.h"
#include "Module.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"

#include "DevSimProcess.h"
#include "DeviceSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace moduletest;

namespace {

constexpr int kWaitMs = 20000;

// The audio thread: blocks of silence with a moving automation value in,
// the processor's output changes handed to the user-interface thread as a
// host hands them (under a lock, taken there).
class AudioThread {
public:
    AudioThread(IAudioProcessor* processor, ParamID automated) : processor(processor), automated(automated) {}

    void start(int blocks)
    {
        thread = std::thread([this, blocks] { run(blocks); });
    }
    void join() { thread.join(); }
    bool finished() const { return done.load(); }
    // The output changes since the last call.
    std::vector<std::pair<ParamID, ParamValue>> takeOutput()
    {
        std::vector<std::pair<ParamID, ParamValue>> taken;
        std::lock_guard<std::mutex> g(lock);
        taken.swap(output);
        return taken;
    }
    int failures() const { return failed.load(); }

private:
    void run(int blocks)
    {
        for (int b = 0; b < blocks; ++b) {
            auto* in = new qpx3host::ParameterChanges;
            auto* out = new qpx3host::ParameterChanges;
            int32 index = 0;
            in->addParameterData(automated, index)->addPoint(0, (b % 10) / 10.0, index);
            if (processStereoSilence(processor, 256, kRealtime, in, out) != resultOk)
                ++failed;
            {
                std::lock_guard<std::mutex> g(lock);
                for (const auto& change : out->lastValues())
                    output.push_back(change);
            }
            in->release();
            out->release();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    }

    IAudioProcessor* processor;
    ParamID automated;
    std::thread thread;
    std::mutex lock;
    std::vector<std::pair<ParamID, ParamValue>> output;
    std::atomic<bool> done{false};
    std::atomic<int> failed{0};
};

TEST(WrapperThreads, AudioEditorAndDeviceThreadsMeetInTheStrip)
{
    const Build& b = kBuilds[0];  // the stereo strip: meters, device link, editor
    devsim::DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    devsim::StagedMemory mem;
    ASSERT_TRUE(mem.ok()) << "staged MemAPI_ZQ640.bundle not usable";
    ASSERT_EQ(S_OK, mem.openLikeTheApplication()) << dev.text("log");
    ASSERT_TRUE(devsim::waitUntil([&] { return std::atoi(dev.status()["dumps-sent"].c_str()) > 0; }, kWaitMs));

    FakeService service;
    currentService() = &service;
    {
        GetterModule getter;
        std::string error;
        auto module = qpx3host::Module::load(stagedModule(b.module), error);
        ASSERT_TRUE(module) << error;
        auto plugin = qpx3host::PluginInstance::create(*module, module->getClasses()[0], error);
        ASSERT_TRUE(plugin) << error;
        void* obj = nullptr;
        ASSERT_EQ(resultOk, plugin->getComponent()->queryInterface(IKorvanePlugin::iid, &obj));
        auto* korvane = static_cast<IKorvanePlugin*>(obj);
        ASSERT_EQ(0, korvane->SetMemAPI(mem.memory, 0, true));
        korvane->SetAvailable(1);

        qpx3host::ProcessConfig config;
        config.sampleRate = 48000;
        ASSERT_EQ(resultOk, plugin->setupProcessing(config));
        ASSERT_EQ(resultOk, plugin->setActive(true));
        ASSERT_TRUE(plugin->openEditor(error)) << error;

        // Automation of the morph on the audio thread; edits of the device
        // parameter here; the panel moves the same parameter meanwhile.
        AudioThread audio(plugin->getProcessor(), kDD_Morph);
        audio.start(400);
        std::atomic<bool> panelDone{false};
        std::thread panel([&] {
            for (int n = 0; n < 60; ++n) {
                dev.ctl("set " + std::to_string(b.editDevice) + " 0 " + std::to_string(60 + n % 20));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            panelDone = true;
        });
        IEditController* controller = plugin->getController();
        bool metered = false;
        for (int n = 0; !audio.finished() || !panelDone.load(); ++n) {
            controller->setParamNormalized(b.editIndex, (n % 7) / 7.0);
            for (const auto& change : audio.takeOutput()) {
                controller->setParamNormalized(change.first, change.second);
                metered = true;
            }
            plugin->runEditor(0.01);
        }
        audio.join();
        panel.join();
        EXPECT_EQ(0, audio.failures());
        EXPECT_TRUE(metered) << "meters came out of the audio thread";
        const auto calls = plugin->getComponentHandler()->calls();
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const auto& c) {
            return c.kind == qpx3host::ComponentHandler::Call::kPerform && c.id == b.editIndex;
        })) << "panel edits reached the host as edits";

        // Settled: the last edit reaches the device.
        controller->setParamNormalized(b.editIndex, 0.9);
        const uint32_t edited = mem.get(b.editDevice, 0);
        EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(b.editDevice, 0) == edited; }, kWaitMs))
            << "memory " << edited << ", device " << dev.get(b.editDevice, 0);

        plugin->closeEditor();
        plugin->setActive(false);
        korvane->SetMemAPI(nullptr, 0, false);
        korvane->release();
    }
    currentService() = nullptr;
    mem.memory->ClosePort();
}

} // namespace
