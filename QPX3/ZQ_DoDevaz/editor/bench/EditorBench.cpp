// One full render of the channel-strip editor and one idle tick with
// nothing changed, drawn by the Cairo back-end.
#include "../tests/CSWrapper.h"

#include "ZQ_DoDevaz/YChannel_StripStorage.h"
#include "ZQ_DoDevaz/editor/YChannel_StripEditor.h"

#include "framework/linux/draw/YCairoCanvasImp.h"
#include "framework/linux/draw/YLinuxEventImp.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>

namespace {

// Times two things on a fully built strip editor: redrawing it whole and letting an idle tick pass
// when no value has moved. Each benchmark makes its own instance before the timed loop, so opening
// and closing stay out of the figures. Setup runs effect, editor, first idle tick; drawing goes
// through a canvas into an in-memory Cairo image.
struct Bench {
    Bench()
        : effect(CreateChannelStripEffect(nullptr)),
          surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCS_EditorWidth, kCS_EditorHeight)),
          cr(cairo_create(surface)), imp(std::make_unique<YCairoOnscreenCanvasImp>(cr)),
          canvas(std::make_unique<YOnscreenCanvas>(imp.get()))
    {
        wrapper.effect = effect;
        effect->GetChannelStripStorage()->SetAvailable(true);
        editor = std::make_unique<YChannel_StripEditor>(&wrapper, false);
        editor->DoOpen(kQRP_Point00);
        Idle(1000);
    }
    ~Bench()
    {
        // The editor goes first because it holds a pointer to the wrapper, whose effect must still
        // be alive. The canvas goes before the imp it was given by raw pointer.
        editor->DoClose();
        editor.reset();
        canvas.reset();
        imp.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        effect->DoDispose();
        delete effect;
    }
    void Idle(unsigned long time)
    {
        YLinuxEventImp e(&wrapper.view);
        YEvent event(&e);
        editor->DoIdle(&event, wrapper.view.mouse, 0, 0, time);
    }

    YChannel_StripEffect* effect;
    CSWrapper wrapper;
    std::unique_ptr<YChannel_StripEditor> editor;
    cairo_surface_t* surface;
    cairo_t* cr;
    std::unique_ptr<YCairoOnscreenCanvasImp> imp;
    std::unique_ptr<YOnscreenCanvas> canvas;
};

void BM_FullRender(benchmark::State& state)
{
    Bench b;
    for (auto _ : state) {
        b.editor->WantUpdate(true);
        b.editor->DoUpdate(b.canvas.get(), 0, kQRP_Rect0000);
        // Cairo may hold drawing back; the flush keeps that work inside the iteration that caused
        // it.
        cairo_surface_flush(b.surface);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond);

void BM_IdleTickUnchanged(benchmark::State& state)
{
    Bench b;
    unsigned long now = 2000;
    b.editor->DoUpdate(b.canvas.get(), 0, kQRP_Rect0000);
    for (auto _ : state) {
        // Time moves forward from the constructor's tick at 1000: the loop sees 2030, 2060 and so
        // on.
        now += 30;
        b.Idle(now);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleTickUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
