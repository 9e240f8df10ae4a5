// The editor view a host embeds in one of its native views, and the host's
// frame around it.
#pragma once

#include "sdk/base/core/funknown.h"

namespace Ostrel {

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

// Platform types of the native parent view.
inline constexpr const char8* kPlatformTypeNSView = "NSView";  // the only one this system accepts
inline constexpr const char8* kPlatformTypeHIView = "HIView";

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual ResultCode isPlatformTypeSupported(const char8* type) = 0;
    virtual ResultCode attached(void* parent, const char8* type) = 0;
    virtual ResultCode removed() = 0;
    virtual ResultCode onWheel(float distance) = 0;
    virtual ResultCode onKeyDown(char16 key, int16 keyMsg, int16 modifiers) = 0;
    virtual ResultCode onKeyUp(char16 key, int16 keyMsg, int16 modifiers) = 0;
    virtual ResultCode getSize(ViewRect* size) = 0;
    virtual ResultCode onSize(ViewRect* newSize) = 0;
    virtual ResultCode onFocus(bool state) = 0;
    virtual ResultCode setFrame(IPlugFrame* frame) = 0;
    virtual ResultCode canResize() = 0;
    virtual ResultCode checkSizeConstraint(ViewRect* rect) = 0;

    QPX_INTERFACE_IID(IPlugView)
};

class IPlugFrame : public FUnknown {
public:
    // The view asks its host to fit the window to newSize.
    virtual ResultCode resizeView(IPlugView* view, ViewRect* newSize) = 0;

    QPX_INTERFACE_IID(IPlugFrame)
};

} // namespace Ostrel
