/*
 * Shows a plug-in's view tree in a Qt widget. Qt's mouse, key, wheel and drop events become
 * NSEvents or drag calls on the window, and applyPointer carries out the pointer warps and cursor
 * shapes the editor asks for in return. A single-shot timer drives pump, which runs the run loop's
 * due work, redraws and sleeps until the next wake. QtPresenter serves what the views want from
 * the desktop: menus, text fields, tooltips and file panels. runEditorWindow joins these into a
 * stand-alone window whose title follows the device link.
 */
#include "EditorWindow.h"
#include "MessageBoxCopy.h"

#include "PluginInstance.h"

#include "CFRunLoop.h"

#include "korvane/IKorvanePlugin.h"
#include "sdk/component/interfaces/ieditcontroller2.h"

#include <cairo.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QCursor>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qpx3host {

namespace {

uint32_t modifierFlags(Qt::KeyboardModifiers m)
{
    // Ctrl is the platform's Command key here, Meta its Control key.
    uint32_t flags = 0;
    if (m & Qt::ShiftModifier)
        flags |= NSEvent::ShiftKeyMask;
    if (m & Qt::ControlModifier)
        flags |= NSEvent::CommandKeyMask;
    if (m & Qt::AltModifier)
        flags |= NSEvent::AlternateKeyMask;
    if (m & Qt::MetaModifier)
        flags |= NSEvent::ControlKeyMask;
    return flags;
}

// sendMouse picks the event type by this number: 0 is left, 1 right, and higher ones go out as the
// "other" type, so the back button arrives as OtherMouseDown with number 3. An unlisted button
// falls back to 0 and is sent as a left click.
int buttonNumber(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::BackButton: return 3;
    case Qt::ForwardButton: return 4;
    default: return 0;
    }
}

// The platform's function-key characters and keypad key codes.
void translateKey(QKeyEvent* e, NSEvent& out)
{
    uint16_t c = 0;
    switch (e->key()) {
    case Qt::Key_Up: c = 0xF700; break;
    case Qt::Key_Down: c = 0xF701; break;
    case Qt::Key_Left: c = 0xF702; break;
    case Qt::Key_Right: c = 0xF703; break;
    case Qt::Key_Insert: c = 0xF727; break;
    case Qt::Key_Delete: c = 0xF728; break;
    case Qt::Key_Home: c = 0xF729; break;
    case Qt::Key_End: c = 0xF72B; break;
    case Qt::Key_PageUp: c = 0xF72C; break;
    case Qt::Key_PageDown: c = 0xF72D; break;
    case Qt::Key_Pause: c = 0xF730; break;
    case Qt::Key_Print: c = 0xF738; break;
    case Qt::Key_Clear: c = 0xF739; break;
    case Qt::Key_Help: c = 0xF746; break;
    case Qt::Key_Return: c = 13; break;
    // The keypad's Enter differs from Return in both its character and its key code.
    case Qt::Key_Enter: c = 3; out.keyCode = 0x4C; break;
    case Qt::Key_Escape: c = 27; break;
    case Qt::Key_Tab: c = 9; break;
    case Qt::Key_Backtab: c = 25; break;
    case Qt::Key_Backspace: c = 127; break;
    case Qt::Key_Space: c = 32; break;
    default:
        // F1 to F12 are consecutive, so F5 gives 0xF708. Otherwise only text of a single UTF-16
        // unit is taken; longer text, such as a character outside the basic plane, leaves c at 0.
        if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12)
            c = uint16_t(0xF704 + (e->key() - Qt::Key_F1));
        else if (e->text().size() == 1)
            c = e->text().utf16()[0];
        break;
    }
    // The key code is set besides the character. Digits 0 to 7 run on from 0x52, so keypad 5 gives
    // 0x57, but the run breaks after 0x59, so 8 and 9 have codes of their own.
    if (e->modifiers() & Qt::KeypadModifier) {
        const int k = e->key();
        if (k >= Qt::Key_0 && k <= Qt::Key_7)
            out.keyCode = uint16_t(0x52 + (k - Qt::Key_0));
        else if (k == Qt::Key_8)
            out.keyCode = 0x5B;
        else if (k == Qt::Key_9)
            out.keyCode = 0x5C;
        else if (k == Qt::Key_Asterisk)
            out.keyCode = 0x43;
        else if (k == Qt::Key_Plus)
            out.keyCode = 0x45;
        else if (k == Qt::Key_Minus)
            out.keyCode = 0x4E;
        else if (k == Qt::Key_Slash)
            out.keyCode = 0x4B;
        else if (k == Qt::Key_Period)
            out.keyCode = 0x41;
    }
    // A key without a character, such as Shift alone, is still sent by sendKey, with an empty
    // string.
    if (c)
        out.charactersIgnoringModifiers.push_back(c);
}

