// Which window has the keyboard after each way the host's Qt front-end
// shows a window, on an Xvfb display of the test's own (the X server gives
// the keyboard as a window system does; the offscreen platform gives it to
// every window shown). One opened anew takes it; one rebuilt in the stead
// of another (a track's pane built again as a track is added or moved)
// takes it only when that one had it, so keys a person types on in the
// window he was in stay there; one renamed or refilled leaves it where it is.
#include "Gui.h"
#include "QtPresenter.h"
#include "Text.h"
#include "EditorHand.h"  // the test display (XSession)
#include "../PresenterWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The window that has the X server's keyboard focus on the named display,
// asked on a connection of the caller's own; 0 when it cannot be asked.
unsigned long serverFocus(const char* display);

namespace {

using namespace stavio;

e2e::XSession& display()
{
    static e2e::XSession* x = new e2e::XSession(1280, 900);
    return *x;
}

QApplication& app()
{
    static int argc = 1;
    static char name[] = "stavio_keyboard_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        setenv("DISPLAY", display().name().toUtf8().constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return new QApplication(argc, argv);
    }();
    return *a;
}

class KeyboardAfterRebuild : public stavio_test::PresenterWindows {
protected:
    KeyboardAfterRebuild() : PresenterWindows("InputChannelPane", "Input Channel", "form") {}
    void SetUp() override
    {
        ASSERT_TRUE(display().running()) << "no X display";
        app();
        main.reset(new QWidget);
        main->setWindowTitle("Main");
        main->resize(300, 200);
        main->show();
        ASSERT_TRUE(settlesOn(main.get())) << "the main window never had the keyboard";
    }
    void TearDown() override
    {
        disposeWindows();
        main.reset();
        QApplication::processEvents();
    }
    // The title of the window that has the keyboard: the X server's focus,
    // read once every shown window's map has come in (an activation Qt
    // holds back until then has been asked) and what was asked has been
    // taken, and once Qt's own view agrees with it (what the host decides
    // by); "(none)" for no window of ours, "?" when they never agreed.
    static std::string keys()
    {
        QElapsedTimer waited;
        waited.start();
        do {
            QApplication::sync();
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            bool mapped = true;
            for (QWidget* top : QApplication::topLevelWidgets())
                mapped = mapped && !(top->isVisible() && !(top->windowHandle() && top->windowHandle()->isExposed()));
            if (!mapped)
                continue;
            // What Qt asked on seeing the maps reaches the server first.
            QApplication::sync();
            const unsigned long focus = serverFocus(display().name().toUtf8().constData());
            std::string server = "(none)";
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->winId() == focus)
                    server = top->windowTitle().toStdString();
            QWidget* w = QApplication::activeWindow();
            if (server == (w ? w->windowTitle().toStdString() : std::string("(none)")))
                return server;
        } while (waited.elapsed() < 10000);
        return "?";
    }
    // Gives the keyboard to w, as a click in it does.
    static bool settlesOn(QWidget* w)
    {
        if (!w)
            return false;
        w->activateWindow();
        return keys() == w->windowTitle().toStdString();
    }

    std::unique_ptr<QWidget> main;  // the person's own window, where he types
};

} // namespace

TEST_F(KeyboardAfterRebuild, OnlyTheWindowThePersonActedInTakesTheKeyboard)
{
    // Opened anew (a pane from the menu): it takes the keyboard.
    Window* pane = &open("Audio 1");
    EXPECT_EQ(keys(), "Audio 1") << "a window opened anew";

    // Rebuilt while the main window has the keyboard (a track added or
    // moved there): the keyboard stays in the main window.
    ASSERT_TRUE(settlesOn(main.get()));
    rebuild([&] { pane->close(true); }, [&] { pane = &open("Audio 1"); });
    ASSERT_NE(shown("Audio 1"), nullptr);
    EXPECT_EQ(keys(), "Main") << "a window rebuilt in the stead of one without the keyboard";

    // Rebuilt while it had the keyboard: the new one has it.
    ASSERT_TRUE(settlesOn(shown("Audio 1")));
    rebuild([&] { pane->close(true); }, [&] { pane = &open("Audio 1"); });
    ASSERT_NE(shown("Audio 1"), nullptr);
    EXPECT_EQ(keys(), "Audio 1") << "a window rebuilt in the stead of the one with the keyboard";

    // Two rebuilt together, the second had the keyboard: it alone takes it,
    // under its new title.
    Window* editor = &open("ZQ640 Channel Strip 1-2");
    EXPECT_EQ(keys(), "ZQ640 Channel Strip 1-2");
    ASSERT_TRUE(settlesOn(shown("ZQ640 Channel Strip 1-2")));
    rebuild(
        [&] {
            pane->close(true);
            editor->close(true);
        },
        [&] {
            pane = &open("Audio 1");
            editor = &open("ZQ640 Channel Strip 3-4");
        });
    ASSERT_NE(shown("Audio 1"), nullptr);
    EXPECT_EQ(keys(), "ZQ640 Channel Strip 3-4") << "two windows rebuilt together";

    // Renamed by its extension: the keyboard stays where it is.
    ASSERT_TRUE(settlesOn(main.get()));
    pane->setTitle(toText16("Audio 1 (renamed)").c_str());
    EXPECT_EQ(keys(), "Main") << "a window renamed";
}
