// The editor side of a frame: what the frame asks of the editor that owns it.
#pragma once

namespace QPXGUI {

class CFrame;

// [main thread] all methods.
class QPXGUIEditorInterface {
public:
    virtual void doIdleStuff() {}
    // 0 circular, 1 relative circular, 2 linear.
    virtual long getKnobMode() const { return 0; }
    virtual void beginEdit(long /*index*/) {}
    virtual void endEdit(long /*index*/) {}
    virtual ~QPXGUIEditorInterface() {}

    CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;
};

} // namespace QPXGUI