// Unpacks 0xAARRGGBB into QColor's order, which has alpha last: 0x80FF0000 becomes red with alpha
// 128.
QColor qcolor(uint32_t argb)
{
    return QColor((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, argb >> 24);
}

} // namespace

namespace {
// Filled by the constructor and emptied by the destructor, so that showing never returns a window
// that is gone.
std::vector<EditorWindow*> openWindows;
} // namespace

EditorWindow* EditorWindow::showing(const NSView* view)
{
    // Compares roots, so a view deep inside an editor finds the widget that shows it. A null view,
    // or one without a window view, gives null.
    const NSView* root = view ? view->windowView() : nullptr;
    for (EditorWindow* w : openWindows)
        if (root && w->window.contentView() == root)
            return w;
    return nullptr;
}

// After a warp, events queued before it still carry old positions. Until one arrives exactly at
// the target, only the distance from the previous event counts, added to the believed position.
// Say the last event was at 110 and a warp to 100 follows: a queued event at 113 reads as 103 and
// one at 114 as 104; then an event at 100 ends the wait, and positions are taken as they come
// again.
QPointF PointerTracker::locate(const QPoint& p)
{
    if (pending && p == target) {
        pending = false;
        believed = p;
    } else if (pending) {
        believed += QPointF(p - last);
    } else {
        believed = p;
    }
    last = p;
    return believed;
}

void PointerTracker::warped(const QPoint& to)
{
    // last stays at the last event Qt delivered, because the next queued event's distance must be
    // measured from there and not from the target.
    target = to;
    believed = to;
    pending = true;
}

EditorWindow::EditorWindow(NSView* root, QWidget* parent) : QWidget(parent), window(root)
{
    // Every motion event counts: merged with a warp's own motion, a step of
    // a hiding drag would be lost.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // The widget gets the root view's size, at least 1 by 1, so positions pass between widget and
    // view without scaling.
    const int w = std::max(1, int(std::lround(root->frame().size.width)));
    const int h = std::max(1, int(std::lround(root->frame().size.height)));
    setFixedSize(w, h);
    // Each sleep is set afresh by schedule, so the timer must not repeat by itself. The start with
    // 0 brings the first pump as soon as the event loop turns.
    ticker.setSingleShot(true);
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, this, &EditorWindow::pump);
    ticker.start(0);
    openWindows.push_back(this);
}

EditorWindow::~EditorWindow()
{
    openWindows.erase(std::remove(openWindows.begin(), openWindows.end(), this), openWindows.end());
}

void EditorWindow::pump()
{
    // This path does not restart the single-shot ticker. The outer call makes up for it: pump ends
    // with schedule, and sendMouse ends with pump.
    if (pumping)
        return;  // a modal pop-up inside an event: no nested ticks
    pumping = true;
    // With zero seconds this runs what is due and returns at once; the waiting is left to Qt's
    // event loop.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    applyPointer();
    if (window.display())
        update();
    pumping = false;
    schedule();
}

namespace {
// How late a repeating timer may fire, as a share of its interval, so that
// timers due close together share one wake-up: half an interval brings two
// timers of one rate together whatever their phase.
constexpr double kTimerLeeway = 0.5;
// The longest sleep: a timer added where no event of this window follows
// waits no longer than this.
constexpr int kLongestSleepMs = 1000;
} // namespace

