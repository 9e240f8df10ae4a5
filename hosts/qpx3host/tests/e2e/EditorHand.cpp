#include "EditorHand.h"

#include "ItemIds.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/prctl.h>

namespace e2e {

void ChildProcess::setupChildProcess()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

EditorHand::EditorHand(XSession& session) : x(session)
{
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
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return QPoint(rx, ry);
}

void EditorHand::nudge(int dx, int dy)
{
    XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
    XFlush(display);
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
    nudge(0, -pixels);
    devsim::waitUntil([&] { return value() == expected; }, 4000);
    Drag d{value(), 0, QPoint()};
    pause(2000);
    d.held = value();
    d.pointerHeld = pointer();
    x.release();
    pause(300);
    return d;
}

std::string deviceWrites(const devsim::DevSimProcess& sim, uint16_t id, uint16_t channel)
{
    const std::string wanted = " set " + std::to_string(id) + "/" + std::to_string(channel) + "=";
    std::string log = sim.text("log"), out;
    for (size_t at = 0, end; at < log.size(); at = end + 1) {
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
