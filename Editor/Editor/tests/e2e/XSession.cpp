/*
 * Starts a virtual X server as a child process and acts as the user on it: finds windows, drives
 * pointer and keys through XTest, reads pixels and the clipboard. The constructor forks Xvfb,
 * learns the display number from a pipe and opens display_, the one connection the other methods
 * share. Windows are looked up among the root's direct children, which is where programs' windows
 * stay while no window manager runs. A true result from an input method means that the server was
 * given the request, not that the program has reacted, so callers poll for the effect with grab()
 * or findWindow().
 */
#include "XSession.h"

// Qt before Xlib, whose macros clash with Qt's names.
#include <QByteArray>
#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

// The display number Xvfb writes once it accepts clients; -1 on time-out.
int readDisplayNumber(int fd, int timeoutMs)
{
    // Collects the pieces until the newline, as read() may return part of the number: "12\n" could
    // come as "1" and "2\n", and parsing at once would give display 1.
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is looked at again even when nothing
        // arrives.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[32];
        const ssize_t n = read(fd, buf, sizeof buf);
        // A read of 0 means that no process holds the write end any more: the server ended before
        // it gave a number.
        if (n <= 0)
            return -1;
        text.append(buf, static_cast<size_t>(n));
        if (text.find('\n') != std::string::npos)
            return std::atoi(text.c_str());
    }
    return -1;
}

// Compares the whole title, byte for byte. A window without a name matches nothing, not even an
// empty title.
bool isTitled(Display* d, Window w, const QByteArray& title)
{
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name)
        return false;
    const bool same = title == name;
    XFree(name);
    return same;
}

}  // namespace

// Each early return leaves display_ as it was before, so a failed start shows only in what the
// other methods answer.
XSession::XSession(int width, int height)
{
    // Plain pipe(), without close-on-exec: the write end has to stay open through execvp, because
    // Xvfb gets its number as an argument.
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd the server picks a free display number itself, so sessions running side by
    // side do not collide. -ac drops access control, so programs connect without an authority
    // file.
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-ac"};
    // Holds pointers into the strings of args, which must not change or go away before execvp.
    // Both are built before the fork, so the child has nothing to allocate.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Xvfb never outlives a test that died.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, 2);
        execvp("Xvfb", argv.data());
        // _exit, not exit: the child must not run the test's exit handlers or flush its copies of
        // the test's buffers. Its end closes the pipe, which the parent reads as a failed start.
        _exit(127);
    }
    const int r = pid_ > 0 ? 0 : -1;
    // The parent's copy must be closed before reading. With it open, the pipe would never report
    // its end, and a missing Xvfb would cost the full 15 seconds.
    close(fds[1]);
    if (r != 0) {
        pid_ = -1;
        close(fds[0]);
        return;
    }
    const int number = readDisplayNumber(fds[0], 15000);
    close(fds[0]);
    // pid_ is kept here, so the destructor still ends a server that gave no number in time.
    if (number < 0)
        return;
    name_ = QStringLiteral(":%1").arg(number);
    display_ = XOpenDisplay(name_.toLocal8Bit().constData());
    // A window that closes while the test looks at it is an answer of
    // "none", not the end of the process (Xlib's default handler exits).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XSession::~XSession()
{
    // The window and the connection go before the server: Xlib ends the whole process when it
    // finds the server of an open connection gone.
    if (display_ && clipboardWindow_)
        XDestroyWindow(display_, clipboardWindow_);
    if (display_)
        XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Gives the server about 2 seconds (200 times 10 ms) to end by itself; the loop stops
        // early once waitpid has collected it.
        for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // If the loop has already collected the child, this call gives -1 rather than 0, so no
        // SIGKILL goes to a process number that may be in use again.
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
}

