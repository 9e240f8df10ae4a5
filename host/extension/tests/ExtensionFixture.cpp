#include "ExtensionFixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {
// Hand-over names of this test process only: parallel test processes (and
// an application that happens to run) never meet.
const int kIpcSuffixSet = [] {
    const std::string suffix = "extcore" + std::to_string(getpid());
    setenv("ZQ640_IPC_SUFFIX", suffix.c_str(), 1);
    return 0;
}();
} // namespace

namespace exttest {

std::string stageDir()
{
    const char* s = std::getenv("ZQ640_STAGE_DIR");
    return s ? s : "";
}

std::string stagedExtensionPath()
{
    return stageDir() + "/HostExtensions/zq640_extension.bundle";
}

CFBundleRef loadStagedExtensionBundle()
{
    static CFBundleRef bundle = [] {
        const std::string path = stagedExtensionPath();
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), CFIndex(path.size()), true);
        CFBundleRef b = url ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
        CFRelease(url);
        return b;
    }();
    gExtensionModule = bundle;
    return bundle;
}

TempDir::TempDir()
{
    char tmpl[] = "/tmp/extcore-test-XXXXXX";
    path = mkdtemp(tmpl) ? tmpl : "/tmp";
}

TempDir::~TempDir()
{
    if (path != "/tmp")
        std::system(("rm -rf '" + path + "'").c_str());
}

void writeDriverDate(const std::string& configHome, const std::string& date)
{
    const std::string file = configHome + "/com.korvane.Extensions.USB";
    if (date.empty()) {
        ::unlink(file.c_str());
        return;
    }
    std::ofstream out(file);
    out << "# installed drivers\nNSServices.0.NSUserData = " << date << "\n";
}

void ExtensionTest::SetUp()
{
    ASSERT_NE(loadStagedExtensionBundle(), nullptr) << stagedExtensionPath();
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    options.poolPath = dir.file("pool.txt");
    // The gate reads the number after the version text's last blank.
    options.version = "Stavio 6.0.2";
}

void ExtensionTest::TearDown()
{
    stop();
    dev.reset();
}

void ExtensionTest::startDevice()
{
    dev.reset(new devsim::DevSimProcess);
    ASSERT_TRUE(dev->running()) << dev->output();
}

void ExtensionTest::start(bool ourDriver)
{
    host = new stavio::StavioHost(options);
    host->getPlatform()->setClock([this] { return now; });
    host->getAudioDevices()->select(ourDriver ? kZQDriverName : "Built-in Audio");
    for (const stavio::AlertAnswer& a : alertAnswers)
        host->getAnswers().alerts.push_back(a);
    service = static_cast<XQF_ZVM*>(static_cast<IPluginBase*>(XQF_ZVM::newInstance(nullptr)));
    parts = new RecordingParts(calls);
    service->setParts(parts);
    service->initialize(host->context());
}

void ExtensionTest::stop()
{
    if (service) {
        service->terminate();
        service->release();
        service = nullptr;
        parts = nullptr;
    }
    if (host) {
        host->shutdown();
        host->release();
        host = nullptr;
    }
}

bool ExtensionTest::idleUntil(const std::function<bool()>& cond, int64 stepMs, int timeoutMs)
{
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

bool ExtensionTest::waitForDump(int timeoutMs)
{
    return devsim::waitUntil([this] { return device() && device()->allDataReceived.load() != 0; }, timeoutMs);
}

size_t ExtensionTest::find(const std::vector<std::string>& lines, const std::string& text, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return i;
    return std::string::npos;
}

bool ExtensionTest::hostLogHas(const std::string& text) const
{
    for (const std::string& l : host->getLog())
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace exttest
