// What every end-to-end test stands on: an Xvfb display and a simulated
// ZQ640 of the test's own, and the staged application started on them with
// a private home, as a user starts it.
#pragma once

#include "ChildProcess.h"
#include "DevSimProcess.h"
#include "TestDirs.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <csignal>
#include <memory>
#include <string>

#include <sys/prctl.h>

namespace e2e {

using ChildProcess = zqtest::ChildProcess;

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Ends the application (killed when it does not end) and the rest.
    void TearDown() override;

    // Starts the staged application with `arguments`; fails the test when
    // it does not start.
    void startApplication(const QStringList& arguments = QStringList());
    // Ends the application as the desktop does at logout: its windows
    // close, saving the settings. Its exit code; -1 when it had to be
    // killed.
    int quitApplication();
    // Waits until the application's window is on the screen and `window`
    // holds its place; false on time-out.
    bool waitForWindow(int ms = 60000);
    // The application's settings file under the private home; empty when
    // it has none.
    QString settingFile() const;
    // The names of the user scenes in the settings file, in its order.
    QStringList savedSceneNames() const;
    QString home() const { return QString::fromStdString(dir.path()); }
    // A copy of the staged application in `folder`: the executable copied
    // (it finds the stage's libraries, linked beside the folder), every
    // other entry of contents/ and contents/plugins/ linked but `without`
    // (a name in plugins/). Empty when a step failed.
    QString applicationCopy(const QString& folder, const QString& without = QString()) const;
    // A scene file under the private home holding the scene "Keep" and, as
    // its current data, what the device holds.
    QString writeKeepSceneFile() const;

    // Waits until cond() holds, up to ms; whether it held.
    static bool within(int ms, const std::function<bool()>& cond);
    QRect onScreen(const QRect& inWindow) const { return inWindow.translated(window.topLeft()); }
    QImage shot(const QRect& inWindow) const { return x->grab(onScreen(inWindow)); }

    // The application's output goes to `app` (read it there) instead of the
    // test's own; set before startApplication.
    bool captureOutput = false;
    // The simulator's socket the application is given when sim has none
    // running (one that starts later); empty: sim's own.
    std::string deviceSocket;
    // A program the application is started through, with its arguments
    // before the application's path (empty: none).
    QStringList wrapper;
    TempDir dir;
    std::unique_ptr<XSession> x;
    std::unique_ptr<devsim::DevSimProcess> sim;
    ChildProcess app;
    QRect window;
};

}  // namespace e2e
