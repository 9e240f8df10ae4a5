// A plug-in module whose editor is made of toolkit controls: an on/off button
// (parameter "Bypass"), an option menu (parameter "Mode") and a label that
// shows the last change. Every user change is printed on standard output as
// "gui: <what> <value>", for the window tests to read.
#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"
#include "sdk/component/audioeffect.h"
#include "sdk/component/editcontrollerex1.h"
#include "sdk/component/qpxguieditor.h"

#include "gui/cbitmap.h"
#include "gui/cbuttons.h"
#include "gui/cframe.h"
#include "gui/coptionmenu.h"
#include "gui/cparamdisplay.h"

#include <cstdio>
#include <cstring>

namespace guimodule {

using namespace Ostrel;
using namespace QPXGUI;

// The two ids differ only in their last word. The processor hands kControllerClass to its base
// class and GetPluginFactory registers the controller under the same id, so the pairing breaks if
// one of the two uses changes alone.
const FUID kProcessorClass(0x5B1C0E2A, 0x4F3D4C11, 0x9A7E21B4, 0x0C6D3E01);
const FUID kControllerClass(0x5B1C0E2A, 0x4F3D4C11, 0x9A7E21B4, 0x0C6D3E02);
enum : Qpx::ParamID { kBypassId = 0, kModeId = 1 };
// Control tags equal parameter ids, which lets valueChanged tell from a tag of 1 that Mode was
// changed.
enum : long { kButtonTag = kBypassId, kMenuTag = kModeId };
const int32 kWidth = 240;
const int32 kHeight = 120;

// Only the pointer type changes: nothing is copied, so the result lives as long as the text passed
// in. The callers here pass literals, which last for the whole run.
const char16* w(const char16_t* text)
{
    return reinterpret_cast<const char16*>(text);
}

// Off frame (dark grey) above the on frame (orange), 60 x 30 each.
CBitmap* makeButtonStrip()
{
    auto* strip = new CBitmap(nullptr, 60, 60);
    uint8_t* p = strip->getHandle();
    // Four bytes per pixel, walked as one unbroken run: this counts on rows that follow each other
    // without padding.
    for (int i = 0; i < 60 * 60; ++i, p += 4) {
        // Row 30 starts at pixel 60 * 30 = 1800, so pixels 0 to 1799 are the off frame and 1800 to
        // 3599 the on frame.
        const bool on = i >= 60 * 30;
        p[0] = 255;
        p[1] = on ? 255 : 70;
        p[2] = on ? 140 : 70;
        p[3] = on ? 0 : 70;
    }
    // The creation reference passes to the caller; open() gives it up with forget().
    return strip;
}

class Processor : public Qpx::AudioEffect {
public:
    Processor() { setControllerClass(kControllerClass); }
    static FUnknown* createInstance(void*) { return static_cast<Qpx::IAudioProcessor*>(new Processor); }
    ResultCode initialize(FUnknown* context) override
    {
        const ResultCode result = AudioEffect::initialize(context);
        // When the base class fails, its result goes back unchanged and no bus is added.
        if (result != resultOk)
            return result;
        addAudioInput(w(u"Stereo In"), Qpx::SpeakerArr::kStereo);
        addAudioOutput(w(u"Stereo Out"), Qpx::SpeakerArr::kStereo);
        return resultOk;
    }
    ResultCode setProcessing(bool) override { return resultOk; }
    // The audio passes untouched: the editor is what this module is for.
    ResultCode process(Qpx::ProcessData&) override { return resultOk; }
};

class Editor : public Qpx::QPXGUIEditor, public CControlListener {
public:
    Editor(void* controller, ViewRect* size) : QPXGUIEditor(controller, size) {}

    bool open(void* parent) override
    {
        frame = new CFrame(QPXGUI::CRect(0, 0, kWidth, kHeight), parent, this);
        frame->setBackgroundColor(MakeCColor(30, 40, 60));
        CBitmap* strip = makeButtonStrip();
        // The rectangle is 60 x 30, the size of one frame of the strip.
        auto* button = new COnOffButton(QPXGUI::CRect(20, 20, 80, 50), this, kButtonTag, strip);
        // Drops only the local reference, and only after the button has been given the bitmap.
        strip->forget();
        frame->addView(button);
        auto* menu = new COptionMenu(QPXGUI::CRect(120, 20, 220, 50), this, kMenuTag, nullptr, nullptr,
                                     COptionMenu::kPopupStyle | COptionMenu::kCheckStyle);
        // The index of an entry is what valueChanged sends, so these titles must keep the order
        // and number of the "Mode" strings in Controller::initialize.
        for (const char* title : {"Normal", "Invert", "Mute"})
            menu->addEntry(title);
        menu->setValue(0);
        menu->setBackColor(MakeCColor(200, 200, 210));
        menu->setFontColor(kBlackCColor);
        frame->addView(menu);
        label = new CTextLabel(QPXGUI::CRect(20, 70, 220, 100), "ready");
        label->setBackColor(MakeCColor(30, 40, 60));
        label->setFrameColor(MakeCColor(30, 40, 60));
        frame->addView(label);
        return true;
    }

