/*
 * Connects a host's view calls to a GUI toolkit frame and shares one reference-counted bundle
 * among the live editors. The constructor takes a share of the bundle and makes the timer;
 * attached starts the timer and opens the frame, and while the timer runs its ticks come back
 * through notify to idle that frame. Keys, wheel and size changes go to the frame when there is
 * one, and removed stops the timer before closing it. The destructor gives back the timer and the
 * bundle share.
 */
#include "sdk/component/qpxguieditor.h"

#include "sdk/base/strings/fstring.h"
#include "sdk/component/editcontroller.h"

#include "gui/cframe.h"
#include "gui/cqpxguitimer.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace QPXGUI {

void CreateQPXGUIBundleRef()
{
    ++openCount;
    // A further editor takes its own reference here, which its destructor releases.
    if (gBundleRef) {
        CFRetain(gBundleRef);
        return;
    }
    // The module's own executable: .../Name.bundle/Contents/<platform>/<executable>.
    Dl_info info;
    if (!dladdr(reinterpret_cast<const void*>(&CreateQPXGUIBundleRef), &info) || !info.dli_fname)
        return;
    Ostrel::String path(info.dli_fname);
    // Each pass cuts the last path part, so /a/Name.bundle/Contents/X/Name becomes /a/Name.bundle
    // after three. A path with too few slashes ends here with gBundleRef still null.
    for (int i = 0; i < 3; ++i) {
        Ostrel::int32 slash = path.findPrev(-1, '/');
        if (slash < 0) {
            std::printf("Could not determine bundle location.\n");
            return;
        }
        path.remove(Ostrel::uint32(slash));
    }
    const char* folder = path.text8();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                          reinterpret_cast<const uint8_t*>(folder),
                                                          CFIndex(std::strlen(folder)), true);
    if (!url)
        return;
    gBundleRef = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
}

} // namespace QPXGUI