// Starting the ticker again replaces the sleep under way, so this can be called after any event,
// as often as needed.
void EditorWindow::schedule()
{
    const CFAbsoluteTime wake = ZQRunLoopNextWake(CFRunLoopGetCurrent(), kTimerLeeway);
    int ms = kLongestSleepMs;
    if (wake > 0) {
        // Rounded up so that the ticker does not fire just before the timer is due: a wake 12.3 ms
        // away sleeps 13 ms, one already past sleeps 0 and one 5 s away is cut to 1000. Without a
        // wake time the longest sleep stands.
        const double due = std::ceil((wake - CFAbsoluteTimeGetCurrent()) * 1000.0);
        ms = int(std::clamp(due, 0.0, double(kLongestSleepMs)));
    }
    ticker.start(ms);
}

void EditorWindow::paintEvent(QPaintEvent*)
{
    // Brings the surface up to date first, since a paint can come from Qt itself and not only from
    // pump.
    window.display();
    cairo_surface_t* s = window.surface();
    if (!s)
        return;
    // Cairo has to finish pending drawing before its pixels are read directly. The QImage wraps
    // that memory without copying it, so it must not outlive this call, and it needs cairo's
    // stride because rows may be padded.
    cairo_surface_flush(s);
    const QImage image(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                       cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s),
                       QImage::Format_ARGB32_Premultiplied);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void EditorWindow::sendMouse(QMouseEvent* e, bool down, int clickCount)
{
    NSEvent ev;
    const int b = buttonNumber(e->button());
    ev.buttonNumber = b;
    ev.clickCount = clickCount;
    ev.modifierFlags = modifierFlags(e->modifiers());
    // Called once for each event and in order of arrival, as the tracker measures from the
    // position it was given last.
    const QPointF at = pointer.locate(e->pos());
    ev.locationInWindow.x = at.x();
    ev.locationInWindow.y = at.y();
    if (down)
        ev.type = b == 0 ? NSEvent::LeftMouseDown : b == 1 ? NSEvent::RightMouseDown : NSEvent::OtherMouseDown;
    else
        ev.type = b == 0 ? NSEvent::LeftMouseUp : b == 1 ? NSEvent::RightMouseUp : NSEvent::OtherMouseUp;
    // The editor may open a menu in here, whose nested event loop lets the ticker fire; with the
    // flag set, pump returns at once.
    pumping = true;
    window.sendEvent(ev);
    pumping = false;
    applyPointer();
    // Shows the click's effect without waiting for the ticker, and starts the ticker again if it
    // ran out during the event.
    pump();
}

void EditorWindow::mousePressEvent(QMouseEvent* e)
{
    sendMouse(e, true, 1);
}

void EditorWindow::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt delivers the second press of a double click as this event instead of a press, so it is
    // sent as a press with a count of 2.
    sendMouse(e, true, 2);
}

void EditorWindow::mouseReleaseEvent(QMouseEvent* e)
{
    sendMouse(e, false, 1);
}

void EditorWindow::mouseMoveEvent(QMouseEvent* e)
{
    NSEvent ev;
    const QPointF at = pointer.locate(e->pos());
    ev.locationInWindow.x = at.x();
    ev.locationInWindow.y = at.y();
    ev.modifierFlags = modifierFlags(e->modifiers());
    // A move has no button of its own, so the held ones decide: left goes before right when both
    // are down, and any other button is sent as number 2.
    if (e->buttons() & Qt::LeftButton)
        ev.type = NSEvent::LeftMouseDragged;
    else if (e->buttons() & Qt::RightButton)
        ev.type = NSEvent::RightMouseDragged, ev.buttonNumber = 1;
    else if (e->buttons())
        ev.type = NSEvent::OtherMouseDragged, ev.buttonNumber = 2;
    else
        ev.type = NSEvent::MouseMoved;
    window.sendEvent(ev);
    // A warp has to take effect before the next motion is read, so it is not left to the ticker.
    // Redrawing is left to a later pump.
    applyPointer();
}

void EditorWindow::leaveEvent(QEvent*)
{
    NSEvent ev;
    ev.type = NSEvent::MouseExited;
    // A leave event carries no position, so the location the platform layer reports is used.
    ev.locationInWindow = ZQGetMouseLocation();
    window.sendEvent(ev);
    schedule();
}

