// The fixture the hand-driven tests of the staged stavio-host share: the
// host's home of the test's own (both staged extensions in its modules
// folder) and, for those that need it, a keyboard on the test's display.
#pragma once

#include "EditorHand.h"
#include "ExtensionTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace stavhand {

// Keys as a hand types them on the test's display.
class Keyboard {
public:
    explicit Keyboard(const e2e::XSession& x) : display(XOpenDisplay(x.name().toUtf8().constData())) {}
    ~Keyboard()
    {
        if (display)
            XCloseDisplay(display);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    bool ready() const { return display != nullptr; }
    void press(KeySym key, std::initializer_list<KeySym> modifiers = {})
    {
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
        for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *m), False, CurrentTime);
        XFlush(display);
        e2e::pause(300);
    }
    // Lower-case letters, digits and dots.
    void type(const std::string& text)
    {
        for (char c : text)
            press(c == '.' ? XK_period : KeySym(c));
    }

private:
    Display* display;
};

// The host's home in `dir`: modules (both staged extensions linked in),
// data, config and Documents.
class StavioHostTest : public e2e::EditorHostTest {
protected:
    explicit StavioHostTest(const char* prefix) : dir(prefix) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditorHostTest::SetUp());
        // It asks before it drops a changed project: ended as a session ends it.
        host.ending = e2e::HostProgram::Ending::Terminating;
        for (const char* sub : {"modules", "data", "config", "Documents"})
            ASSERT_EQ(::mkdir(dir.file(sub).c_str(), 0700), 0) << sub;
        const std::string stage = exttest::stageDir();
        for (const char* module : {"zq640_extension", "TavrKOdriverSetup"})
            ASSERT_EQ(::symlink((stage + "/HostExtensions/" + module + ".bundle").c_str(),
                                dir.file(std::string("modules/") + module + ".bundle").c_str()),
                      0);
    }

    // The staged stavio-host on the test's home, its modules and pool; with
    // a script, running it beside the person's hand and staying after it.
    bool launchHost(const std::string& script = std::string())
    {
        const QString stage = QString::fromStdString(exttest::stageDir());
        const QString home = QString::fromStdString(dir.path);
        QStringList arguments{"--modules", home + "/modules", "--pool", home + "/pool.txt"};
        if (!script.empty()) {
            std::ofstream(dir.file("script.txt")) << script;
            arguments << "--script" << home + "/script.txt" << "--stay";
        }
        return host.launch(*x, *sim, home, stage + "/bin/stavio-host", arguments,
                           {"XDG_CONFIG_HOME=" + home + "/config", "XDG_DOCUMENTS_DIR=" + home + "/Documents"});
    }
    bool shown(const QString& title, int timeoutMs = 20000)
    {
        return !host.waitForWindow(*x, title, timeoutMs).isEmpty();
    }

    exttest::TempDir dir;
};

// The same with a keyboard of the test's own on the display.
class StavioKeysTest : public StavioHostTest {
protected:
    using StavioHostTest::StavioHostTest;
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StavioHostTest::SetUp());
        keys.reset(new Keyboard(*x));
        ASSERT_TRUE(keys->ready());
    }
    void TearDown() override
    {
        EditorHostTest::TearDown();
        keys.reset();
    }

    // Puts the keyboard on the window of that title: a click on its lower
    // right corner, where its form has no control. False when it is not shown.
    bool focus(const QString& title, bool wait = true) { return focus(QStringList{title}, wait); }
    // The first shown of those titles.
    bool focus(const QStringList& titles, bool wait = true)
    {
        QRect r;
        devsim::waitUntil(
            [&] {
                for (const QString& t : titles)
                    if (!(r = x->findWindow(t)).isEmpty())
                        return true;
                return false;
            },
            wait ? 20000 : 0);
        if (r.isEmpty())
            return false;
        hand->click(r.bottomRight() - QPoint(4, 4));
        return true;
    }

    std::unique_ptr<Keyboard> keys;
};

}  // namespace stavhand