namespace Ostrel {
namespace Qpx {

// owner must have been an EditController pointer when it became void*, because this static_cast
// cannot adjust a pointer to another base.
QPXGUIEditor::QPXGUIEditor(void* owner, ViewRect* size)
    : EditorView(static_cast<EditController*>(owner), size), timer(nullptr)
{
    frame = nullptr;
    QPXGUI::CreateQPXGUIBundleRef();
    timer = new QPXGUI::CQPXGUITimer(this, kIdleRate);
}

QPXGUIEditor::~QPXGUIEditor()
{
    if (timer)
        timer->forget();
    timer = nullptr;
    --QPXGUI::openCount;
    if (QPXGUI::gBundleRef) {
        CFRelease(QPXGUI::gBundleRef);
        // The last editor clears the pointer, so the next one creates a bundle instead of
        // retaining a released one.
        if (QPXGUI::openCount == 0)
            QPXGUI::gBundleRef = nullptr;
    }
}

int32_t QPXGUIEditor::notify(QPXGUI::CBaseObject*, const char* message)
{
    // Compared by address, not by text: the sender must pass the constant itself.
    if (message != QPXGUI::CQPXGUITimer::kMsgTimer)
        return 0;
    if (frame)
        frame->idle();
    return 1;
}

void QPXGUIEditor::forget()
{
    EditorView::release();
}

void QPXGUIEditor::remember()
{
    EditorView::addRef();
}

void QPXGUIEditor::beginEdit(long index)
{
    if (controller)
        controller->beginEdit(ParamID(index));
}

void QPXGUIEditor::endEdit(long index)
{
    if (controller)
        controller->endEdit(ParamID(index));
}

long QPXGUIEditor::getKnobMode() const
{
    switch (EditController::getHostKnobMode()) {
    case kRelativCircularMode: return 1;
    case kLinearMode: return 2;
    default: return 0;
    }
}

ResultCode QPXGUIEditor::isPlatformTypeSupported(const char8* type)
{
    if (type && std::strcmp(type, kPlatformTypeNSView) == 0)
        return resultOk;
    return invalidArgument;
}

ResultCode QPXGUIEditor::attached(void* parent, const char8* type)
{
    // A wrong type is refused before the timer runs or a parent is stored.
    if (isPlatformTypeSupported(type) != resultOk)
        return resultFalse;
    timer->start();
    // A module editor whose open claims success without a frame is not
    // measured: there is nothing to measure.
    if (open(parent) && frame) {
        const QPXGUI::CRect& size = frame->getViewSize();
        // Moved to the origin: left 10, right 410, top 20 and bottom 320 give {0, 0, 400, 300}.
        // rect is set before resizeView, so it already holds the new size if the host calls back.
        ViewRect fitted = {0, 0, int32(size.right - size.left), int32(size.bottom - size.top)};
        rect = fitted;
        if (plugFrame)
            plugFrame->resizeView(this, &fitted);
    }
    return CPluginView::attached(parent, type);
}

ResultCode QPXGUIEditor::removed()
{
    timer->stop();
    close();
    return CPluginView::removed();
}

ResultCode QPXGUIEditor::onWheel(float distance)
{
    if (!frame)
        return resultFalse;
    QPXGUI::CPoint where;
    if (!frame->getCurrentMouseLocation(where))
        where = QPXGUI::CPoint(0, 0);
    const long buttons = frame->getCurrentMouseButtons();
    return frame->onWheel(where, distance, buttons) ? resultOk : resultFalse;
}

ResultCode QPXGUIEditor::passKey(bool down, char16 key, int16 keyMsg, int16 modifiers)
{
    if (!frame)
        return resultFalse;
    QPXGUI::QpxKeyCode keyCode;
    translateKeyMessage(keyCode, key, keyMsg, modifiers);
    const int32_t taken = down ? frame->onKeyDown(keyCode) : frame->onKeyUp(keyCode);
    return taken == QPXGUI::kKeyHandled ? resultOk : resultFalse;
}

ResultCode QPXGUIEditor::onKeyDown(char16 key, int16 keyMsg, int16 modifiers)
{
    return passKey(true, key, keyMsg, modifiers);
}

ResultCode QPXGUIEditor::onKeyUp(char16 key, int16 keyMsg, int16 modifiers)
{
    return passKey(false, key, keyMsg, modifiers);
}

ResultCode QPXGUIEditor::onSize(ViewRect* newSize)
{
    // Checked here because the base answers resultOk for null.
    if (!newSize)
        return invalidArgument;
    if (frame)
        frame->setSize(newSize->right - newSize->left, newSize->bottom - newSize->top);
    return CPluginView::onSize(newSize);
}

void QPXGUIEditor::setIdleRate(int32 milliseconds)
{
    timer->setFireTime(milliseconds);
}

bool translateKeyMessage(QPXGUI::QpxKeyCode& keyCode, char16 key, int16 keyMsg, int16 modifiers)
{
    const uint8 lowByte = uint8(keyMsg & 0xFF);
    keyCode.character = 0;
    keyCode.virt = lowByte;
    keyCode.modifier = 0;

    // Without a character, a low byte from 128 up supplies one: 0x80 - 0x50 is 0x30, the digit 0.
    if (key == 0 && lowByte >= 128)
        key = char16(lowByte - 0x50);
    if (key != 0) {
        String text;
        text.assign(key, 1);
        // Only a character of one UTF-8 byte is kept; é takes two, so character stays 0 and virt
        // alone names the key.
        if (text.toMultiByte(kCP_UTF8) && text.length() == 1)
            keyCode.character = int8(text.getChar8(0));
    }

    if (modifiers & 1)
        keyCode.modifier |= QPXGUI::MODIFIER_SHIFT;
    if (modifiers & 2)
        keyCode.modifier |= QPXGUI::MODIFIER_ALTERNATE;
    if (modifiers & 4)
        keyCode.modifier |= QPXGUI::MODIFIER_CONTROL;
    if (modifiers & 8)
        keyCode.modifier |= QPXGUI::MODIFIER_COMMAND;
    return true;
}

} // namespace Qpx
} // namespace Ostrel
