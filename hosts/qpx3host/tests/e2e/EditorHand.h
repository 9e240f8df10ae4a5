// A hand on the pointer of a test's own X display (the XTest extension), for
// plug-in editors shown by a host program against a simulated ZQ640: drags
// on controls that hide the pointer and put it back after every step, and
// what the device's memory and traffic say about them.
#pragma once

#include "DevSimProcess.h"
#include "XSession.h"

#include <QPoint>
#include <QProcess>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

// Points in test messages.
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace e2e {

// A program that dies with the test.
class ChildProcess : public QProcess {
protected:
    void setupChildProcess() override;
};

void pause(int ms);

class EditorHand {
public:
    explicit EditorHand(XSession& x);
    ~EditorHand();
    EditorHand(const EditorHand&) = delete;
    EditorHand& operator=(const EditorHand&) = delete;

    bool ready() const { return display != nullptr; }
    // Where the pointer is (screen coordinates).
    QPoint pointer() const;
    // Moved as a hand moves a mouse: by a distance from wherever it is,
    // warped or not.
    void nudge(int dx, int dy);
    void click(const QPoint& at);

    // Presses at `from` (screen coordinates), moves `pixels` up (negative:
    // down) in one motion, waits for value() to reach `expected` (or stop),
    // holds the button still for two seconds and releases. The value once
    // the motion is done and after the hold, and the pointer while held.
    struct Drag {
        uint32_t moved;
        uint32_t held;
        QPoint pointerHeld;
    };
    Drag drag(const QPoint& from, int pixels, const std::function<uint32_t()>& value, uint32_t expected);

private:
    XSession& x;
    Display* display = nullptr;
};

// The host's writes of one item of one channel, from the device's traffic log.
std::string deviceWrites(const devsim::DevSimProcess& sim, uint16_t id, uint16_t channel);

// Drags of 3, 10 and -6 pixels on the channel strip's ratio read-out at
// `readOut` (screen coordinates) whose effect block is `channel`: each moves
// the ratio one step a pixel, holding still moves nothing, the pointer is
// put back where the drag began, the traffic settles and the device keeps
// the value.
void checkRatioReadOutDrags(EditorHand& hand, const devsim::DevSimProcess& sim, uint16_t channel, const QPoint& readOut);

}  // namespace e2e
