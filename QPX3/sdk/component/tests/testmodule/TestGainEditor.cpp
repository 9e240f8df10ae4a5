/*
 * Turns key presses and wheel moves into gain changes. The frame made in open logs the input and
 * calls editGain on its editor, which moves the controller's normalized gain and reports the edit.
 * Accepted resizes are copied into the controller, so they outlive the editor. The exported
 * functions at the end let tests read the idle count and two QPXGUI globals.
 */
#include "TestGainEditor.h"

#include "TestGainController.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace testgain {

namespace {
std::atomic<int> idleTicks{0};
} // namespace

TestGainEditor::TestGainEditor(TestGainController* owner, ViewRect* size) : QPXGUIEditor(owner, size) {}

bool TestGainEditor::open(void* parent)
{
    frame = new TestGainFrame(QPXGUI::CRect(0, 0, rect.getWidth(), rect.getHeight()), parent, this);
    logEvent("editor open");
    return true;
}

void TestGainEditor::close()
{
    if (frame) {
        frame->forget();
        // With the pointer cleared, editGain returns early once the editor is closed, and a second
        // close does not release the frame again.
        frame = nullptr;
    }
    logEvent("editor close");
}

ResultCode TestGainEditor::onSize(ViewRect* newSize)
{
    ResultCode result = QPXGUIEditor::onSize(newSize);
    // The size is stored only after the base class accepts it, so the controller never saves a
    // refused one.
    if (result == resultOk && controller) {
        auto* owner = static_cast<TestGainController*>(controller);
        owner->editorWidth = newSize->getWidth();
        owner->editorHeight = newSize->getHeight();
    }
    return result;
}

void TestGainEditor::editGain(double delta)
{
    if (!controller || !frame)
        return;
    // delta is in normalized units, so 0.1 changes the linear gain by 0.2. The sum is held in
    // 0..1: from 0.95, a step of 0.1 ends at 1.0.
    const double value = std::min(1.0, std::max(0.0, controller->getParamNormalized(kGainId) + delta));
    // beginEdit and endEdit must enclose performEdit so that the change counts as one complete
    // gesture.
    frame->beginEdit(kGainId);
    controller->setParamNormalized(kGainId, value);
    controller->performEdit(kGainId, value);
    frame->endEdit(kGainId);
}

TestGainFrame::TestGainFrame(const QPXGUI::CRect& size, void* parent, TestGainEditor* editor)
    : CFrame(size, parent, editor), gainEditor(editor)
{
}

TestGainFrame::~TestGainFrame() = default;

void TestGainFrame::idle()
{
    ++idleTicks;
    CFrame::idle();
}

int32_t TestGainFrame::onKeyDown(QPXGUI::QpxKeyCode& key)
{
    char line[96];
    std::snprintf(line, sizeof(line), "key down %lld %u %u", static_cast<long long>(key.character), key.virt,
                  key.modifier);
    logEvent(line);
    if (key.character == '+' || key.virt == 12) {
        gainEditor->editGain(0.1);
        return QPXGUI::kKeyHandled;
    }
    if (key.character == '-' || key.virt == 14) {
        gainEditor->editGain(-0.1);
        return QPXGUI::kKeyHandled;
    }
    // Other keys are logged but reported as not handled, leaving them to the caller.
    return QPXGUI::kKeyNotHandled;
}

int32_t TestGainFrame::onKeyUp(QPXGUI::QpxKeyCode& key)
{
    char line[96];
    std::snprintf(line, sizeof(line), "key up %lld %u %u", static_cast<long long>(key.character), key.virt,
                  key.modifier);
    logEvent(line);
    return QPXGUI::kKeyNotHandled;
}

bool TestGainFrame::onWheel(const QPXGUI::CPoint& where, const float& distance, const long& buttons)
{
    char line[128];
    std::snprintf(line, sizeof(line), "wheel %lld %lld %g %ld", static_cast<long long>(where.h),
                  static_cast<long long>(where.v), double(distance), buttons);
    logEvent(line);
    // The step scales with the distance and takes its sign: 2 raises the normalized gain by 0.1,
    // -2 lowers it by 0.1.
    gainEditor->editGain(0.05 * distance);
    return true;
}

} // namespace testgain

extern "C" __attribute__((visibility("default"))) int QpxGainTest_idleTicks()
{
    return testgain::idleTicks;
}

extern "C" __attribute__((visibility("default"))) int QpxGainTest_openCount()
{
    return QPXGUI::openCount;
}

extern "C" __attribute__((visibility("default"))) int QpxGainTest_hasBundleRef()
{
    return QPXGUI::gBundleRef != nullptr;
}
