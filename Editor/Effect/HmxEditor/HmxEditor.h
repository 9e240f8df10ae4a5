// The Qt widget that runs one effect of the effect framework inside a window
// of the mixer application: owns the effect, its storage and the GUI editor
// (through its wrapper), turns Qt's input, timer and paint events into the
// GUI editor's calls, and binds the effect's parameters to the parameter
// memory: edits go out with SetPrm, the memory's changes come back through
// an observer. One subclass per library assembles its effect.
#pragma once

#include "YM7QWrapper.h"

#include "AppEvents.h"
#include "MemAPI.h"

#include <QElapsedTimer>
#include <QWidget>

#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class MemObserver;
class HmxStorageAccess;
class YM7QOnscreenCanvasImp;
class YOnscreenCanvas;
namespace MyQpx {
class Component;
}
namespace Ostrel::Qpx {
class IComponent;
}

namespace NS_HmxEditor {
inline constexpr int kTimerMs = 30;
}  // namespace NS_HmxEditor

// [main thread] all methods, except postParameterChanged and
// postMeterChanged, which the parameter memory's notifying thread calls: they
// only post an event, and the value reaches the effect on the GUI thread.
class HmxEditor : public QWidget {
    Q_OBJECT
public:
    explicit HmxEditor(QWidget* parent);
    ~HmxEditor() override;

    virtual void qrpInit(int width, int height);
    virtual void qrpTerm();
    virtual void setMemAPI(IZQMemAPI* api);
    virtual void setCh(int ch);
    virtual void setStereo(bool) {}
    virtual void setFs(int rate);
    // Sends the value (with a memory and an address) and applies it; the
    // memory's echo of the write is dropped when it comes back.
    virtual void parameterNotifier(int address, int value);
    virtual void parameterChanged(int address, int value);
    virtual void InvalidParameterChanged(int, int) {}
    virtual void meterChanged(const uint32_t* values, uint32_t count);
    virtual void parameterInfoChanged(bool inside);
    virtual float M7QMeterToQRPMeter(int value);
    // [any thread]
    virtual void PostUpdateEvent();

    // [notifying thread] Hand a change or a meter block to the GUI thread.
    void postParameterChanged(int address, uint32_t value);
    void postMeterChanged(const unsigned int* values, unsigned int count);

    // The component over (memory, effect, storage, channel); null before
    // setMemAPI.
    Ostrel::Qpx::IComponent* component() const;
    // Why the component refused the last state handed to it; empty when it
    // took it.
    QString stateRefusal() const;
    YM7QWrapper& wrapper() { return mWrapper; }
    int channel() const { return mChannel; }
    int hoveredAddress() const { return mHovered; }
    // One idle tick (the pointer, the editor's idle work, a repaint when it
    // asks); the open editors' shared timer calls it every kTimerMs.
    void idleTick();
    // What the widget shows; null after qrpTerm.
    const YM7QOnscreenCanvasImp* canvasImp() const { return mCanvasImp; }

Q_SIGNALS:
    // A device parameter's value went to the effect.
    void parameterApplied(int address, int value);

protected:
    // Gives the wrapper the effect, its storage and the GUI editor.
    void attach(YEffect* effect, HmxStorageAccess* storage, YGuiEditor* editor);
    // Re-registers the parameter observer for addresses on the channel: off
    // the previous channel, then each address in order (register, read its
    // range, tell the editor, apply the value).
    void rebind(const std::vector<int>& addresses);
    void unbind(const std::vector<int>& addresses, int channel);
    void makeComponent();
    // Whether a change the memory reports is one the effect already has:
    // the echo of a write of this editor, or a value it holds.
    bool alreadyApplied(int address, uint32_t value);
    void updateIfWanted();
    // The input state from a mouse or wheel event, else from the pointer's
    // last event and the application's state.
    void refreshInput(const QPoint* point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void refreshInput();

    void customEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    YEffect* mEffect = nullptr;
    HmxStorageAccess* mStorage = nullptr;
    YGuiEditor* mEditor = nullptr;
    IZQMemAPI* mMem = nullptr;
    MemObserver* mObserver = nullptr;
    int mChannel = 0;
    int mPreviousChannel = 0;
    // Where the pointer is; kPointerAway while it is outside the widget.
    static constexpr YPoint kPointerAway{-32768, -32768};
    YPoint mPoint = kPointerAway;
    long mButtons = 0;
    long mModifiers = 0;
    QElapsedTimer mClock;

private:
    void pressed(QMouseEvent* event, bool doubleClick);
    // A drag or a release, handed to the editor's handler.
    typedef bool (YGuiEditor::*MouseHandler)(YEvent*, const YPoint&, long, long, unsigned long);
    void forwardMouse(QMouseEvent* event, MouseHandler handler);
    // On and off the editors' shared idle timer.
    void joinIdleTimer();
    void leaveIdleTimer();

    YM7QWrapper mWrapper;
    YM7QOnscreenCanvasImp* mCanvasImp = nullptr;
    YOnscreenCanvas* mCanvas = nullptr;
    MyQpx::Component* mComponent = nullptr;
    bool mInside = false;
    bool mOnIdleTimer = false;
    int mHovered = -1;
    // Values this editor wrote, per address, oldest first, until the
    // memory's report of them comes back.
    std::map<int, std::deque<uint32_t>> mOwnWrites;

    // What the notifying thread hands over, waiting for the GUI thread. The
    // events that announce it are made and posted under mInboxLock, and the
    // GUI thread takes the lock before it reads an event: the hand-over
    // rests on this lock, not on Qt's event queue alone, which race
    // checkers cannot see into (Qt is not built with them).
    std::mutex mInboxLock;
    std::vector<std::pair<int, uint32_t>> mChanges;  // in arrival order
    bool mChangesPosted = false;
    std::vector<uint32_t> mMeterBlock;  // the latest block only
    bool mMeterPosted = false;
};