    void close() override
    {
        if (frame)
            frame->forget();
        frame = nullptr;
        // The label was a view of the frame just given up. A pointer left here would still pass
        // the null check in valueChanged.
        label = nullptr;
    }

    void valueChanged(CControl* control) override
    {
        char line[64];
        // Either the tag or the control's type is enough to choose Mode; whatever matches neither
        // counts as the button.
        const Qpx::ParamID id = control->getTag() == kMenuTag || control->isTypeOf("COptionMenu") ? kModeId : kBypassId;
        if (id == kModeId)
            std::snprintf(line, sizeof(line), "mode %d", int(control->getValue()));
        else
            std::snprintf(line, sizeof(line), "button %d", int(control->getValue()));
        std::printf("gui: %s\n", line);
        // Output to a pipe is normally held in a buffer; flushing lets a reading test see the line
        // while the window is still open.
        std::fflush(stdout);
        if (label)
            label->setText(line);
        if (controller) {
            // Menu indices 0, 1 and 2 become 0.0, 0.5 and 1.0: choosing "Mute" prints "mode 2" and
            // sends 1.0. The divisor is the number of entries less one and has to follow the menu.
            // The button's 0 or 1 goes through unchanged.
            const Qpx::ParamValue normalized = id == kModeId ? control->getValue() / 2.0 : control->getValue();
            // The controller's own value is set before the host hears of the edit.
            controller->setParamNormalized(id, normalized);
            controller->performEdit(id, normalized);
        }
    }

private:
    CTextLabel* label = nullptr;
};

class Controller : public Qpx::EditControllerEx1 {
public:
    static FUnknown* createInstance(void*) { return static_cast<Qpx::IEditController*>(new Controller); }
    ResultCode initialize(FUnknown* context) override
    {
        const ResultCode result = EditControllerEx1::initialize(context);
        if (result != resultOk)
            return result;
        parameters.addParameter(w(u"Bypass"), nullptr, 1, 0.0, 1, kBypassId, Qpx::kRootUnitId);
        auto* mode = new Qpx::StringListParameter(w(u"Mode"), kModeId, nullptr, 1, Qpx::kRootUnitId);
        mode->appendString(w(u"Normal"));
        mode->appendString(w(u"Invert"));
        mode->appendString(w(u"Mute"));
        parameters.addParameter(mode);
        return resultOk;
    }
    IPlugView* createView(const char8* name) override
    {
        // Only the name "editor" yields a view; null is caught before strcmp could read it.
        if (!name || std::strcmp(name, "editor") != 0)
            return nullptr;
        ViewRect size{0, 0, kWidth, kHeight};
        return new Editor(this, &size);
    }
};

} // namespace guimodule

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

Ostrel::IPluginFactory* GetPluginFactory()
{
    using namespace Ostrel;
    if (gPluginFactory) {
        // One factory serves the process: later calls add a reference and register nothing again.
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    PFactoryInfo info("Korvane Test", "https://korvane.example/test", "test@korvane.example", 0);
    gPluginFactory = new CPluginFactory(info);
    PClassInfo2 processor(guimodule::kProcessorClass, PClassInfo::kManyInstances, "Audio Module Class",
                          "QpxGuiTest", 1, "Fx|Test", "Korvane Test", "1.0.0", "QPX 3.1.0");
    gPluginFactory->registerClass(&processor, guimodule::Processor::createInstance);
    PClassInfo2 controller(guimodule::kControllerClass, PClassInfo::kManyInstances, "Component Controller Class",
                           "QpxGuiTest Controller", 0, "Fx|Test", "Korvane Test", "1.0.0", "QPX 3.1.0");
    gPluginFactory->registerClass(&controller, guimodule::Controller::createInstance);
    return gPluginFactory;
}
