/*
 * Keeps the state a host gives a plug-in view and answers the optional calls with a refusal, so a
 * derived view overrides just what it supports. attached and removed record the native parent and
 * then call the matching hook; rectangle and frame are merely stored, without resizing or drawing.
 */
#include "sdk/component/pluginview.h"

namespace Ostrel {

CPluginView::CPluginView(const ViewRect* r) : rect(r ? *r : ViewRect{0, 0, 0, 0}) {}

ResultCode CPluginView::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPlugView>(_iid, obj, this))
        return resultOk;
    return FObject::queryInterface(_iid, obj);
}

ResultCode CPluginView::isPlatformTypeSupported(const char8*)
{
    return notImplemented;
}

ResultCode CPluginView::attached(void* parent, const char8*)
{
    systemWindow = parent;
    attachedToParent();
    return resultOk;
}

ResultCode CPluginView::removed()
{
    // Cleared before the hook runs, so removedFromParent already sees a null getSystemWindow,
    // whereas attachedToParent finds the parent set.
    systemWindow = nullptr;
    removedFromParent();
    return resultOk;
}

ResultCode CPluginView::onWheel(float)
{
    return resultFalse;
}

ResultCode CPluginView::onKeyDown(char16, int16, int16)
{
    return resultFalse;
}

ResultCode CPluginView::onKeyUp(char16, int16, int16)
{
    return resultFalse;
}

ResultCode CPluginView::getSize(ViewRect* size)
{
    if (!size)
        return invalidArgument;
    *size = rect;
    return resultOk;
}

ResultCode CPluginView::onSize(ViewRect* newSize)
{
    if (newSize)
        rect = *newSize;
    return resultOk;
}

ResultCode CPluginView::onFocus(bool)
{
    return resultFalse;
}

ResultCode CPluginView::setFrame(IPlugFrame* frame)
{
    plugFrame = frame;
    return resultOk;
}

ResultCode CPluginView::canResize()
{
    return resultFalse;
}

ResultCode CPluginView::checkSizeConstraint(ViewRect*)
{
    return resultFalse;
}

} // namespace Ostrel