// Returns the first viewable window that fits, or 0 for none. An empty title or an invalid size
// fits every window. X lists children from the bottom of the stack up, so of several that fit, the
// lowest is taken.
unsigned long XSession::topLevel(const QString& title, const QSize& size, QRect* where) const
{
    if (!display_)
        return 0;
    const QByteArray wanted = title.toUtf8();
    Window root = DefaultRootWindow(display_);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        // A window may vanish between the query and this call. The error handler set in the
        // constructor turns that into a failed call, and the window is passed over.
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
            continue;
        if (!title.isEmpty() && !isTitled(display_, children[i], wanted))
            continue;
        if (size.isValid() && QSize(a.width, a.height) != size)
            continue;
        int x = 0, y = 0;
        Window child = 0;
        // Translating the window's own (0, 0) gives the place of its contents on the screen,
        // without the border that a.x and a.y would count from.
        XTranslateCoordinates(display_, children[i], root, 0, 0, &x, &y, &child);
        if (where)
            *where = QRect(x, y, a.width, a.height);
        found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

QStringList XSession::windowNames() const
{
    QStringList names;
    if (!display_)
        return names;
    Window root = DefaultRootWindow(display_);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count))
        return names;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        // Null again for each window, so that the XFree below cannot meet the name of the window
        // before.
        char* name = nullptr;
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
            continue;
        names << (XFetchName(display_, children[i], &name) && name ? QString::fromUtf8(name) : QString("(unnamed)"));
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return names;
}

QRect XSession::findWindow(const QString& title, const QSize& size) const
{
    QRect where;
    return topLevel(title, size, &where) ? where : QRect();
}

// Sets the focus directly, as no window manager is there to do it. When the window closes, the
// keyboard goes to whatever window is under the pointer.
bool XSession::focusWindow(const QString& title, const QSize& size) const
{
    const Window w = topLevel(title, size, nullptr);
    if (!w)
        return false;
    XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
    flush();
    return true;
}

// The width and height must be at least 1, as X refuses a zero size with an error.
bool XSession::placeWindow(const QString& title, const QRect& where) const
{
    const Window w = topLevel(title, QSize(), nullptr);
    if (!w)
        return false;
    XMoveResizeWindow(display_, w, where.x(), where.y(), unsigned(where.width()), unsigned(where.height()));
    flush();
    return true;
}

// Sends the message a window manager's close button sends, so the program may still ask its user
// or stay open. The result counts the windows asked, not those closed; an invalid size asks every
// viewable one.
int XSession::closeWindows(const QSize& size) const
{
    if (!display_)
        return 0;
    const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    Window root = DefaultRootWindow(display_);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count))
        return 0;
    int asked = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
            continue;
        if (size.isValid() && QSize(a.width, a.height) != size)
            continue;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = children[i];
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(deleteWindow);
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the event goes to the client that created the window, whatever
        // events it has selected.
        XSendEvent(display_, children[i], False, NoEventMask, &e);
        ++asked;
    }
    if (children)
        XFree(children);
    flush();
    return asked;
}

void XSession::flush() const
{
    // XSync also waits until the server has handled the requests, which XFlush does not. False
    // keeps the queued events, among them the answer clipboardText() waits for.
    if (display_)
        XSync(display_, False);
}

void XSession::moveTo(int x, int y)
{
    if (!display_)
        return;
    // Screen -1 means the one the pointer is on; x and y count from the corner of that screen, not
    // of a window.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    flush();
}

void XSession::press(int button)
{
    if (!display_)
        return;
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    flush();
}

void XSession::release(int button)
{
    if (!display_)
        return;
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    flush();
}

void XSession::drag(const QPoint& from, const QPoint& to, int steps, int jitter)
{
    // A hand's pace between its moves, not a wait for the program.
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    moveTo(from.x(), from.y());
    pause(100);
    press();
    for (int i = 1; i <= steps; ++i) {
        pause(40);
        // Multiplies before dividing, so the last step lands exactly on the target: 60 pixels in 8
        // steps give 7, 15, 22 and so on to 60.
        moveTo(from.x() + (to.x() - from.x()) * i / steps, from.y() + (to.y() - from.y()) * i / steps);
    }
    for (int i = 0; i < jitter; ++i) {
        pause(60);
        // Swings between one pixel right of the target and the target itself. An even jitter ends
        // on the target, an odd one a pixel beside it.
        moveTo(to.x() + (i % 2 == 0 ? 1 : 0), to.y());
    }
    pause(100);
    release();
}

