// The editor view that hosts a frame of the plug-in GUI toolkit in the
// host's "NSView", drives the toolkit's idle work with a 100 ms timer, passes
// keys, wheel and size changes to the frame, and turns the toolkit's edit
// gestures into the controller's beginEdit/endEdit. Module editors supply
// open (which creates frame) and close.
#pragma once

#include "sdk/component/editorview.h"

#include "gui/cbaseobject.h"
#include "gui/cevents.h"
#include "gui/qpxguieditorinterface.h"

#include "CFPlugIn.h"

namespace QPXGUI {
class CQPXGUITimer;

// The module's own bundle, where the toolkit finds its images (null while
// no editor holds it), and the number of live editors.
extern CFBundleRef gBundleRef;
extern int32_t openCount;

// One more live editor; makes sure gBundleRef holds the module's bundle.
void CreateQPXGUIBundleRef();
} // namespace QPXGUI

namespace Ostrel {
namespace Qpx {

class QPXGUIEditor : public EditorView, public QPXGUI::QPXGUIEditorInterface, public QPXGUI::CBaseObject {
public:
    enum { kIdleRate = 100 };  // milliseconds

    // controller is the module's EditController.
    QPXGUIEditor(void* controller, ViewRect* size = nullptr);
    ~QPXGUIEditor() override;

    // Makes frame on the parent view; true when it did.
    virtual bool open(void* parent) = 0;
    virtual void close() = 0;
    // The timer's tick idles the frame (1); other messages are not known (0).
    int32_t notify(QPXGUI::CBaseObject* sender, const char* message) override;
    // The view's FObject count.
    void forget() override;
    void remember() override;
    void beginEdit(long index) override;
    void endEdit(long index) override;
    // The host's knob mode when it is 1 or 2, else 0.
    long getKnobMode() const override;

    // "NSView" only.
    ResultCode isPlatformTypeSupported(const char8* type) override;
    // Starts the timer, opens the frame and asks the host to fit its window.
    ResultCode attached(void* parent, const char8* type) override;
    // Stops the timer and closes the frame.
    ResultCode removed() override;
    ResultCode onWheel(float distance) override;
    ResultCode onKeyDown(char16 key, int16 keyMsg, int16 modifiers) override;
    ResultCode onKeyUp(char16 key, int16 keyMsg, int16 modifiers) override;
    // A null rectangle is refused (invalidArgument).
    ResultCode onSize(ViewRect* newSize) override;

    // The period of the idle timer (restarting a running timer).
    void setIdleRate(int32 milliseconds);

    QPXGUI::CQPXGUITimer* getTimer() const { return timer; }

    // Keep the FObject count for the host's interfaces.
    uint32 addRef() override { return EditorView::addRef(); }
    uint32 release() override { return EditorView::release(); }

protected:
    // A host key for the frame's key handlers.
    ResultCode passKey(bool down, char16 key, int16 keyMsg, int16 modifiers);

    QPXGUI::CQPXGUITimer* timer;
};

// A host key (key, keyMsg, modifiers) as the toolkit's key record; true.
bool translateKeyMessage(QPXGUI::QpxKeyCode& keyCode, char16 key, int16 keyMsg, int16 modifiers);

} // namespace Qpx
} // namespace Ostrel
