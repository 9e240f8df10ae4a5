// A document bound to the staged library from the application's plug-ins
// folder, with the library talking to a simulated ZQ640 of the test's own.
#pragma once

#include "DevSimProcess.h"
#include "PluginManager.h"
#include "SetupData.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

class StagedDocumentTest : public ::testing::Test {
protected:
    // Registers the staged bundles and binds the document.
    void bindDocument()
    {
        zqtest::ensureApp();
        ASSERT_TRUE(dev.running()) << dev.output();
        const char* app = std::getenv("ZQ640_APP_DIR");
        ASSERT_NE(app, nullptr);
        plugins = std::make_unique<PluginManager>(QString::fromLocal8Bit(app));
        doc = std::make_unique<SetupData>(nullptr);
        ASSERT_TRUE(doc->isBound()) << doc->bindErrorText().toStdString();
    }
    // True once the device has sent its all-data dump.
    bool dumpSent()
    {
        return devsim::waitUntil([&] { return count("dumps-sent") > 0; });
    }
    void TearDown() override
    {
        page.reset();
        if (doc && doc->isBound()) {
            if (metersStarted)
                doc->modelService()->StopMeter();
            doc->memApi()->ClosePort();
        }
        doc.reset();
        EXPECT_EQ(0, dev.stop()) << dev.output();
    }
    int count(const std::string& key) { return std::stoi("0" + dev.status()[key]); }
    uint32_t libraryValue(uint16_t id, uint16_t ch)
    {
        uint32_t v = 0xDEADBEEF;
        doc->memApi()->GetPrm(id, ch, &v, 0);
        return v;
    }

    devsim::DevSimProcess dev;
    std::unique_ptr<PluginManager> plugins;
    std::unique_ptr<SetupData> doc;
    std::unique_ptr<QWidget> page;
    bool metersStarted = false;
};
