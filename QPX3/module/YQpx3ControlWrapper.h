// The one control of the editor view: it covers the whole frame and hands
// drawing, mouse, wheel and keys to the framework editor, translating the
// toolkit's button bits and key records into the framework's.
//
// Threads: host main thread only.
#pragma once

#include "gui/ccontrol.h"
#include "gui/cevents.h"

#include <vector>

class YGuiEditor;
class YQpx3EditorViewWrapper;

// Toolkit button state -> framework buttons and modifiers.
struct YQpx3MouseInput {
    long buttons;
    long modifiers;
};
YQpx3MouseInput YQpx3TranslateButtons(long toolkitButtons);

// A key record -> the framework's character, key and modifiers.
struct YQpx3KeyInput {
    char character;
    long key;
    long modifiers;
};
YQpx3KeyInput YQpx3TranslateKey(const QPXGUI::QpxKeyCode& keyCode);

// A wheel distance -> framework steps (small distances count as one step).
long YQpx3WheelSteps(float distance);

class YQpx3ControlWrapper : public QPXGUI::CControl {
public:
    YQpx3ControlWrapper(const QPXGUI::CRect& size, YGuiEditor* editor);
    YQpx3ControlWrapper(const YQpx3ControlWrapper& other) = default;

    void SetViewWrapper(YQpx3EditorViewWrapper* view) { viewWrapper = view; }
    YQpx3EditorViewWrapper* GetViewWrapper() const { return viewWrapper; }

    void draw(QPXGUI::CDrawContext* context) override;
    void drawRect(QPXGUI::CDrawContext* context, const QPXGUI::CRect& updateRect) override;
    bool checkUpdate(const QPXGUI::CRect& updateRect) const override;
    QPXGUI::CMouseEventResult onMouseDown(QPXGUI::CPoint& where, const long& buttons) override;
    QPXGUI::CMouseEventResult onMouseUp(QPXGUI::CPoint& where, const long& buttons) override;
    QPXGUI::CMouseEventResult onMouseMoved(QPXGUI::CPoint& where, const long& buttons) override;
    bool onWheel(const QPXGUI::CPoint& where, const float& distance, const long& buttons) override;
    int32_t onKeyDown(QPXGUI::QpxKeyCode& keyCode) override;
    int32_t onKeyUp(QPXGUI::QpxKeyCode& keyCode) override;
    bool isTypeOf(const char* name) const override;
    QPXGUI::CView* newCopy() const override { return new YQpx3ControlWrapper(*this); }

    // Keys pressed and not yet released.
    const std::vector<QPXGUI::QpxKeyCode>& GetHeldKeys() const { return heldKeys; }

private:
    void endEditAll();
    bool isHeld(const QPXGUI::QpxKeyCode& keyCode) const;
    void release(const QPXGUI::QpxKeyCode& keyCode);

    YGuiEditor* editor;  // not owned
    YQpx3EditorViewWrapper* viewWrapper = nullptr;
    std::vector<QPXGUI::QpxKeyCode> heldKeys;
};
