/*
 * Starts a host program on a test's own X display, works its editor with a simulated pointer and
 * compares the result with the simulated device's memory and log. The fixture brings up the
 * display, the simulator and the hand in that order; a test then launches the host and waits for
 * its editor before dragging. Motion goes through a second connection to the same display, while
 * absolute moves and button presses go through the session. The host has to end first, because
 * closing its windows still needs the display.
 */
#include "EditorHand.h"

#include <QColor>

#include "ItemIds.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <QProcessEnvironment>

namespace e2e {

bool HostProgram::launch(const XSession& x, const devsim::DevSimProcess& sim, const QString& home,
                         const QString& program, const QStringList& arguments, const QStringList& extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("DISPLAY", x.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(sim.socket()));
    // Leaks are checked (the test's ASAN_OPTIONS), but not those of the X
    // and font libraries the programs use on a real display.
    env.insert("LSAN_OPTIONS", "suppressions=" + qEnvironmentVariable("ZQ640_SOURCE_DIR") +
                                   "/hosts/qpx3host/tests/e2e/lsan-programs.supp");
    // No session bus: none is needed, and libdbus would otherwise try to
    // launch one on the display.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // Applied last, so an extra entry replaces a shared one of the same name. The split is at the
    // first equals sign: "A=b=c" sets A to "b=c".
    for (const QString& e : extra)
        env.insert(e.section('=', 0, 0), e.section('=', 1));
    setProcessEnvironment(env);
    // The program's output joins the test's own, which is where a leak report can be read.
    setProcessChannelMode(QProcess::ForwardedChannels);
    // Kept for end(), which closes the windows through it, so the session has to outlive the
    // running program.
    x_ = &x;
    start(program, arguments);
    return waitForStarted(10000);
}

QRect HostProgram::waitForWindow(const XSession& x, const QString& title, int timeoutMs)
{
    QRect window;
    devsim::waitUntil(
        [&] {
            window = x.findWindow(title);
            // A program that has ended cannot open a window any more, so the wait stops early and
            // the rectangle stays empty.
            return !window.isEmpty() || state() == QProcess::NotRunning;
        },
        timeoutMs);
    return window;
}

void HostProgram::end()
{
    // Makes a second call harmless: TearDown ends the host, and the destructor calls this again.
    if (state() == QProcess::NotRunning)
        return;
    const std::string name = program().toStdString();
    if (ending == Ending::Terminating) {
        // With no session, a stopped display or no window closed, the program has no reason to
        // quit, so it is killed at once and the 20 s wait is skipped.
        terminate();
    } else if (!(x_ && x_->running() && x_->closeWindows() > 0)) {
        ADD_FAILURE() << name << ": no window to close; killed";
        kill();
        waitForFinished(5000);
        return;
    }
    if (!waitForFinished(20000)) {
        ADD_FAILURE() << name << " did not quit when "
                      << (ending == Ending::Terminating ? "terminated" : "its windows were closed")
                      << ": killed; its windows: "
                      << (x_ && x_->running() ? x_->windowNames().join(", ").toStdString() : std::string("?"));
        kill();
        waitForFinished(5000);
        return;
    }
    // A leak found at exit shows as a non-zero exit code, so both the manner of the exit and its
    // code are checked.
    EXPECT_TRUE(exitStatus() == QProcess::NormalExit && exitCode() == 0)
        << name << " did not end cleanly " << (ending == Ending::Terminating ? "on SIGTERM" : "once its windows were closed")
        << " ("
        << (exitStatus() == QProcess::NormalExit
                ? "exit code " + std::to_string(exitCode()) + "; a leak report, if any, is in the output above"
                : std::string("ended by a signal"))
        << ")";
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

EditorHand::EditorHand(XSession& session) : x(session)
{
    // Stays null when the server does not run or refuses the connection, which ready() reports;
    // the other methods need it to be open.
    if (x.running())
        display = XOpenDisplay(x.name().toUtf8().constData());
}

EditorHand::~EditorHand()
{
    if (display)
        XCloseDisplay(display);
}

QPoint EditorHand::pointer() const
{
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // Xlib wants a place for each result, but the root coordinates alone are used, as they are the
    // screen position.
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return QPoint(rx, ry);
}

void EditorHand::nudge(int dx, int dy)
{
    XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
    // Xlib buffers requests, so without the flush the motion could stay unsent while the caller
    // waits for its effect.
    XFlush(display);
}

QPoint darkBlockOrigin(const QImage& window)
{
    for (int y = 0; y < window.height(); ++y) {
        int run = 0;
        for (int x = 0; x < window.width(); ++x) {
            // Lightness runs from 0 to 255; one lighter pixel starts the count again, and so does
            // a new row.
            run = window.pixelColor(x, y).lightness() < 80 ? run + 1 : 0;
            // At the 300th pixel x is the end of the run: at x = 319 the run began at 319 - 300 +
            // 1 = 20.
            if (run == 300)
                return QPoint(x - run + 1, y);
        }
    }
    return QPoint(-1, -1);
}

void EditorHand::click(const QPoint& at)
{
    x.moveTo(at.x(), at.y());
    pause(150);
    x.press();
    pause(50);
    x.release();
    pause(600);
}

EditorHand::Drag EditorHand::drag(const QPoint& from, int pixels, const std::function<uint32_t()>& value,
                                  uint32_t expected)
{
    x.moveTo(from.x(), from.y());
    pause(150);
    x.press();
    pause(100);
    // Screen y grows downwards, so up is negative: 3 pixels give a motion of -3.
    nudge(0, -pixels);
    // The outcome is not checked here: if the value never arrives, the one read next goes to the
    // caller, who compares it.
    devsim::waitUntil([&] { return value() == expected; }, 4000);
    Drag d{value(), 0, QPoint()};
    pause(2000);
    d.held = value();
    // Read before the release, to tell where the pointer is put during the drag from where it is
    // afterwards.
    d.pointerHeld = pointer();
    x.release();
    pause(300);
    return d;
}

void EditorHostTest::SetUp()
{
    x.reset(new XSession());
    ASSERT_TRUE(x->running()) << "no Xvfb";
    sim.reset(new devsim::DevSimProcess());
    ASSERT_TRUE(sim->running()) << sim->output();
    hand.reset(new EditorHand(*x));
    ASSERT_TRUE(hand->ready());
}

void EditorHostTest::TearDown()
{
    // The host goes while the display and simulator still run, and the hand's connection is closed
    // before the fixture's members destroy the session.
    host.end();
    hand.reset();
}

void EditorHostTest::waitForEditor(const QString& title, int timeoutMs)
{
    window = host.waitForWindow(*x, title, timeoutMs);
    ASSERT_FALSE(window.isEmpty()) << "no window " << title.toStdString() << "; the host "
                                   << (host.state() == QProcess::NotRunning ? "ended" : "runs");
    // The device's log shows when the editor has begun to read its meters; a window alone does not
    // mean it is ready for input.
    ASSERT_TRUE(devsim::waitUntil([&] { return sim->text("log").find("meter block") != std::string::npos; }, 20000))
        << sim->text("log");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after opening the editor";
}

std::string deviceWrites(const devsim::DevSimProcess& sim, uint16_t id, uint16_t channel)
{
    // The space in front and the equals sign behind make the numbers match whole: " set 12/3="
    // finds neither 112/3 nor 12/31.
    const std::string wanted = " set " + std::to_string(id) + "/" + std::to_string(channel) + "=";
    std::string log = sim.text("log"), out;
    for (size_t at = 0, end; at < log.size(); at = end + 1) {
        // A last line without a newline ends at the log's end, and the step to end + 1 then stops
        // the loop.
        end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.find(wanted) != std::string::npos)
            out += line + "\n";
    }
    return out;
}

void checkRatioReadOutDrags(EditorHand& hand, const devsim::DevSimProcess& sim, uint16_t channel, const QPoint& readOut)
{
    // One motion a drag: a write at a time, each back from the memory
    // before the next is made.
    struct Case {
        const char* what;
        int pixels;
    };
    const Case cases[] = {
        {"three pixels up", 3},
        {"ten pixels up", 10},
        {"six pixels down", -6},
    };
    const auto ratio = [&] { return sim.get(FxCompRatio, channel); };
    for (const Case& c : cases) {
        // A negative count wraps when cast, and the unsigned sum wraps back: 40 with -6 gives 34.
        // The start is read afresh, so each drag builds on the one before.
        const uint32_t expected = ratio() + uint32_t(c.pixels);
        const EditorHand::Drag d = hand.drag(readOut, c.pixels, ratio, expected);
        EXPECT_EQ(expected, d.moved) << c.what << ": one step per pixel";
        EXPECT_EQ(d.moved, d.held) << c.what << ": holding still changed the value\n"
                                   << deviceWrites(sim, FxCompRatio, channel);
        EXPECT_EQ(readOut, d.pointerHeld) << c.what << ": the pointer is put back where the drag began";
        EXPECT_EQ(readOut, hand.pointer()) << c.what << ": and is there after the release";
        EXPECT_TRUE(devsim::trafficSettles(sim)) << c.what;
        EXPECT_EQ(d.held, ratio()) << c.what;
    }
}

}  // namespace e2e
