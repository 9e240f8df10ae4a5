#include "gui/cframe.h"

#include "gui/cocoa/nsviewglue.h"
#include "gui/qpxguieditorinterface.h"

#include "NSView.h"

namespace QPXGUI {

CFrame::CFrame(const CRect& rect, void* parent, QPXGUIEditorInterface* editor)
    : size(rect), editor(editor), parentView(parent)
{
    if (parentView) {
        nsView = createNSView(this, parentView, size);
        size = CRect(0, 0, rect.width(), rect.height());
    }
}

CFrame::~CFrame()
{
    destroyNSView(nsView);
    nsView = nullptr;
}

void CFrame::idle()
{
    // Dirty views are turned into native invalid rectangles here once the
    // frame holds views.
}

void CFrame::doIdleStuff()
{
    if (editor)
        editor->doIdleStuff();
}

long CFrame::getKnobMode() const
{
    return editor ? editor->getKnobMode() : 0;
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    if (!openFlag || (width == size.width() && height == size.height()))
        return false;
    const CRect newSize(size.left, size.top, size.left + width, size.top + height);
    resizeNSView(nsView, newSize);
    size = newSize;
    return true;
}

bool CFrame::getSize(CRect& rect) const
{
    if (!openFlag)
        return false;
    getSizeOfNSView(nsView, &rect);
    return true;
}

void CFrame::beginEdit(long index)
{
    if (editor)
        editor->beginEdit(index);
}

void CFrame::endEdit(long index)
{
    if (editor)
        editor->endEdit(index);
}

bool CFrame::getCurrentMouseLocation(CPoint& where) const
{
    if (!nsView)
        return false;
    return nsViewGetCurrentMouseLocation(nsView, where);
}

long CFrame::getCurrentMouseButtons() const
{
    long buttons = 0;
    switch (GetCurrentButtonState()) {
    case 1: buttons = kMouseLeft; break;
    case 2: buttons = kMouseRight; break;
    case 3: buttons = kMouseMiddle; break;
    case 4: buttons = kMouseButton4; break;
    case 5: buttons = kMouseButton5; break;
    default: break;
    }
    const uint32_t modifiers = GetCurrentKeyModifiers();
    if (modifiers & cmdKey)
        buttons |= kModCommand;
    if (modifiers & shiftKey)
        buttons |= kModShift;
    if (modifiers & optionKey)
        buttons |= kModOption;
    if (modifiers & controlKey)
        buttons |= kModControl;
    // Control-click is the secondary click.
    if ((buttons & kModControl) && (buttons & kMouseLeft))
        buttons = (buttons & ~long(kModControl | kMouseLeft)) | kMouseRight;
    return buttons;
}

int32_t CFrame::onKeyDown(QpxKeyCode&)
{
    return kKeyNotHandled;
}

int32_t CFrame::onKeyUp(QpxKeyCode&)
{
    return kKeyNotHandled;
}

bool CFrame::onWheel(const CPoint&, const float&, const long&)
{
    return false;
}

} // namespace QPXGUI
