/*
 * Puts a framework editor into the plug-in toolkit as a single control: it paints the editor
 * through cairo and turns the toolkit's mouse, wheel and key events into editor calls. The event
 * handlers set the editor's offset to the origin, build an EditorCall with the translated input
 * and the time, and map the editor's answer to the toolkit's result codes. When an event is
 * refused, or a button or key comes up, endEditAll passes that on to the view wrapper, if there is
 * one. heldKeys lives across key events and tells a repeat from a first press.
 */
#include "module/YQpx3ControlWrapper.h"

#include "module/YQpx3EditorViewWrapper.h"

#include "framework/gui/YCanvas.h"
#include "framework/gui/YEvent.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/linux/draw/YCairoCanvasImp.h"
#include "framework/linux/draw/YLinuxEventImp.h"

#include "gui/cdrawcontext.h"
#include "gui/cframe.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace QPXGUI;

// Left and right both count as primary and win over middle. Modifier bits add up, so a right click
// with bit 16 gives 1 | 2 = 3.
YQpx3MouseInput YQpx3TranslateButtons(long b)
{
    YQpx3MouseInput in{0, 0};
    if (b & (kMouseLeft | kMouseRight))
        in.buttons = kQRP_ButtonPrimary;
    else if (b & kMouseMiddle)
        in.buttons = kQRP_ButtonMiddle;
    // Toolkit bits 16, 32, 64, 128 -> framework 1, 8, 4, 2; a right click is
    // a primary click with 2, as a control-click is.
    if (b & 16)
        in.modifiers |= 1;
    if (b & 32)
        in.modifiers |= 8;
    if (b & 64)
        in.modifiers |= 4;
    if (b & 128)
        in.modifiers |= 2;
    if (b & kMouseRight)
        in.modifiers |= 2;
    return in;
}

// Starts from the toolkit's character, lets the virtual key replace it where the table lists a
// fixed one, and applies the control characters last. key stays 0 when nothing matches.
YQpx3KeyInput YQpx3TranslateKey(const QpxKeyCode& k)
{
    YQpx3KeyInput in{char(k.character), 0, 0};
    if (k.modifier & MODIFIER_SHIFT)
        in.modifiers |= 1;
    if (k.modifier & MODIFIER_ALTERNATE)
        in.modifiers |= 4;
    if (k.modifier & MODIFIER_COMMAND)
        in.modifiers |= 2;
    if (k.modifier & MODIFIER_CONTROL)
        in.modifiers |= 8;

    struct Row {
        uint8_t virt;
        int character;  // -1: the key's own
        long key;
    };
    static const Row kTable[] = {
        {VKEY_BACK, 8, kQRP_KeyBackspace},     {VKEY_TAB, 9, kQRP_KeyTab},
        {VKEY_CLEAR, -1, kQRP_KeyClear},       {VKEY_RETURN, 13, kQRP_KeyReturn},
        {VKEY_ESCAPE, 27, kQRP_KeyEscape},     {VKEY_SPACE, 32, kQRP_KeySpace},
        {VKEY_END, -1, kQRP_KeyEnd},           {VKEY_HOME, -1, kQRP_KeyHome},
        {VKEY_LEFT, -1, kQRP_KeyLeft},         {VKEY_UP, -1, kQRP_KeyUp},
        {VKEY_RIGHT, -1, kQRP_KeyRight},       {VKEY_DOWN, -1, kQRP_KeyDown},
        {VKEY_PAGEUP, -1, kQRP_KeyPageUp},     {VKEY_PAGEDOWN, -1, kQRP_KeyPageDown},
        {VKEY_ENTER, 3, kQRP_KeyEnter},        {VKEY_INSERT, -1, kQRP_KeyInsert},
        {VKEY_DELETE, 127, kQRP_KeyDelete},    {VKEY_HELP, -1, kQRP_KeyHelp},
        {VKEY_MULTIPLY, '*', kQRP_KeyPadMultiply}, {VKEY_ADD, '+', kQRP_KeyPadAdd},
        {VKEY_SEPARATOR, ',', kQRP_KeyPadSeparator}, {VKEY_SUBTRACT, '-', kQRP_KeyPadSubtract},
        {VKEY_DECIMAL, '.', kQRP_KeyPadDecimal}, {VKEY_DIVIDE, '/', kQRP_KeyPadDivide},
        {57, '=', kQRP_KeyPadEquals},
    };
    // Relies on both sides numbering these keys consecutively: VKEY_NUMPAD0 + 5 gives the
    // character '5' and kQRP_KeyPad0 + 5. Function keys keep the toolkit's character.
    if (k.virt >= VKEY_NUMPAD0 && k.virt <= VKEY_NUMPAD9) {
        in.character = char('0' + (k.virt - VKEY_NUMPAD0));
        in.key = kQRP_KeyPad0 + (k.virt - VKEY_NUMPAD0);
    } else if (k.virt >= VKEY_F1 && k.virt <= VKEY_F12) {
        in.key = kQRP_KeyF1 + (k.virt - VKEY_F1);
    } else {
        for (const Row& row : kTable) {
            if (row.virt == k.virt) {
                if (row.character >= 0)
                    in.character = char(row.character);
                in.key = row.key;
                break;
            }
        }
    }
    // Control characters name their key whatever the virtual key was.
    switch (in.character) {
    case 3: in.key = kQRP_KeyEnter; break;
    case 8: in.key = kQRP_KeyBackspace; break;
    case 9: in.key = kQRP_KeyTab; break;
    case 13: in.key = kQRP_KeyReturn; break;
    case 27: in.key = kQRP_KeyEscape; break;
    case 32: in.key = kQRP_KeySpace; break;
    case 127: in.key = kQRP_KeyDelete; break;
    default: break;
    }
    return in;
}

