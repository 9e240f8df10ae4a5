/*
 * Answers an editor's request for a new size by resizing the window and then calling the view
 * back.
 */
#include "PlugFrame.h"

#include "NSView.h"

namespace qpx3host {

ResultCode PlugFrame::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPlugFrame>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode PlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize || newSize->getWidth() < 0 || newSize->getHeight() < 0)
        return invalidArgument;
    ++resizes;
    last = *newSize;
    if (window) {
        // Starting from the current frame keeps the window's origin.
        NSRect frame = window->frame();
        frame.size.width = newSize->getWidth();
        frame.size.height = newSize->getHeight();
        window->setFrame(frame);
    }
    // The view gets its own copy, so nothing it writes there reaches the caller's rectangle.
    ViewRect size = *newSize;
    view->onSize(&size);
    return resultOk;
}

} // namespace qpx3host