void EditorWindow::wheelEvent(QWheelEvent* e)
{
    NSEvent ev;
    ev.type = NSEvent::ScrollWheel;
    ev.locationInWindow.x = e->position().x();
    ev.locationInWindow.y = e->position().y();
    ev.modifierFlags = modifierFlags(e->modifiers());
    // Qt counts 120 units to a wheel notch, so a notch gives 1.0 and a finer wheel's step of 30
    // gives 0.25.
    ev.deltaX = e->angleDelta().x() / 120.0;
    ev.deltaY = e->angleDelta().y() / 120.0;
    window.sendEvent(ev);
    schedule();
}

void EditorWindow::sendKey(QKeyEvent* e, bool down)
{
    NSEvent ev;
    ev.type = down ? NSEvent::KeyDown : NSEvent::KeyUp;
    ev.modifierFlags = modifierFlags(e->modifiers());
    translateKey(e, ev);
    ZQSetKeyModifiers(0);
    window.sendEvent(ev);
    pump();
}

void EditorWindow::keyPressEvent(QKeyEvent* e)
{
    sendKey(e, true);
}

void EditorWindow::keyReleaseEvent(QKeyEvent* e)
{
    sendKey(e, false);
}

namespace {

// Local files go before text, as a drag of files often offers their paths as text too. A URL that
// is not a local file is passed over, so a dragged web link counts by its text, if it has any.
NSPasteboard pasteboardOf(const QMimeData* data)
{
    NSPasteboard p;
    if (!data)
        return p;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            p.fileNames.push_back(url.toLocalFile().toStdString());
    if (p.fileNames.empty() && data->hasText()) {
        p.hasText = true;
        p.text = data->text().toStdString();
    }
    return p;
}

NSPoint windowPoint(const QPointF& p)
{
    return NSPoint{p.x(), p.y()};
}

} // namespace

void EditorWindow::dragEnterEvent(QDragEnterEvent* e)
{
    // Kept for the whole drag: the move, leave and drop handlers pass on this copy instead of
    // reading the event's data again.
    dragged = pasteboardOf(e->mimeData());
    if (!dragged.hasText && dragged.fileNames.empty())
        return;  // nothing an editor can take
    // Qt sends moves and the drop only to a widget that accepted the enter event, so an editor
    // that answers none here is not asked again during this visit.
    if (window.sendDrag(NSWindow::DragEntered, windowPoint(e->posF()), dragged) != NSDragOperationNone)
        e->acceptProposedAction();
    applyPointer();
}

void EditorWindow::dragMoveEvent(QDragMoveEvent* e)
{
    // The answer can differ from one control to the next, so each move is accepted or ignored
    // anew.
    if (window.sendDrag(NSWindow::DragUpdated, windowPoint(e->posF()), dragged) != NSDragOperationNone)
        e->acceptProposedAction();
    else
        e->ignore();
    applyPointer();
}

void EditorWindow::dragLeaveEvent(QDragLeaveEvent*)
{
    // Qt gives no position on leaving, so a point outside the window is sent.
    window.sendDrag(NSWindow::DragExited, NSPoint{-1, -1}, dragged);
    applyPointer();
}

void EditorWindow::dropEvent(QDropEvent* e)
{
    if (window.sendDrag(NSWindow::DragPerform, windowPoint(e->posF()), dragged))
        e->acceptProposedAction();
    else
        e->ignore();
    dragged = NSPasteboard();
    applyPointer();
    pump();
}

void EditorWindow::closeEvent(QCloseEvent* e)
{
    // runEditorWindow ends its loop on this signal. Accepting the event merely hides its window,
    // so the surface can still be saved afterwards.
    emit closed();
    e->accept();
}

void EditorWindow::applyPointer()
{
    NSPoint to;
    if (ZQTakeMouseWarp(window.contentView(), to)) {
        // Rounded to whole pixels because locate tests for equality with Qt's integer positions: a
        // warp to 40.6 is both set and awaited as 41.
        const QPoint target(int(std::lround(to.x)), int(std::lround(to.y)));
        // The tracker must know the target before the pointer moves, so that the motion setPos
        // causes is recognised as the warp's arrival.
        pointer.warped(target);
        QCursor::setPos(mapToGlobal(target));
    }
    followCursor();
    if (!pumping)
        schedule();  // the event may have added a timer
}