// Makes whole steps from a wheel distance. Below 1 the distance is scaled by 3.5 and held to one
// step: 0.3 becomes 1.05 and gives 1, while 0.2 becomes 0.7 and is cut to 0. From 1 up only the
// fraction is dropped, so 2.7 gives 2.
long YQpx3WheelSteps(float distance)
{
    float d = distance;
    if (std::fabs(d) < 1.f)
        d = std::max(-1.f, std::min(1.f, d * 3.5f));
    return long(d);
}

YQpx3ControlWrapper::YQpx3ControlWrapper(const CRect& size, YGuiEditor* e)
    : CControl(size, nullptr, 0, nullptr), editor(e)
{
}

bool YQpx3ControlWrapper::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "YQpx3ControlWrapper") == 0) || CControl::isTypeOf(name);
}

void YQpx3ControlWrapper::endEditAll()
{
    if (viewWrapper)
        viewWrapper->EndEditAll();
}

// Paints the whole editor; drawRect ends here too and ignores its rectangle. Only a finished paint
// clears the dirty flag, the early returns leave it set.
void YQpx3ControlWrapper::draw(CDrawContext* context)
{
    if (!editor || !context)
        return;
    editor->SetOffset(YPoint{0, 0});
    cairo_t* cr = context->beginCGContext(true);
    if (!cr)
        return;
    // The toolkit's space is top-down like the framework's: only the
    // context's offset moves the origin.
    const CPoint& offset = context->getOffset();
    cairo_translate(cr, double(offset.h), double(offset.v));
    context->resetClipRect();
    {
        // The inner block destroys the canvas objects before the cairo context they draw on is
        // handed back.
        YCairoOnscreenCanvasImp imp(cr);
        YOnscreenCanvas canvas(&imp);
        long width = 0, height = 0;
        editor->GetSize(width, height);
        const unsigned long time = viewWrapper ? viewWrapper->Now() : QRP_MonotonicMs();
        editor->DoUpdate(&canvas, time, YRect{0, 0, width, height});
    }
    context->releaseCGContext(cr);
    context->synchronizeCGContext();
    setDirty(false);
}

void YQpx3ControlWrapper::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

// Edges that only touch do not overlap: with size.right at 100, an update starting at 100 gives
// false.
bool YQpx3ControlWrapper::checkUpdate(const CRect& updateRect) const
{
    return !(updateRect.right <= size.left || updateRect.left >= size.right || updateRect.bottom <= size.top ||
             updateRect.top >= size.bottom);
}

namespace {
// Bundles what an editor event call needs. Members are initialised in the order declared, so imp
// has to stay ahead of event, which takes its address. A copy's event would still point at the
// original's imp, so keep each object local to one handler.
struct EditorCall {
    YLinuxEventImp imp;
    YEvent event;
    YQpx3MouseInput input;
    YPoint point;
    unsigned long time;
    EditorCall(YQpx3EditorViewWrapper* view, YLinuxView& fallback, const CPoint& where, long buttons)
        : imp(view ? &view->FillViewRecord(where, buttons) : &fallback), event(&imp),
          input(YQpx3TranslateButtons(buttons)), point{long(where.h), long(where.v)},
          time(view ? view->Now() : QRP_MonotonicMs())
    {
    }
};
// Serves as the view record when no view wrapper is set, so that imp has one to point at.
YLinuxView gNoView;
} // namespace

