// The plain plug-in view: its rectangle, the native parent while attached
// and the host's frame.
#pragma once

#include "sdk/base/objects/fobject.h"
#include "sdk/component/interfaces/iplugview.h"

namespace Ostrel {

class CPluginView : public FObject, public IPlugView {
public:
    // Null: the zero rectangle.
    explicit CPluginView(const ViewRect* rect = nullptr);

    // Hooks of attached and removed.
    virtual void attachedToParent() {}
    virtual void removedFromParent() {}

    ResultCode isPlatformTypeSupported(const char8* type) override;
    // Takes any type.
    ResultCode attached(void* parent, const char8* type) override;
    ResultCode removed() override;
    ResultCode onWheel(float distance) override;
    ResultCode onKeyDown(char16 key, int16 keyMsg, int16 modifiers) override;
    ResultCode onKeyUp(char16 key, int16 keyMsg, int16 modifiers) override;
    ResultCode getSize(ViewRect* size) override;
    // Stores a given rectangle; resultOk also for null.
    ResultCode onSize(ViewRect* newSize) override;
    ResultCode onFocus(bool state) override;
    // Kept without a reference.
    ResultCode setFrame(IPlugFrame* frame) override;
    ResultCode canResize() override;
    ResultCode checkSizeConstraint(ViewRect* rect) override;

    const ViewRect& getRect() const { return rect; }
    void* getSystemWindow() const { return systemWindow; }
    IPlugFrame* getPlugFrame() const { return plugFrame; }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    QPX_OBJECT_TYPE(CPluginView, FObject, "CPluginView")

protected:
    ViewRect rect;
    void* systemWindow = nullptr;
    IPlugFrame* plugFrame = nullptr;
};

} // namespace Ostrel