void EditorWindow::followCursor()
{
    // -1 stands for the default cursor, and a hide count above 0 goes before any shape.
    // cursorShown holds what was last applied, so Qt is touched only when the shape changes.
    int shape = -1;
    if (ZQCursorHideCount() > 0) {
        shape = Qt::BlankCursor;
    } else {
        switch (ZQGetCursor()) {
        case NSCursorPointingHand: shape = Qt::PointingHandCursor; break;
        case NSCursorResizeLeftRight: shape = Qt::SizeHorCursor; break;
        case NSCursorResizeUpDown: shape = Qt::SizeVerCursor; break;
        case NSCursorCrosshair: shape = Qt::CrossCursor; break;
        case NSCursorDragCopy: shape = Qt::DragCopyCursor; break;
        case NSCursorOperationNotAllowed: shape = Qt::ForbiddenCursor; break;
        case NSCursorOpenHand: shape = Qt::OpenHandCursor; break;
        default: break;
        }
    }
    if (shape == cursorShown)
        return;
    cursorShown = shape;
    if (shape < 0)
        unsetCursor();
    else
        setCursor(Qt::CursorShape(shape));
}

// QtPresenter

QWidget* QtPresenter::windowFor(const NSView* view) const
{
    // With several editors open, each pop-up belongs over its own window. A view no window shows
    // falls back to the owner, which can be null.
    if (EditorWindow* w = EditorWindow::showing(view))
        return w;
    return owner;
}

// Builds the menu and its submenus recursively. They all share one map, so an entry picked in a
// submenu comes back with that submenu as its menu. The choices point into the caller's NSMenu and
// are valid only as long as it lives.
QMenu* QtPresenter::buildMenu(const NSMenu& menu, QWidget* parent, std::map<QAction*, NSMenuChoice>& choices)
{
    auto* q = new QMenu(parent);
    for (const NSMenuItem& item : menu.items) {
        if (item.separator) {
            q->addSeparator();
            continue;
        }
        // Four spaces a level stand in for indentation, which QMenu entries do not have.
        const QString title = QString(item.indentation * 4, QLatin1Char(' ')) + QString::fromStdString(item.title);
        if (item.submenu) {
            QMenu* sub = buildMenu(*item.submenu, q, choices);
            sub->setTitle(title);
            q->addMenu(sub);
            continue;
        }
        QAction* action = q->addAction(title);
        // An entry with a negative tag is shown but greyed out, so it cannot become a choice.
        action->setEnabled(item.enabled && item.tag >= 0);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!item.keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(item.keyEquivalent)));
        NSMenuChoice choice;
        choice.menu = &menu;
        choice.index = int(item.tag);
        choices[action] = choice;
    }
    return q;
}

NSMenuChoice QtPresenter::popUpMenu(const NSMenu& menu, NSView* view, const NSRect& where, int selectedIndex)
{
    QWidget* host = windowFor(view);
    if (!host)
        return NSMenuChoice();
    std::map<QAction*, NSMenuChoice> choices;
    QMenu* q = buildMenu(menu, host, choices);
    QAction* selected = nullptr;
    // buildMenu makes exactly one action for each item, separators and submenus included, so
    // positions in the two lists agree. A negative index, or one past the end, selects nothing.
    if (selectedIndex >= 0 && selectedIndex < q->actions().size())
        selected = q->actions().at(selectedIndex);
    // The lower left corner of the rectangle. Given a selected entry, exec puts that entry at this
    // point instead of the menu's top.
    const QPoint at = host->mapToGlobal(QPoint(int(where.origin.x), int(where.origin.y + where.size.height)));
    if (selected) {
        // The current entry starts highlighted, as on the platform.
        QTimer::singleShot(0, q, [q, selected] { q->setActiveAction(selected); });
    }
    // Waits in a nested event loop until the menu closes. A dismissed menu gives null, and the
    // default choice is returned.
    QAction* picked = q->exec(at, selected);
    NSMenuChoice result;
    auto it = choices.find(picked);
    if (picked && it != choices.end())
        result = it->second;
    delete q;  // with its submenus
    return result;
}

