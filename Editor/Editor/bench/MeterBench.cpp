// One meter block from the device delivered to the 32 meters of the mixer:
// the library's call on its receive thread (each observer picks its pair
// and posts it), the GUI thread's turn (segment counts, repaint requests),
// and the repaint itself.
#include "MeterController.h"
#include "Resources.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void ensureApp()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZQInitResources();
    static int argc = 1;
    static char name[] = "mixdeck_meter_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The library's side of meter delivery: a list of observers, each called
// with every block.
class MeterList : public IModelService {
public:
    HRESULT QueryInterface(REFIID, LPVOID*) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT RequestMeter(IMeterObserver* observer) override
    {
        observers.push_back(observer);
        return S_OK;
    }
    HRESULT CancelMeter(IMeterObserver* observer) override
    {
        observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
        return S_OK;
    }
    HRESULT StopMeter() override { return S_OK; }
    HRESULT StartMeter() override { return S_OK; }
    HRESULT SendCommand(XJ_COMMAND, const void*, unsigned int) override { return E_NOTIMPL; }
    HRESULT RegisterStatusObserver(IStatusObserver*) override { return E_NOTIMPL; }
    HRESULT UnregisterStatusObserver(IStatusObserver*) override { return E_NOTIMPL; }
    HRESULT OpenPort() override { return E_NOTIMPL; }
    HRESULT ClosePort() override { return E_NOTIMPL; }
    HRESULT GetSampleRate(unsigned int*) override { return E_NOTIMPL; }
    HRESULT IsExistDevice() override { return 0; }

    std::vector<IMeterObserver*> observers;
};

// 32 large meters on a page, one for every meter index.
struct Bridge {
    Bridge()
    {
        page.resize(32 * 33 + 50, 160);
        for (unsigned short i = 0; i < 32; ++i) {
            meters.push_back(std::make_unique<MeterController>(&page, QPoint(25 + 33 * i, 25),
                                                               ":/images/zq_640_meter_led_l_on.png", "", 2));
            meters.back()->setMeterObserver(i, &service);
        }
        page.show();
        QCoreApplication::processEvents();
    }
    ~Bridge()
    {
        meters.clear();
        QCoreApplication::sendPostedEvents();
    }

    void deliver(const std::vector<unsigned int>& block)
    {
        for (IMeterObserver* o : service.observers)
            o->Update(block.data(), static_cast<unsigned int>(block.size()));
    }
    // The GUI thread's turn: the meter events, then the repaints they asked for.
    static void dispatch() { QCoreApplication::sendPostedEvents(); }

    struct App {
        App() { ensureApp(); }
    } app;  // before the first widget
    QWidget page;
    MeterList service;
    std::vector<std::unique_ptr<MeterController>> meters;
};

// Two blocks that light different segments on every meter.
std::vector<unsigned int> block(unsigned int base)
{
    std::vector<unsigned int> b(64);
    for (unsigned int i = 0; i < b.size(); ++i)
        b[i] = base + 97 * i;
    return b;
}

void BM_DeliverOnReceiveThread(benchmark::State& state)
{
    Bridge bridge;
    const std::vector<unsigned int> a = block(2000), b = block(5000);
    bool odd = false;
    for (auto _ : state) {
        bridge.deliver(odd ? a : b);
        odd = !odd;
        state.PauseTiming();
        Bridge::dispatch();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_DeliverOnReceiveThread);

void BM_DeliverAndDispatch(benchmark::State& state)
{
    Bridge bridge;
    const std::vector<unsigned int> a = block(2000), b = block(state.range(0) ? 5000 : 2000);
    bool odd = false;
    for (auto _ : state) {
        bridge.deliver(odd ? a : b);
        Bridge::dispatch();
        odd = !odd;
    }
    state.SetItemsProcessed(state.iterations() * 32);
    state.SetLabel(state.range(0) ? "every count changes: 32 repaints" : "no count changes: no repaint");
}
BENCHMARK(BM_DeliverAndDispatch)->Arg(1)->Arg(0);

void BM_PaintAllMeters(benchmark::State& state)
{
    Bridge bridge;
    bridge.deliver(block(4000));
    Bridge::dispatch();
    QImage target(bridge.page.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bridge.page.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_PaintAllMeters);

}  // namespace
