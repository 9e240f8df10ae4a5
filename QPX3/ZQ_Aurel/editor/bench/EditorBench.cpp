// The reverb editor's full render (every curve recomputed) and its idle
// tick, on the Cairo back-end with the generated pictures.
#include "RevShape.h"
#include "YSReverbEditor.h"
#include "YSReverbGraph.h"

#include "ZQ_Aurel/YSReverbStorage.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "framework/linux/draw/YCairoCanvasImp.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the host: it hands out the parameter storage and the bitmaps, and parameter, size
// and idle calls do nothing, so no host work enters the timings.
class BenchWrapper : public YEditorWrapper {
public:
    YParameterStorageBase* storage = nullptr;
    std::string folder = std::string(ZQ_AUREL_BITMAP_DIR) + "/hall";
    bool QRP_SetEffectProperty(long, const void*) override { return false; }
    bool QRP_GetEffectProperty(long id, void* data) override
    {
        // Fails until Rig has set the storage pointer.
        if (id != kQRP_EffectProperty_ParameterStorage || !storage)
            return false;
        *static_cast<YParameterStorageBase**>(data) = storage;
        return true;
    }
    void QRP_SetEffectParameter(long, float) override {}
    void QRP_NotifyParameterChange(long) override {}
    void QRP_SetSize(long, long) override {}
    void QRP_DoIdleStuff() override {}
    YBitmapImp* QRP_CreateBitmapImp(const char* name) override { return new YCairoBitmapImp(folder.c_str(), name); }
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override { return nullptr; }
    YTextEditImp* QRP_CreateTextEditImp() override { return nullptr; }
    void* QRP_GetNSView() override { return nullptr; }
};

// Member order matters: the editor is given the wrapper's address, so wrapper and storage are
// declared before it and outlive it on destruction.
struct Rig {
    Rig() : storage(CreateReverbParameterStorage(nullptr, 0)), editor(&wrapper, 0)
    {
        // Has to precede DoOpen, so that the editor can obtain the storage while opening.
        wrapper.storage = storage.get();
        editor.DoOpen(YPoint{0, 0});
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kRevEditorWidth, kRevEditorHeight);
        cr = cairo_create(surface);
        imp = std::make_unique<YCairoOnscreenCanvasImp>(cr);
        canvas = std::make_unique<YOnscreenCanvas>(imp.get());
    }
    ~Rig()
    {
        // Closes the editor while everything it may use still exists, then releases canvas, imp,
        // context and surface in reverse order of creation, as each was built on the next.
        editor.DoClose();
        canvas.reset();
        imp.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    BenchWrapper wrapper;
    std::unique_ptr<YSReverbStorage> storage;
    YSReverbEditor editor;
    cairo_surface_t* surface;
    cairo_t* cr;
    std::unique_ptr<YCairoOnscreenCanvasImp> imp;
    std::unique_ptr<YOnscreenCanvas> canvas;
};

} // namespace

// A parameter change, then the whole panel drawn (curves recomputed).
static void BM_EditorFullRender(benchmark::State& state)
{
    // Built outside the loop, so opening the editor is not timed.
    Rig rig;
    float v = 0.3f;
    for (auto _ : state) {
        // Climbs in steps of 0.01 and returns to 0.3 once past 0.6, so each pass sets a value
        // different from the last.
        v = v > 0.6f ? 0.3f : v + 0.01f;
        rig.editor.SetParameter(0, v);
        rig.editor.DoDraw(rig.canvas.get(), 0);
    }
}
BENCHMARK(BM_EditorFullRender)->Unit(benchmark::kMillisecond);

// An idle tick with nothing changed.
static void BM_EditorIdleTick(benchmark::State& state)
{
    Rig rig;
    unsigned long now = 1000;
    for (auto _ : state) {
        // Advances the clock on each pass, so the ticks do not all carry the same time.
        now += 30;
        rig.editor.DoIdle(nullptr, YPoint{0, 0}, 0, 0, now);
    }
}
BENCHMARK(BM_EditorIdleTick)->Unit(benchmark::kMicrosecond);

// Times the curve calculation alone, without editor or canvas.
static void BM_RevShapeCurves(benchmark::State& state)
{
    RevShape shape;
    shape.SetTimeSpan(4000);
    shape.SetNumPoints(280);
    std::vector<float> values(280);
    for (auto _ : state) {
        for (int band = 0; band < 3; ++band)
            shape.GetEnvelopeLine(band, values.data());
        // The 90-point curves reuse the front of the 280-value buffer.
        shape.GetReverbTimeCurve(values.data(), 90);
        shape.GetFilterCurve(values.data(), 90);
        // Keeps the compiler from discarding the otherwise unread results.
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_RevShapeCurves);
