// A hand on the pointer of a test's own X display (the XTest extension), for
// plug-in editors shown by a host program against a simulated ZQ640: drags
// on controls that hide the pointer and put it back after every step, and
// what the device's memory and traffic say about them.
#pragma once

#include "ChildProcess.h"
#include "DevSimProcess.h"
#include "XSession.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QProcess>

#include <cstdint>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// Points in test messages.
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace e2e {

// A host program on the test's display, talking to the test's simulator,
// with its files under home, under the leak checker. It dies with the test,
// and ends when this goes, as `ending` says, and must then quit cleanly (a
// leak found at exit fails the test); killed, and failed, when it does not
// quit.
class HostProgram : public zqtest::ChildProcess {
public:
    enum class Ending {
        ClosingWindows,  // its windows closed as a user closes them
        Terminating,     // SIGTERM, as a session's end sends it (a program that asks before closing)
    };
    Ending ending = Ending::ClosingWindows;

    ~HostProgram() override { end(); }
    // Starts it with extra environment (name=value) beside the shared one.
    bool launch(const XSession& x, const devsim::DevSimProcess& sim, const QString& home, const QString& program,
                const QStringList& arguments, const QStringList& extra = {});
    // Waits for its top-level window of that title: its screen rectangle,
    // empty when none came in time or the program ended.
    QRect waitForWindow(const XSession& x, const QString& title, int timeoutMs);
    void end();

private:
    const XSession* x_ = nullptr;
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

// A test with a display, a simulator, a hand and a host program of its own.
class EditorHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Waits for the host's editor window of that title (into `window`), for
    // the editor's first reads of the device (its meters run) and for the
    // traffic to settle.
    void waitForEditor(const QString& title, int timeoutMs);

    std::unique_ptr<XSession> x;
    std::unique_ptr<devsim::DevSimProcess> sim;
    std::unique_ptr<EditorHand> hand;
    HostProgram host;  // ends before the simulator and the display go
    QRect window;
};

// The top-left corner of a plug-in editor's dark block in a picture of its
// host window (a preset browser in the toolkit's light grey may stand above
// it): the first row with 300 dark pixels in a row; (-1, -1) for none.
QPoint darkBlockOrigin(const QImage& window);

// The host's writes of one item of one channel, from the device's traffic log.
std::string deviceWrites(const devsim::DevSimProcess& sim, uint16_t id, uint16_t channel);

// Drags of 3, 10 and -6 pixels on the channel strip's ratio read-out at
// `readOut` (screen coordinates) whose effect block is `channel`: each moves
// the ratio one step a pixel, holding still moves nothing, the pointer is
// put back where the drag began, the traffic settles and the device keeps
// the value.
void checkRatioReadOutDrags(EditorHand& hand, const devsim::DevSimProcess& sim, uint16_t channel, const QPoint& readOut);

}  // namespace e2e
