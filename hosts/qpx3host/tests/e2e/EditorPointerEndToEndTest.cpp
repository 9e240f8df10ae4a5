// The plug-in editors in the hosts' real windows on an Xvfb display of the
// test's own, with a simulated ZQ640: a hand drags controls whose drags hide
// the pointer and put it back after every step. A drag changes the value by
// the distance moved, holding still changes nothing, the pointer ends where
// the drag began, and the device's memory agrees.
#include "DevSimProcess.h"
#include "TestDirs.h"
#include "TrafficBudget.h"
#include "XSession.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <sys/prctl.h>

inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

// A program that dies with the test.
class ChildProcess : public QProcess {
protected:
    void setupChildProcess() override { prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

// The plug-in's effect block on the device: the first.
constexpr uint16_t kChannel = 0;

// The channel strip's ratio read-out and the centre of its small attack dial,
// in the editor's coordinates.
const QPoint kRatioText(120, 106);
const QPoint kAttackDial(89, 71);

QString stage()
{
    return qEnvironmentVariable("ZQ640_STAGE_DIR");
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class EditorPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        x.reset(new e2e::XSession());
        ASSERT_TRUE(x->running()) << "no Xvfb";
        sim.reset(new devsim::DevSimProcess());
        ASSERT_TRUE(sim->running()) << sim->output();
        pointerDisplay = XOpenDisplay(x->name().toUtf8().constData());
        ASSERT_NE(nullptr, pointerDisplay);
    }

    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.terminate();
            if (!host.waitForFinished(20000)) {
                host.kill();
                host.waitForFinished(5000);
            }
        }
        if (pointerDisplay)
            XCloseDisplay(pointerDisplay);
    }

    void start(const QString& program, const QStringList& arguments, const QString& title)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(dir.path()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(dir.path()) + "/data");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path()));
        env.insert("DISPLAY", x->name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(sim->socket()));
        env.insert("QPX3HOST_KNOB_MODE", "linear");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(program, arguments);
        ASSERT_TRUE(host.waitForStarted(10000));
        ASSERT_TRUE(devsim::waitUntil(
            [&] {
                window = x->findWindow(title);
                return !window.isEmpty();
            },
            60000))
            << "no window " << title.toStdString();
        // The editor has read the device once its meters run.
        ASSERT_TRUE(devsim::waitUntil([&] { return sim->text("log").find("meter block") != std::string::npos; },
                                      20000))
            << sim->text("log");
        EXPECT_TRUE(devsim::trafficSettles(*sim));
    }

    QPoint at(const QPoint& inEditor) const { return window.topLeft() + inEditor; }

    QPoint pointer() const
    {
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(pointerDisplay, DefaultRootWindow(pointerDisplay), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return QPoint(rx, ry);
    }

    uint32_t device(uint16_t id) const { return sim->get(id, kChannel); }

    // The host's writes of one item, from the device's traffic log.
    std::string writes(uint16_t id) const
    {
        const std::string wanted = " set " + std::to_string(id) + "/" + std::to_string(kChannel) + "=";
        std::string log = sim->text("log"), out;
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

    // The pointer moved as a hand moves a mouse: by a distance from wherever
    // it is, warped or not.
    void nudge(int dx, int dy)
    {
        XTestFakeRelativeMotionEvent(pointerDisplay, dx, dy, CurrentTime);
        XFlush(pointerDisplay);
    }

    // Presses at `from`, moves `pixels` up (negative: down) in one motion,
    // waits for the value to reach `expected` (or stop), holds the button
    // still for two seconds and releases. The value once the motion is done
    // and after the hold.
    struct Drag {
        uint32_t moved;
        uint32_t held;
        QPoint pointerHeld;
    };
    Drag drag(uint16_t id, const QPoint& from, int pixels, uint32_t expected)
    {
        x->moveTo(at(from).x(), at(from).y());
        pause(150);
        x->press();
        pause(100);
        nudge(0, -pixels);
        devsim::waitUntil([&] { return device(id) == expected; }, 4000);
        Drag d{device(id), 0, QPoint()};
        pause(2000);
        d.held = device(id);
        d.pointerHeld = pointer();
        x->release();
        pause(300);
        return d;
    }

    // The channel strip's ratio read-out and its small attack dial in linear
    // mode, each dragged as a hand would.
    void checkReadOutAndDial()
    {
        // Steps far enough apart that each write has come back from the
        // memory before the next is made.
        struct Case {
            const char* what;
            int pixels;
            int stepMs;
        };
        const Case cases[] = {
            {"three pixels up", 3, 250},
            {"ten pixels up", 10, 250},
            {"six pixels down", -6, 250},
        };
        for (const Case& c : cases) {
            const uint32_t before = device(FxCompRatio);
            const uint32_t expected = before + uint32_t(c.pixels);
            const Drag d = drag(FxCompRatio, kRatioText, c.pixels, expected);
            EXPECT_EQ(expected, d.moved) << c.what << ": one step per pixel";
            EXPECT_EQ(d.moved, d.held) << c.what << ": holding still changed the value\n" << writes(FxCompRatio);
            EXPECT_EQ(at(kRatioText), d.pointerHeld) << c.what << ": the pointer is put back where the drag began";
            EXPECT_EQ(at(kRatioText), pointer()) << c.what << ": and is there after the release";
            EXPECT_TRUE(devsim::trafficSettles(*sim)) << c.what;
            EXPECT_EQ(d.held, device(FxCompRatio)) << c.what;
        }

        // A click opens the dial's guide; the next press drags it.
        const uint32_t before = device(FxCompAttack);
        x->moveTo(at(kAttackDial).x(), at(kAttackDial).y());
        pause(150);
        x->press();
        pause(50);
        x->release();
        pause(600);
        const Drag d = drag(FxCompAttack, kAttackDial, 5, before + 5);
        EXPECT_EQ(before + 5, d.moved) << "the dial moves one step per pixel";
        EXPECT_EQ(d.moved, d.held) << "holding the dial still changed it";
        EXPECT_EQ(at(kAttackDial), d.pointerHeld);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        EXPECT_EQ(d.held, device(FxCompAttack));
    }

    TempDir dir;
    std::unique_ptr<e2e::XSession> x;
    std::unique_ptr<devsim::DevSimProcess> sim;
    ChildProcess host;
    QRect window;
    Display* pointerDisplay = nullptr;
};

} // namespace

TEST_F(EditorPointer, Qpx3HostWindowDragsTrackThePointer)
{
    start(stage() + "/bin/qpx3host",
          {"run", stage() + "/QPX3/ZQ640-DoDevaz_s.bundle", "--with", stage() + "/bin/ZQ640-DeviceService.bundle",
           "--editor", "120", "--window"},
          "qpx3host editor");
    if (HasFatalFailure())
        return;
    checkReadOutAndDial();
}
