// A private X display for end-to-end tests: an Xvfb of the test's own, the
// windows on it, the pointer and the keyboard driven through the XTest
// extension as a user's hands would, and screenshots of the screen.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <sys/types.h>

typedef struct _XDisplay Display;

namespace e2e {

class XSession {
public:
    // Starts Xvfb on a free display with one screen of the given size.
    explicit XSession(int width = 1280, int height = 900);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool running() const { return display_ != nullptr; }
    // ":N", for DISPLAY.
    const QString& name() const { return name_; }

    // The screen rectangle of the first viewable top-level window whose
    // name is `title` (any name when it is empty) and, when `size` is
    // valid, of that size; an empty rectangle when there is none.
    QRect findWindow(const QString& title, const QSize& size = QSize()) const;
    // Gives the keyboard to the first viewable top-level window named
    // `title` (any name when empty; of `size`, when valid), as a window
    // manager does for a window that opens; false when there is none.
    bool focusWindow(const QString& title, const QSize& size = QSize()) const;
    // Moves and sizes the first viewable top-level window named `title` to
    // `where` (screen coordinates), as a window manager does for a window
    // the user drags and stretches; false when there is none.
    bool placeWindow(const QString& title, const QRect& where) const;
    // The names of the viewable top-level windows, front last; for a
    // failure's message.
    QStringList windowNames() const;
    // Asks every viewable top-level window (of `size` only, when given) to
    // close, as its close box does (WM_DELETE_WINDOW); how many were asked.
    int closeWindows(const QSize& size = QSize()) const;

    // The pointer as a hand moves it (screen coordinates).
    void moveTo(int x, int y);
    void press(int button = 1);
    void release(int button = 1);
    // Press at `from`, move to `to` in steps, release. With `jitter`, the
    // hand rests at `to` before it lets go, trembling by a pixel that many
    // times.
    void drag(const QPoint& from, const QPoint& to, int steps = 12, int jitter = 0);
    // Wheel notches at the pointer: up (away from the user) when positive.
    void wheel(int notches);

    // Keys by their X names ("Return", "Escape", "Control_L", "o"): down
    // or up. False when the keyboard has no such key.
    bool keyDown(const char* name);
    bool keyUp(const char* name);
    // A chord of names joined by '+' ("Control_L+o"): pressed in order,
    // let go in reverse.
    bool keys(const QString& chord);
    // Types `text` as a hand does, with Shift where the keyboard needs it,
    // into the window that has the keyboard. False (after what could be
    // typed) when a character has no key.
    bool type(const QString& text);

    // What the screen shows in `rect` (screen coordinates).
    QImage grab(const QRect& rect) const;
    // Takes the clipboard, so that the next program to put text there is
    // known by taking it over.
    void claimClipboard();
    // The text a program put on the clipboard (as Ctrl+C puts it there)
    // since claimClipboard; empty when none did within timeoutMs.
    QString clipboardText(int timeoutMs = 5000);

private:
    void flush() const;
    // The first viewable top-level window named `title`; 0 when none.
    unsigned long topLevel(const QString& title, const QSize& size, QRect* where) const;
    // The key for `keysym` and whether it needs Shift; 0 when there is none.
    unsigned keyFor(unsigned long keysym, bool* shift) const;
    bool tap(unsigned keycode, bool shift);

    pid_t pid_ = -1;
    Display* display_ = nullptr;
    unsigned long clipboardWindow_ = 0;
    QString name_;
};

// Pixels that differ between two images of one size (any channel by more
// than `tolerance`).
int differingPixels(const QImage& a, const QImage& b, int tolerance = 8);

// Chooses `path` in the file dialog titled `dialog` as a hand does: it gets
// the keyboard (its file-name box has it), then each name of the path,
// relative to the folder the dialog shows, is typed over the box's text and
// taken with Return: a folder's name opens that folder, the last name is
// chosen. A path typed whole races the dialog's completion of its folders: a
// folder passed on the way can stay chosen, and Return opens it instead of
// the file. Each name is copied back from the box before its Return, which
// goes to the dialog. False for an absolute path, with no such dialog, when
// a key has no key on the keyboard or the box holds other than the name.
bool chooseInFileDialog(XSession& x, const QString& dialog, const QString& path);

}  // namespace e2e
