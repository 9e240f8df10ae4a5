// Redraw and idle cost of a 560 x 330 editor with 40 controls drawn by the
// Cairo back-end. Frames per second are reported as items per second.
#include "framework/gui/YDrawMixins.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/linux/draw/YCairoCanvasImp.h"
#include "framework/linux/draw/YLinuxEventImp.h"
#include "framework/linux/draw/YLinuxView.h"
#include "framework/model/YParameterStorage.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const long kControls = 40;

// Hands Create forty identical definitions and one bank whose values are all 0.5. The vectors are
// members and the procedure table is static, so the pointers stay valid as long as the storage
// lives.
class Storage : public YParameterStorageBase {
public:
    Storage() : mDefines(kControls), mValues(kControls, 0.5f)
    {
        static const QRP_ConvProcTable kNoProcs = {nullptr, nullptr, nullptr};
        for (QRP_ParameterDefine& d : mDefines)
            d = QRP_ParameterDefine{0, 0.0f, 1.0f, 0.0f, "p", "", &kNoProcs, nullptr, 0, 0};
        const QRP_BankDefine bank = {"init", mValues.data()};
        Create(mDefines.data(), &bank, 1, kControls);
    }

private:
    std::vector<QRP_ParameterDefine> mDefines;
    std::vector<float> mValues;
};

// Gives the editor just the parameter storage and the view record; other requests are refused,
// ignored or answered with null.
struct Wrapper : YEditorWrapper {
    Storage* storage = nullptr;
    YLinuxView view;
    bool QRP_SetEffectProperty(long, const void*) override { return false; }
    bool QRP_GetEffectProperty(long id, void* data) override
    {
        if (id != kQRP_EffectProperty_ParameterStorage)
            return false;
        *static_cast<YParameterStorageBase**>(data) = storage;
        return true;
    }
    void QRP_SetEffectParameter(long, float) override {}
    void QRP_NotifyParameterChange(long) override {}
    void QRP_SetSize(long, long) override {}
    void QRP_DoIdleStuff() override {}
    YBitmapImp* QRP_CreateBitmapImp(const char*) override { return nullptr; }
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override { return nullptr; }
    YTextEditImp* QRP_CreateTextEditImp() override { return nullptr; }
    void* QRP_GetNSView() override { return &view; }
};

// A knob-like control: a background, a value bar, a frame and a caption.
struct Knob : YControl, YDrawBack, YDrawLine, YDrawText {
    Knob(YGuiEditor* e, const YRect& r, long tag) : YControl(e, r, tag)
    {
        SetBackColor(YColor{40, 44, 52, 0});
        SetLineInfo(YColor{220, 180, 60, 0}, 2, 0);
        SetTextInfo(kQRP_WhiteColor, kQRP_AlignCenter | kQRP_AlignBottom, 4, 0);
    }
    void Draw(YCanvas* c, unsigned long t) override
    {
        YRect r;
        GetSize(r);
        // Background first, since it would cover the line, frame and caption drawn after it.
        Draw_DrawBack(c, t, r);
        // A knob is 60 wide, so 0.5 gives 29.5, cut to 29; 1.0 gives 59, the last column inside
        // the right edge.
        const long x = r.left + static_cast<long>(GetValue() * (r.right - r.left - 1));
        Draw_DrawLine(c, t, YPoint{r.left, r.top + 10}, YPoint{x, r.top + 10});
        c->SetColor(kQRP_GrayColor, 255);
        c->FrameRect(r);
        Draw_DrawText(c, t, r, "Gain");
    }
};

struct Panel : YPane, YDrawBack {
    Panel(YGuiEditor* e, const YRect& r) : YPane(e)
    {
        SetSize(r);
        SetBackColor(YColor{24, 26, 30, 0});
    }
    void Draw(YCanvas* c, unsigned long t) override
    {
        YRect r;
        GetSize(r);
        Draw_DrawBack(c, t, r);
    }
};

struct Editor : YGuiEditor {
    using YGuiEditor::YGuiEditor;
    void Open() override
    {
        AddPane(GetRootView(), new Panel(this, YRect{0, 0, 560, 330}));
        for (long i = 0; i < kControls; ++i) {
            // Eight columns fill five rows. Index 17 falls in column 1, row 2: left 78, top 138,
            // right 138, bottom 194.
            const long col = i % 8, row = i / 8;
            AddControl(new Knob(this, YRect{10 + col * 68, 10 + row * 64, 70 + col * 68, 66 + row * 64}, i));
        }
    }
};

// Holds an editor that is opened and updated once on construction, which keeps that work out of
// the timed loops. Member order matters: the editor takes the wrapper's address, the context needs
// the surface, and the canvas needs the imp.
struct Fixture {
    Fixture()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 560, 330)), cr(cairo_create(surface)),
          imp(cr), canvas(&imp)
    {
        // Set before DoOpen: until then the wrapper would answer a storage request with null.
        wrapper.storage = &storage;
        editor.DoOpen(kQRP_Point00);
        editor.DoUpdate(&canvas, 0, kQRP_Rect0000);
    }
    ~Fixture()
    {
        // Closed while the storage, wrapper and canvas still exist, as members are destroyed only
        // after this body.
        editor.DoClose();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Idle()
    {
        // The event pair is built anew for each call, so its cost is part of the timings.
        YLinuxEventImp ev(&wrapper.view);
        YEvent e(&ev);
        editor.DoIdle(&e, kQRP_Point00, 0, 0, 0);
    }

    Storage storage;
    Wrapper wrapper;
    Editor editor{&wrapper};
    cairo_surface_t* surface;
    cairo_t* cr;
    YCairoOnscreenCanvasImp imp;
    YOnscreenCanvas canvas;
};

void BM_FullRedraw(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.editor.DoDraw(&f.canvas, 0);
        // Finishes pending drawing to the surface inside the timed part.
        cairo_surface_flush(f.surface);
    }
    state.SetItemsProcessed(state.iterations());  // frames
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_IncrementalRedrawOneControl(benchmark::State& state)
{
    Fixture f;
    float v = 0.0f;
    for (auto _ : state) {
        // Steps by 0.01 and falls back to 0 once above 0.9, so each pass sets a value different
        // from the last.
        v = v > 0.9f ? 0.0f : v + 0.01f;
        f.storage.SetNormalizedValue(17, v);
        f.Idle();
        f.editor.DoUpdate(&f.canvas, 0, kQRP_Rect0000);
        cairo_surface_flush(f.surface);
    }
    state.SetItemsProcessed(state.iterations());  // frames
}
BENCHMARK(BM_IncrementalRedrawOneControl)->Unit(benchmark::kMicrosecond);

void BM_IdleTickNothingChanged(benchmark::State& state)
{
    Fixture f;
    // One idle pass runs before timing, so the loop does not measure the first one after opening.
    f.Idle();
    for (auto _ : state) {
        f.Idle();
        // Keeps the compiler from dropping the read of the flag.
        benchmark::DoNotOptimize(f.editor.GetUpdateFlag());
    }
}
BENCHMARK(BM_IdleTickNothingChanged)->Unit(benchmark::kNanosecond);

} // namespace