void XSession::wheel(int notches)
{
    // Buttons 4 and 5 are the wheel's notches up and down.
    const unsigned button = notches > 0 ? 4u : 5u;
    for (int i = 0; i < std::abs(notches); ++i) {
        press(int(button));
        release(int(button));
    }
}

// Finds the key that carries the keysym in the server's keyboard map, or 0 if none does. "a" and
// "A" share a key: for "A" the unshifted level differs and the shifted one fits, so *shift becomes
// true.
unsigned XSession::keyFor(unsigned long keysym, bool* shift) const
{
    *shift = false;
    if (!display_ || keysym == NoSymbol)
        return 0;
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0)
        return 0;
    // Level 0 is the key alone, level 1 the key with Shift.
    if (XkbKeycodeToKeysym(display_, code, 0, 0) != keysym && XkbKeycodeToKeysym(display_, code, 0, 1) == keysym)
        *shift = true;
    return code;
}

bool XSession::tap(unsigned keycode, bool shift)
{
    bool unused = false;
    const unsigned shiftKey = shift ? keyFor(XK_Shift_L, &unused) : 0;
    // Gives up before anything is pressed, so no key is left down.
    if (shift && shiftKey == 0)
        return false;
    if (shiftKey)
        XTestFakeKeyEvent(display_, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    if (shiftKey)
        XTestFakeKeyEvent(display_, shiftKey, False, CurrentTime);
    flush();
    return true;
}

// Leaves the key held until keyUp() is called with the same name. An unknown name becomes
// NoSymbol, for which keyFor() gives 0. Whether the keysym needs Shift is ignored, so "A" presses
// the same key as "a".
bool XSession::keyDown(const char* name)
{
    bool shift = false;
    const unsigned code = keyFor(XStringToKeysym(name), &shift);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    flush();
    return true;
}

bool XSession::keyUp(const char* name)
{
    bool shift = false;
    const unsigned code = keyFor(XStringToKeysym(name), &shift);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    flush();
    return true;
}

// Presses the names from left to right and releases them in reverse, so in "Control_L+a" Control
// is held around the whole tap. As "+" separates names, the plus key has to be written "plus".
bool XSession::keys(const QString& chord)
{
    const QStringList names = chord.split('+', Qt::SkipEmptyParts);
    std::vector<QByteArray> down;
    bool all = !names.isEmpty();
    for (const QString& name : names) {
        const QByteArray n = name.toLatin1();
        if (!keyDown(n.constData())) {
            all = false;
            break;
        }
        down.push_back(n);
    }
    // Runs after a failed press too, so that a modifier already down does not stay held for later
    // input.
    for (auto it = down.rbegin(); it != down.rend(); ++it)
        keyUp(it->constData());
    return all;
}

bool XSession::type(const QString& text)
{
    if (!display_)
        return false;
    // toUcs4 joins surrogate pairs, so each round sees a whole character. A character without a
    // key ends the typing, with those before it already sent.
    for (const uint c : text.toUcs4()) {
        // Latin-1 keysyms are their code points, the rest Unicode's.
        const unsigned long keysym = c == '\n' ? XK_Return : c < 0x100 ? c : 0x01000000ul | c;
        bool shift = false;
        const unsigned code = keyFor(keysym, &shift);
        if (code == 0 || !tap(code, shift))
            return false;
    }
    return true;
}

// Reads the root window, so the image shows whatever lies on top there. A rectangle reaching off
// the screen is an X error and gives a null image.
QImage XSession::grab(const QRect& rect) const
{
    if (!display_ || rect.isEmpty())
        return QImage();
    XImage* x = XGetImage(display_, DefaultRootWindow(display_), rect.x(), rect.y(),
                          static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()), AllPlanes,
                          ZPixmap);
    if (!x)
        return QImage();
    QImage image(rect.size(), QImage::Format_RGB32);
    // At depth 24 a pixel is 0x00RRGGBB, the layout of QRgb without its alpha. Setting the alpha
    // makes it comparable with qRgb(): 0x111111 becomes 0xFF111111, which is qRgb(17, 17, 17).
    for (int row = 0; row < rect.height(); ++row)
        for (int col = 0; col < rect.width(); ++col)
            image.setPixel(col, row, static_cast<QRgb>(XGetPixel(x, col, row)) | 0xFF000000u);
    XDestroyImage(x);
    return image;
}