void QtPresenter::textFieldOpened(NSTextField* field)
{
    QWidget* host = windowFor(field->hostView);
    if (!host)
        return;
    auto* edit = new QLineEdit(host);
    edit->setGeometry(int(field->frame.origin.x), int(field->frame.origin.y), int(field->frame.size.width),
                      int(field->frame.size.height));
    edit->setText(QString::fromStdString(field->text));
    edit->setAlignment(field->alignment == 1 ? Qt::AlignCenter : field->alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, qcolor(field->textColor));
    palette.setColor(QPalette::Base, qcolor(field->backgroundColor));
    edit->setPalette(palette);
    // Escape and Tab have no signal on a line edit, and Tab would move the focus, so eventFilter
    // turns them into commands.
    edit->installEventFilter(this);
    fields[edit] = field;
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
        // Looked up at each keystroke and not captured, because textFieldClosed may have dropped
        // the field while the edit still awaits deletion.
        auto it = fields.find(edit);
        if (it != fields.end())
            it->second->text = text.toStdString();
    });
    connect(edit, &QLineEdit::returnPressed, this, [this, edit] { command(edit, NSTextFieldDelegate::insertNewline); });
    // A child added to a widget already on screen stays hidden until it is shown.
    edit->show();
    edit->setFocus();
}

void QtPresenter::command(QLineEdit* edit, NSTextFieldDelegate::Command cmd)
{
    auto it = fields.find(edit);
    if (it == fields.end())
        return;
    NSTextField* field = it->second;
    // The text goes over first, so that whoever handles the command finds it current. After
    // doCommand neither field nor the iterator may be used, as textFieldClosed may have erased the
    // entry.
    field->text = edit->text().toStdString();
    field->doCommand(cmd);  // may close the field
}

bool QtPresenter::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            command(edit, NSTextFieldDelegate::cancelOperation);
            // Stops the key here; the edit itself does not see it.
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            command(edit, key->key() == Qt::Key_Tab ? NSTextFieldDelegate::insertTab
                                                    : NSTextFieldDelegate::insertBacktab);
            return true;
        }
    }
    // Losing the focus commits the text as Return does. An edit no longer in fields is closing
    // already and must not commit again.
    if (edit && event->type() == QEvent::FocusOut && fields.count(edit))
        command(edit, NSTextFieldDelegate::insertNewline);
    return QObject::eventFilter(watched, event);
}

void QtPresenter::textFieldClosed(NSTextField* field)
{
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (it->second == field) {
            QLineEdit* edit = it->first;
            // Entry and filter go before the focus moves: setFocus and hide take the focus from
            // the edit, and that would otherwise send another insertNewline for the closing field.
            fields.erase(it);
            edit->removeEventFilter(this);
            if (QWidget* host = edit->parentWidget())
                host->setFocus();
            edit->hide();
            // Deferred because this can run inside the edit's own signal or key event, by way of
            // command.
            edit->deleteLater();
            return;
        }
}

void QtPresenter::tooltipChanged(NSView* view, const NSTooltipWindow* tip)
{
    QWidget* host = windowFor(view);
    // A tip that is fading counts as hidden once its alpha is below one half.
    if (!tip || !tip->visible || tip->alpha < 0.5 || !host) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(host->mapToGlobal(QPoint(int(tip->frame.origin.x), int(tip->frame.origin.y))),
                       QString::fromStdString(tip->text), host);
}

// Blocks until the dialog closes, then calls done once before returning: with 1 and the paths in
// panel.chosen, or with 0 and none.
void QtPresenter::runFilePanel(NSFilePanel& panel, const std::function<void(int)>& done)
{
    QStringList filters;
    // The types share one filter: xml and txt give "*.xml *.txt". Without types no filter is set.
    for (const std::string& type : panel.allowedTypes)
        filters << QString("*.%1").arg(QString::fromStdString(type));
    // The toolkit's own dialog: the same on every desktop, and one a test
    // can answer.
    QFileDialog dialog(owner, QString::fromStdString(panel.title), QString::fromStdString(panel.directory));
    dialog.setObjectName("qpx3host file panel");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!filters.isEmpty())
        dialog.setNameFilter(filters.join(' '));
    if (panel.kind == NSFilePanel::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(QString::fromStdString(panel.nameFieldValue));
    } else if (panel.canChooseDirectories) {
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // Paths left from an earlier run would make a cancelled panel look accepted.
    panel.chosen.clear();
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& path : dialog.selectedFiles())
            panel.chosen.push_back(path.toStdString());
    }
    // A cancelled panel is a cancel, whatever was selected in it.
    done(panel.chosen.empty() ? 0 : 1);
}

