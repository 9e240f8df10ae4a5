// The editor of the test module: a frame that takes the keys '+' and '-'
// (and the up and down arrows) and the wheel to change the gain.
#pragma once

#include "TestGainState.h"

#include "sdk/component/qpxguieditor.h"

#include "gui/cframe.h"

namespace testgain {

class TestGainController;

class TestGainEditor : public Qpx::QPXGUIEditor {
public:
    TestGainEditor(TestGainController* controller, ViewRect* size);

    bool open(void* parent) override;
    void close() override;
    // The size is kept in the controller's state.
    ResultCode onSize(ViewRect* newSize) override;

    // A user's change of the gain, as an edit gesture.
    void editGain(double delta);
};

class TestGainFrame : public QPXGUI::CFrame {
public:
    TestGainFrame(const QPXGUI::CRect& size, void* parent, TestGainEditor* editor);
    ~TestGainFrame() override;

    void idle() override;
    int32_t onKeyDown(QPXGUI::QpxKeyCode& keyCode) override;
    int32_t onKeyUp(QPXGUI::QpxKeyCode& keyCode) override;
    bool onWheel(const QPXGUI::CPoint& where, const float& distance, const long& buttons) override;

private:
    TestGainEditor* gainEditor;
};

} // namespace testgain