// Must come before the copy that clipboardText() is to read: owning the clipboard here is what
// makes a program's later copy visible as a change of owner. The window is never shown, and later
// claims use it again.
void XSession::claimClipboard()
{
    if (!display_)
        return;
    if (!clipboardWindow_)
        clipboardWindow_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), clipboardWindow_, CurrentTime);
    XFlush(display_);
}

// Both waits share one deadline. An empty result can mean that nobody copied, that the owner did
// not answer, or that it had no text to give.
QString XSession::clipboardText(int timeoutMs)
{
    if (!display_ || !clipboardWindow_)
        return QString();
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Until a program has taken the clipboard over, it holds nothing new.
    while (XGetSelectionOwner(display_, clipboard) == clipboardWindow_) {
        if (std::chrono::steady_clock::now() > end)
            return QString();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The owner answers with the text in a property of our window.
    const Atom property = XInternAtom(display_, "E2E_CLIPBOARD", False);
    XConvertSelection(display_, clipboard, XInternAtom(display_, "UTF8_STRING", False), property, clipboardWindow_,
                      CurrentTime);
    XFlush(display_);
    QString text;
    while (std::chrono::steady_clock::now() < end) {
        XPending(display_);
        XEvent e;
        // Looks without blocking, so an owner that never answers costs no more than the time-out.
        if (!XCheckTypedWindowEvent(display_, clipboardWindow_, SelectionNotify, &e)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A property of None means the owner could not give UTF-8 text. The length is in units of
        // 4 bytes, so up to 262144 bytes are read; True deletes the property once it is read to
        // its end.
        if (e.xselection.property != None &&
            XGetWindowProperty(display_, clipboardWindow_, property, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(count));
            XFree(data);
        }
        break;
    }
    return text;
}

// Counts a pixel once however many channels differ, and ignores alpha. With a tolerance of 10, 100
// against 110 is equal and 111 is not. Images of different sizes give -1, so a failed grab passes
// neither a "> 0" nor a "== 0" test.
int differingPixels(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    return n;
}

// Enters the path one part at a time, starting from the folder the dialog shows:
// "scenes/live.ZQ640" types "scenes", Return, "live.ZQ640", Return. An absolute path is refused,
// as the split would lose its leading slash.
bool chooseInFileDialog(XSession& x, const QString& dialog, const QString& path)
{
    if (path.isEmpty() || path.startsWith('/') || !x.focusWindow(dialog))
        return false;
    for (const QString& name : path.split('/', Qt::SkipEmptyParts)) {
        // Selecting everything first makes the typed name replace what the box held.
        if (!x.keys("Control_L+a") || !x.type(name))
            return false;
        // The box's text copied back says the dialog has taken every key,
        // and with them shown or hidden the completion list they opened.
        x.claimClipboard();
        if (!x.keys("Control_L+a") || !x.keys("Control_L+c") || x.clipboardText() != name)
            return false;
        // With no window manager the program gives that list the keyboard
        // itself, and can keep it after the list is gone: a Return there
        // chooses nothing. The keyboard goes back to the dialog first.
        if (!x.focusWindow(dialog) || !x.keys("Return"))
            return false;
    }
    return true;
}

}  // namespace e2e