namespace {

// The host's knob preference, as a host's settings would give it:
// QPX3HOST_KNOB_MODE=circular, relative or linear.
void applyKnobMode(PluginInstance& plugin)
{
    const char* mode = std::getenv("QPX3HOST_KNOB_MODE");
    if (!mode || !plugin.getController())
        return;
    Ostrel::int32 value = -1;
    if (std::strcmp(mode, "circular") == 0)
        value = Ostrel::Qpx::kCircularMode;
    else if (std::strcmp(mode, "relative") == 0)
        value = Ostrel::Qpx::kRelativCircularMode;
    else if (std::strcmp(mode, "linear") == 0)
        value = Ostrel::Qpx::kLinearMode;
    // An unknown word is reported and leaves the plug-in's mode as it was.
    if (value < 0) {
        std::fprintf(stderr, "qpx3host: QPX3HOST_KNOB_MODE: circular, relative or linear, not %s\n", mode);
        return;
    }
    Ostrel::Qpx::IEditController2* controller2 = nullptr;
    // A successful query hands out a reference, hence the release below. A controller without this
    // interface is passed over silently.
    if (plugin.getController()->queryInterface(Ostrel::Qpx::IEditController2::iid,
                                               reinterpret_cast<void**>(&controller2)) == Ostrel::resultOk &&
        controller2) {
        controller2->setKnobMode(value);
        controller2->release();
    }
}

} // namespace

int deviceLinkState(PluginInstance& plugin)
{
    return plugin.deviceLinkState();
}

QString editorWindowTitle(int deviceLink, bool writesLost)
{
    const QString title = QStringLiteral("qpx3host editor");
    // A missing device goes before lost writes: with state 1 the title names only the former, even
    // when both hold.
    if (deviceLink == 1)
        return title + QStringLiteral(" (no device: edits stay in the plug-in)");
    return writesLost ? title + QStringLiteral(" (the ZQ640 did not take every write)") : title;
}

bool runEditorWindow(PluginInstance& plugin, double seconds, const std::string& screenshot, std::string& error)
{
    NSView* root = plugin.getWindow();
    if (!root) {
        error = "the editor is not open";
        return false;
    }
    applyKnobMode(plugin);
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "qpx3host";
    static char* argv[] = {name, nullptr};
    // Declared before the window so that it is destroyed after it. An application the caller
    // already made is used as it is.
    std::unique_ptr<QApplication> ownApp;
    if (!QApplication::instance()) {
        ownApp.reset(new QApplication(argc, argv));
        MessageBoxCopy::install(*ownApp);
    }
    EditorWindow window(root);
    // A plug-in of the interface whose edits reach no device (another
    // program holds it, or none is plugged in) says so until they do.
    // Once it does, a write the device did not take is said there too.
    const int linkAtStart = deviceLinkState(plugin);
    window.setWindowTitle(editorWindowTitle(linkAtStart, plugin.deviceWritesLost(false) == 1));
    QTimer link;
    link.setInterval(kDeviceRetryMs);
    QObject::connect(&link, &QTimer::timeout, &window, [&] {
        const int state = deviceLinkState(plugin);
        const bool lost = plugin.deviceWritesLost(false) == 1;
        window.setWindowTitle(editorWindowTitle(state, lost));
        // Lost writes end the watch, so that title then stays. State -1 ends it as well, and a
        // plug-in that starts with -1 is not watched at all.
        if (state == -1 || lost)
            link.stop();
    });
    if (linkAtStart != -1)
        link.start();
    QtPresenter presenter(&window);
    ZQSetPresenter(&presenter);
    QEventLoop loop;
    QObject::connect(&window, &EditorWindow::closed, &loop, &QEventLoop::quit);
    // Closing the window or running out of time ends the loop, whichever comes first; 0.5 seconds
    // gives 500 ms.
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
    // One last round, so that a screenshot has what fell due since the last tick.
    window.pump();
    // The presenter lives on this stack frame, so the platform layer must let go of it before the
    // function returns.
    ZQSetPresenter(nullptr);
    if (!screenshot.empty() && !window.surfaceWindow().writePNG(screenshot, error))
        return false;
    return true;
}

} // namespace qpx3host
