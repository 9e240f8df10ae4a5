// Helpers of the toolkit tests: pixels of a Cairo image surface, bitmaps made
// in memory, a frame in a window stand-in, a recording control listener and
// editor.
#pragma once

#include "gui/cbitmap.h"
#include "gui/ccontrol.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/qpxguieditorinterface.h"

#include "NSView.h"
#include "NSWindow.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace guitest {

using namespace QPXGUI;

// An image surface with a context over it, cleared to opaque black.
class Canvas {
public:
    Canvas(int w, int h)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    ~Canvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // 0xAARRGGBB (premultiplied).
    uint32_t pixel(int x, int y) const
    {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

// A bitmap made in memory: rows of `frameHeight` pixels in the colours given
// one per frame, stacked vertically.
inline CBitmap* stripBitmap(CCoord width, CCoord frameHeight, const std::vector<CColor>& frames)
{
    auto* bitmap = new CBitmap(nullptr, width, frameHeight * CCoord(frames.size()));
    uint8_t* p = bitmap->getHandle();
    for (size_t f = 0; f < frames.size(); ++f)
        for (CCoord i = 0; i < width * frameHeight; ++i, p += 4) {
            p[0] = frames[f].alpha;
            p[1] = frames[f].red;
            p[2] = frames[f].green;
            p[3] = frames[f].blue;
        }
    return bitmap;
}

inline uint32_t argb(const CColor& c)
{
    return (uint32_t(c.alpha) << 24) | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

class RecordingEditor : public QPXGUIEditorInterface {
public:
    void beginEdit(long index) override { log.push_back("frame begin " + std::to_string(index)); }
    void endEdit(long index) override { log.push_back("frame end " + std::to_string(index)); }
    long getKnobMode() const override { return knobMode; }
    std::vector<std::string> log;
    long knobMode = 0;
};

class RecordingListener : public CControlListener {
public:
    explicit RecordingListener(std::vector<std::string>& sharedLog) : log(sharedLog) {}
    void valueChanged(CControl* control) override
    {
        values.push_back(control->getValue());
        controls.push_back(control);
        log.push_back("changed " + std::to_string(control->getValue()));
    }
    long controlModifierClicked(CControl*, long buttons) override
    {
        log.push_back("modifier " + std::to_string(buttons));
        return takeModifierClicks;
    }
    void controlBeginEdit(CControl*) override { log.push_back("listener begin"); }
    void controlEndEdit(CControl*) override { log.push_back("listener end"); }

    std::vector<std::string>& log;
    std::vector<float> values;
    std::vector<CControl*> controls;
    long takeModifierClicks = 0;
};

// A frame of w x h in a window stand-in of its own.
class WindowFixture {
public:
    WindowFixture(int w = 200, int h = 100)
        : root(NSView::create(NSMakeRect(0, 0, w, h))), window(root),
          frame(new CFrame(CRect(0, 0, w, h), root, &editor))
    {
    }
    ~WindowFixture()
    {
        frame->forget();
        root->release();
        ZQSetMouseButtonState(0);
        ZQSetKeyModifiers(0);
    }
    NSView* native() const { return static_cast<NSView*>(frame->getPlatformView()); }
    uint32_t paint(int x, int y)
    {
        frame->idle();
        native()->setNeedsDisplayInRect(NSMakeRect(0, 0, root->frame().size.width, root->frame().size.height));
        window.display();
        return window.pixel(x, y);
    }

    RecordingEditor editor;
    NSView* root;
    NSWindow window;
    CFrame* frame;
};

} // namespace guitest
