// The test module "QPX Test Gain" loaded from the test stage into the host,
// with the module's event log.
#pragma once

#include "Module.h"
#include "PluginInstance.h"
#include "TestDirs.h"
#include "TestGain.h"

#include "CFRunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hosttest {

using namespace qpx3host;

// Loads the gain test module afresh for each test and gives the tests shortcuts to build plug-ins
// from it and to read what it logged. SetUp must succeed before any helper is used, since they all
// go through the loaded module or the two log functions looked up in it. Plug-ins are created from
// that module, so a test lets go of them before TearDown releases it.
inline std::string gainBundlePath()
{
    return envOr("ZQ640_TEST_STAGE_DIR", "teststage") + "/QPX3/QpxGainTest.bundle";
}

class GainFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZQClockSetManual(true);
        std::string error;
        module = Module::load(gainBundlePath(), error);
        // A fatal failure here skips the test body, but TearDown still runs and sets the clock
        // back.
        ASSERT_TRUE(module) << error;
        logFunction = reinterpret_cast<QpxGainTestLogFunction>(module->getSymbol("QpxGainTest_log"));
        clearFunction = reinterpret_cast<QpxGainTestClearFunction>(module->getSymbol("QpxGainTest_clearLog"));
        ASSERT_TRUE(logFunction && clearFunction);
        clearFunction();
    }
    void TearDown() override
    {
        module.reset();
        ZQClockSetManual(false);
    }

    std::unique_ptr<PluginInstance> makePlugin()
    {
        std::string error;
        const ClassInfo* info = module->findClass(testgain::kProcessorName);
        // ASSERT_TRUE would not compile in a function that returns a value, so the failure is
        // recorded and null returned.
        EXPECT_TRUE(info);
        if (!info)
            return nullptr;
        auto plugin = PluginInstance::create(*module, *info, error);
        EXPECT_TRUE(plugin) << error;
        return plugin;
    }

    // Set up and active at 48 kHz in blocks of up to 256.
    std::unique_ptr<PluginInstance> makeActivePlugin()
    {
        auto plugin = makePlugin();
        if (!plugin)
            return nullptr;
        ProcessConfig config;
        config.sampleRate = 48000;
        config.maxSamplesPerBlock = 256;
        EXPECT_EQ(resultOk, plugin->setupProcessing(config));
        EXPECT_EQ(resultOk, plugin->setActive(true));
        return plugin;
    }

    std::vector<std::string> events()
    {
        std::vector<std::string> lines;
        // The first call only asks for the length, which leaves out the terminator, hence the
        // extra character in the buffer.
        const int length = logFunction(nullptr, 0);
        std::string text(size_t(length) + 1, '\0');
        logFunction(&text[0], length + 1);
        text.resize(size_t(length));
        size_t start = 0;
        // A line counts only once its newline is there: "a\nb\n" gives "a" and "b", and "a\nb"
        // only "a".
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    bool logged(const std::string& event)
    {
        for (const std::string& line : events())
            if (line == event)
                return true;
        return false;
    }
    int moduleCount(const char* name)
    {
        auto f = reinterpret_cast<QpxGainTestCountFunction>(module->getSymbol(name));
        // -1 keeps a missing export apart from a true count of 0.
        return f ? f() : -1;
    }

    // A block with the same value on every input sample.
    static AudioBlock constantBlock(PluginInstance& plugin, int32 samples, float value)
    {
        AudioBlock block = plugin.makeBlock(samples);
        for (auto& bus : block.inputs)
            for (auto& channel : bus)
                std::fill(channel.begin(), channel.end(), value);
        return block;
    }

    std::unique_ptr<Module> module;
    QpxGainTestLogFunction logFunction = nullptr;
    QpxGainTestClearFunction clearFunction = nullptr;
};

} // namespace hosttest
