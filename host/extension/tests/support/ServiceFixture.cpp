#include "ServiceFixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace exttest {

void ServiceFixture::SetUp()
{
    ASSERT_NE(loadStagedExtensionBundle(), nullptr) << stagedExtensionPath();
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    options.poolPath = dir.file("pool.txt");
    // The gate reads the number after the version text's last blank.
    options.version = "Stavio 6.0.2";
}

void ServiceFixture::TearDown()
{
    stop();
    dev.reset();
}

void ServiceFixture::startDevice()
{
    dev.reset(new devsim::DevSimProcess);
    ASSERT_TRUE(dev->running()) << dev->output();
}

void ServiceFixture::makeHost(const char* driver)
{
    host = new stavio::StavioHost(options);
    // The lambda reads this fixture's member, so the host must be shut down before the fixture
    // goes.
    host->getPlatform()->setClock([this] { return now; });
    host->getAudioDevices()->select(driver);
}

void ServiceFixture::makeService()
{
    service = static_cast<XQF_ZVM*>(static_cast<IPluginBase*>(XQF_ZVM::newInstance(nullptr)));
}

void ServiceFixture::initService(ExtensionParts* parts)
{
    service->setParts(parts);
    service->initialize(host->context());
}

void ServiceFixture::stop()
{
    // The service goes first, as it was initialised with the host's context.
    stopService();
    if (host) {
        host->shutdown();
        host->release();
        host = nullptr;
    }
}

void ServiceFixture::stopService()
{
    if (service) {
        service->terminate();
        service->release();
        service = nullptr;
    }
}

bool ServiceFixture::idleUntil(const std::function<bool()>& cond, int64 stepMs, int timeoutMs)
{
    // The limit runs on real time, apart from the host clock: with stepMs 100 and now 1000, the
    // idle calls see 1100, 1200 and so on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        now += stepMs;
        service->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace exttest
