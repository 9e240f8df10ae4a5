// From start to the first mixer frame with the device's memory loaded: the
// main window is made (plug-in bundles, the staged library bound, pages
// built), the hand-over grants the device, the port opens with the start
// commands, the simulated ZQ640's all-data dump arrives and is applied, and
// the mixer page is drawn. The counters split the time when the window is
// built, when the port is open and when the dump has been applied.
//
// Run from the build tree: bench/mixdeck_startup_bench (it starts its own
// simulator from the stage, and uses preferences and hand-over names of its
// own).
#include "AreaManager.h"
#include "DevSimProcess.h"
#include "MainWindow.h"
#include "MixerArea.h"
#include "Resources.h"
#include "SetupData.h"
#include "StagedBundles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// A level the device holds and a fresh library does not: seen in the
// library, the dump has been applied.
constexpr uint16_t kLevel = 16;  // mix 1 level
constexpr uint16_t kChannel = 5;
constexpr uint32_t kSentinel = 42;
constexpr qint64 kLimitMs = 20000;

uint32_t libraryValue(SetupData* doc)
{
    uint32_t v = 0;
    if (!doc->memApi() || doc->memApi()->GetPrm(kLevel, kChannel, &v, 0) < 0)
        return 0;
    return v;
}

void BM_StartToFirstMixerFrame(benchmark::State& state)
{
    devsim::DevSimProcess device;
    if (!device.running() || !devsim::loadBundleAt(devsim::stagedLibraryBundlePath())) {
        state.SkipWithError("the simulator or the staged library is missing");
        return;
    }
    device.ctl("set " + std::to_string(kLevel) + " " + std::to_string(kChannel) + " " + std::to_string(kSentinel));
    double builtMs = 0, openMs = 0, memoryMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<MainWindow>();
        const qint64 built = clock.elapsed();
        window->init(QString());
        window->show();
        SetupData* doc = window->areaManager()->doc();
        qint64 opened = -1;
        while (libraryValue(doc) != kSentinel && clock.elapsed() < kLimitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (opened < 0 && doc->memApi() && doc->memApi()->IsOpenPort() == 0)
                opened = clock.elapsed();
        }
        const qint64 loaded = clock.elapsed();
        QCoreApplication::sendPostedEvents();
        const QImage frame = window->areaManager()->mixerArea()->grab().toImage();
        const double total = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (libraryValue(doc) != kSentinel || frame.isNull()) {
            state.SkipWithError("the device's memory did not arrive");
            break;
        }
        state.SetIterationTime(total);
        builtMs += static_cast<double>(built);
        openMs += static_cast<double>(opened);
        memoryMs += static_cast<double>(loaded);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (state.iterations() > 0) {
        state.counters["window_built_ms"] = builtMs / static_cast<double>(state.iterations());
        state.counters["port_open_ms"] = openMs / static_cast<double>(state.iterations());
        state.counters["memory_loaded_ms"] = memoryMs / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_StartToFirstMixerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // The hand-over's names are fixed when the program loads: run again
    // with names of our own, so that a mixDeck the user runs is not touched.
    if (!std::getenv("ZQ640_IPC_SUFFIX")) {
        setenv("ZQ640_IPC_SUFFIX", ("bench" + std::to_string(getpid())).c_str(), 1);
        execv("/proc/self/exe", argv);
        return 1;
    }
    QTemporaryDir home;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit().constData(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZQInitResources();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
