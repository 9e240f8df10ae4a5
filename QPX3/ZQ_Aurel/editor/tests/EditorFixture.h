// The reverb editor of one build over a real reverb storage and the
// generated pictures, with a manual clock and scripted mouse events.
#pragma once

#include "YSReverbEditor.h"
#include "YSReverbGraph.h"
#include "YSReverbKnob.h"

#include "ZQ_Aurel/YSReverbStorage.h"
#include "framework/gui/YEvent.h"
#include "framework/gui/YMatrixMenu.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "framework/linux/draw/YCairoCanvasImp.h"

#include <cairo.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

inline const char* BuildName(long type)
{
    return type == 1 ? "room" : type == 2 ? "plate" : "hall";
}

// A menu back-end that answers the pop-up with the next queued pick (none:
// the menu is dismissed), and counts the pop-ups.
class ScriptedMenuImp : public YMatrixMenuImp {
public:
    ScriptedMenuImp(std::deque<long>& picks, int& popups) : mPicks(picks), mPopups(popups) {}
    bool TakeFocus(YEvent*, const YPoint&, long, long, unsigned long) override
    {
        ++mPopups;
        const bool picked = !mPicks.empty();
        if (picked) {
            SetCurrentIndex(mPicks.front());
            mPicks.pop_front();
        }
        GetMatrixMenu()->DoLooseFocus(picked);
        return false;
    }
    bool LooseFocus(bool) override { return false; }

private:
    std::deque<long>& mPicks;
    int& mPopups;
};

class RecordingWrapper : public YEditorWrapper {
public:
    explicit RecordingWrapper(long type) : folder(std::string(ZQ_AUREL_BITMAP_DIR) + "/" + BuildName(type)) {}

    YParameterStorageBase* storage = nullptr;
    std::vector<std::pair<long, float>> sent;
    std::string folder;
    std::deque<long> menuPicks;
    int menuPopups = 0;

    bool QRP_SetEffectProperty(long, const void*) override { return false; }
    bool QRP_GetEffectProperty(long id, void* data) override
    {
        if (id == kQRP_EffectProperty_ParameterStorage && storage) {
            *static_cast<YParameterStorageBase**>(data) = storage;
            return true;
        }
        return false;
    }
    void QRP_SetEffectParameter(long index, float value) override
    {
        sent.emplace_back(index, value);
        // The effect stores it, as the real wrapper does.
        if (storage)
            storage->SetNormalizedValue(index, value);
    }
    void QRP_NotifyParameterChange(long) override {}
    void QRP_SetSize(long, long) override {}
    void QRP_DoIdleStuff() override {}
    YBitmapImp* QRP_CreateBitmapImp(const char* name) override
    {
        return new YCairoBitmapImp(folder.c_str(), name);
    }
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override { return new ScriptedMenuImp(menuPicks, menuPopups); }
    YTextEditImp* QRP_CreateTextEditImp() override { return nullptr; }
    void* QRP_GetNSView() override { return nullptr; }
};

struct EditorRig {
    explicit EditorRig(long type, bool withStorage = true)
        : wrapper(type), storage(withStorage ? CreateReverbParameterStorage(nullptr, type) : nullptr),
          editor(&wrapper, type)
    {
        wrapper.storage = storage.get();
    }
    ~EditorRig() { editor.DoClose(); }

    void Open() { editor.DoOpen(YPoint{0, 0}); }
    void Idle() { editor.DoIdle(nullptr, YPoint{0, 0}, 0, 0, now); }
    void Advance(unsigned long ms) { now += ms; }
    // The wheel goes to the pane under the pointer, found at idle.
    void Wheel(const YPoint& p, long delta)
    {
        editor.DoIdle(nullptr, p, 0, 0, now);
        editor.DoMouseWheel(nullptr, p, delta, now);
    }
    void Down(long x, long y) { editor.DoMouseDown(nullptr, YPoint{x, y}, kQRP_ButtonPrimary, 0, now); }
    void Drag(long x, long y) { editor.DoMouseDragged(nullptr, YPoint{x, y}, kQRP_ButtonPrimary, 0, now); }
    void Up(long x, long y) { editor.DoMouseUp(nullptr, YPoint{x, y}, 0, 0, now); }
    void Click(long x, long y)
    {
        Down(x, y);
        Up(x, y);
        Advance(100);
    }
    // Press at p, drag dx pixels sideways and release there.
    void DragSideways(const YPoint& p, long dx)
    {
        Down(p.h, p.v);
        Drag(p.h + dx, p.v);
        Up(p.h + dx, p.v);
    }
    // A parameter's normalised value for an index in its own units.
    float Norm(long index, float ylib) const { return storage->YLibToNormalized(index, ylib); }
    void Set(long index, float ylib) { editor.SetParameter(index, Norm(index, ylib)); }
    YSReverbGraph& Graph() { return *editor.GetGraph(); }
    YSReverbKnob* Knob(long tag) { return editor.GetKnob(tag); }
    // The centre of a handle's picture, in editor coordinates.
    YPoint HandleCentre(YSReverbKnob* knob)
    {
        YRect r;
        knob->GetKnobSize(r);
        return YPoint{13 + (r.left + r.right) / 2, 30 + (r.top + r.bottom) / 2};
    }

    RecordingWrapper wrapper;
    std::unique_ptr<YSReverbStorage> storage;
    YSReverbEditor editor;
    unsigned long now = 1000;
};

// The editor drawn whole into a new image (the caller destroys it).
inline cairo_surface_t* Render(YSReverbEditor& editor, unsigned long now)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kRevEditorWidth, kRevEditorHeight);
    cairo_t* cr = cairo_create(surface);
    {
        YCairoOnscreenCanvasImp imp(cr);
        YOnscreenCanvas canvas(&imp);
        editor.DoDraw(&canvas, now);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// Whether two images agree in a rectangle.
inline bool SamePixels(cairo_surface_t* a, cairo_surface_t* b, const YRect& r)
{
    const int stride = cairo_image_surface_get_stride(a);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x)
            if (*reinterpret_cast<const uint32_t*>(pa + y * stride + x * 4) !=
                *reinterpret_cast<const uint32_t*>(pb + y * stride + x * 4))
                return false;
    return true;
}
