// The host's frame around an editor view: a window stand-in (a root native
// view) that takes the size the view asks for.
#pragma once

#include "sdk/component/interfaces/iplugview.h"

class NSView;

namespace qpx3host {

using namespace Ostrel;

class PlugFrame : public IPlugFrame {
public:
    // The window: its root view, borrowed.
    explicit PlugFrame(NSView* window) : window(window) {}

    // Fits the window to newSize, then tells the view its new size.
    ResultCode resizeView(IPlugView* view, ViewRect* newSize) override;

    int32 resizeCount() const { return resizes; }
    const ViewRect& lastSize() const { return last; }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~PlugFrame() = default;

    int32 refCount = 1;
    NSView* window;
    int32 resizes = 0;
    ViewRect last{0, 0, 0, 0};
};

} // namespace qpx3host
