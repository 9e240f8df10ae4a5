// The editor in a real window: a Qt widget that shows the window stand-in's
// Cairo surface, feeds it the pointer, wheel and keyboard, drives the user-
// interface run loop, and presents the toolkit's menus, text fields, tooltips
// and file panels with Qt.
#pragma once

#include "HostTool.h"
#include "PluginInstance.h"
#include "NSWindow.h"
#include "ZQPresenter.h"

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <map>

class QMenu;

namespace qpx3host {

// Where the views believe the pointer is, in window coordinates. After a
// warp the window's events may still bring motion that the server made
// before it: until the warp's own motion arrives, events count only by how
// far they moved, so no motion is counted twice.
class PointerTracker {
public:
    // The location the views get for an event at p.
    QPointF locate(const QPoint& p);
    // The views sent the pointer to target.
    void warped(const QPoint& target);
    bool waitingForWarp() const { return pending; }

private:
    QPointF believed;
    QPoint last;
    QPoint target;
    bool pending = false;
};

class EditorWindow : public QWidget {
    Q_OBJECT
public:
    // root: the window stand-in's content view (the editor's parent).
    explicit EditorWindow(NSView* root, QWidget* parent = nullptr);
    ~EditorWindow() override;

    NSWindow& surfaceWindow() { return window; }
    // The open window that shows the view's tree; null when none does.
    static EditorWindow* showing(const NSView* view);
    // Runs due run-loop timers, repaints what the views marked and sleeps
    // until the loop's next wake.
    void pump();
    // Milliseconds until the next pump; -1 when none is waiting.
    int nextPumpIn() const { return ticker.isActive() ? ticker.interval() : -1; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Files and text dragged in from other programs.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void sendMouse(QMouseEvent* event, bool down, int clickCount);
    void sendKey(QKeyEvent* event, bool down);
    // Carries out what the views asked of the pointer: a warp, hiding and
    // the cursor shape.
    void applyPointer();
    void followCursor();
    // Sets the ticker for the loop's next wake.
    void schedule();

    NSWindow window;
    QTimer ticker;
    bool pumping = false;
    // The cursor last given to Qt: a change of it goes to the display server.
    int cursorShown = -1;  // a Qt::CursorShape; -1: unset
    PointerTracker pointer;
    NSPasteboard dragged;  // what the drag under way carries
};

// Presents the headless objects of the platform layer with Qt widgets.
// Menus, fields, tooltips and panels go to the window that shows their view,
// else to the one given.
class QtPresenter : public QObject, public ZQPresenter {
    Q_OBJECT
public:
    explicit QtPresenter(EditorWindow* window = nullptr) : owner(window) {}

    NSMenuChoice popUpMenu(const NSMenu& menu, NSView* view, const NSRect& where, int selectedIndex) override;
    void textFieldOpened(NSTextField* field) override;
    void textFieldClosed(NSTextField* field) override;
    void tooltipChanged(NSView* view, const NSTooltipWindow* tip) override;
    void runFilePanel(NSFilePanel& panel, const std::function<void(int)>& done) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* buildMenu(const NSMenu& menu, QWidget* parent, std::map<QAction*, NSMenuChoice>& choices);
    QWidget* windowFor(const NSView* view) const;
    void command(QLineEdit* edit, NSTextFieldDelegate::Command command);

    EditorWindow* owner;
    std::map<QLineEdit*, NSTextField*> fields;
};

// How a plug-in of the interface reaches the device (PluginInstance's).
int deviceLinkState(PluginInstance& plugin);
// The editor window's title for that state, and whether writes to the
// device were lost (PluginInstance::deviceWritesLost).
QString editorWindowTitle(int deviceLink, bool writesLost = false);
// While the device is out of reach, how often the window asks again.
constexpr int kDeviceRetryMs = PluginInstance::kDeviceRetryMs;

// The runner for runHostTool: shows plugin's open editor.
bool runEditorWindow(PluginInstance& plugin, double seconds, const std::string& screenshot, std::string& error);

} // namespace qpx3host