CMouseEventResult YQpx3ControlWrapper::onMouseDown(CPoint& where, const long& buttons)
{
    if (!editor)
        return kMouseEventNotHandled;
    editor->SetOffset(YPoint{0, 0});
    long mode = 0;
    if (CFrame* f = getFrame()) {
        mode = f->getKnobMode();
        if (mode < 0 || mode > 2)
            mode = 0;
    }
    // Set before DoMouseDown so that the press already runs in the frame's knob mode. Without a
    // frame, or with a mode outside 0..2, it is 0.
    editor->SetDialEditMode(mode);
    EditorCall call(viewWrapper, gNoView, where, buttons);
    if (editor->DoMouseDown(&call.event, call.point, call.input.buttons, call.input.modifiers, call.time))
        return kMouseEventHandled;
    // A refused press starts no drag, so the result tells the toolkit that no move or release
    // events are needed.
    endEditAll();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Reports the release as handled whatever the editor answers, and ends edits even without an
// editor.
CMouseEventResult YQpx3ControlWrapper::onMouseUp(CPoint& where, const long& buttons)
{
    if (editor) {
        editor->SetOffset(YPoint{0, 0});
        EditorCall call(viewWrapper, gNoView, where, buttons);
        editor->DoMouseUp(&call.event, call.point, call.input.buttons, call.input.modifiers, call.time);
    }
    endEditAll();
    return kMouseEventHandled;
}

CMouseEventResult YQpx3ControlWrapper::onMouseMoved(CPoint& where, const long& buttons)
{
    if (editor) {
        editor->SetOffset(YPoint{0, 0});
        EditorCall call(viewWrapper, gNoView, where, buttons);
        // A refused drag ends the edits at once, yet the move is still reported as handled.
        if (!editor->DoMouseDragged(&call.event, call.point, call.input.buttons, call.input.modifiers, call.time))
            endEditAll();
    }
    return kMouseEventHandled;
}

bool YQpx3ControlWrapper::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    if (!editor)
        return false;
    editor->SetOffset(YPoint{0, 0});
    EditorCall call(viewWrapper, gNoView, where, buttons);
    if (editor->DoMouseWheel(&call.event, call.point, YQpx3WheelSteps(distance), call.time))
        return true;
    endEditAll();
    return false;
}

// Compares character and virtual key but not the modifiers, so a changed modifier alone does not
// make it a different key.
bool YQpx3ControlWrapper::isHeld(const QpxKeyCode& k) const
{
    return std::any_of(heldKeys.begin(), heldKeys.end(),
                       [&](const QpxKeyCode& h) { return h.character == k.character && h.virt == k.virt; });
}

void YQpx3ControlWrapper::release(const QpxKeyCode& k)
{
    heldKeys.erase(std::remove_if(heldKeys.begin(), heldKeys.end(),
                                  [&](const QpxKeyCode& h) { return h.character == k.character && h.virt == k.virt; }),
                   heldKeys.end());
}

int32_t YQpx3ControlWrapper::onKeyDown(QpxKeyCode& keyCode)
{
    if (!editor)
        return kKeyNotHandled;
    editor->SetOffset(YPoint{0, 0});
    const YQpx3KeyInput key = YQpx3TranslateKey(keyCode);
    EditorCall call(viewWrapper, gNoView, CPoint(0, 0), 0);
    bool handled;
    // Only keys the editor accepted are remembered. A refused key reaches DoKeyDown again on its
    // next event; an accepted one goes to DoKeyRepeat until it comes up or a repeat is refused,
    // after which the next event counts as a new press.
    if (!isHeld(keyCode)) {
        handled = editor->DoKeyDown(&call.event, key.character, key.modifiers, key.key, call.time);
        if (handled)
            heldKeys.push_back(keyCode);
    } else {
        handled = editor->DoKeyRepeat(&call.event, key.character, key.modifiers, key.key, call.time);
        if (!handled)
            release(keyCode);
    }
    if (handled)
        return kKeyHandled;
    endEditAll();
    return kKeyNotHandled;
}

int32_t YQpx3ControlWrapper::onKeyUp(QpxKeyCode& keyCode)
{
    if (!editor)
        return kKeyNotHandled;
    editor->SetOffset(YPoint{0, 0});
    // Forgotten before the editor is asked, so the next press counts as a first one even if the
    // editor refuses the release.
    release(keyCode);
    const YQpx3KeyInput key = YQpx3TranslateKey(keyCode);
    EditorCall call(viewWrapper, gNoView, CPoint(0, 0), 0);
    const bool handled = editor->DoKeyUp(&call.event, key.character, key.modifiers, key.key, call.time);
    endEditAll();
    return handled ? kKeyHandled : kKeyNotHandled;
}
