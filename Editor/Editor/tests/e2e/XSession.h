// A private X display for end-to-end tests: an Xvfb of the test's own, the
// windows on it, the pointer driven through the XTest extension as a user's
// hand would, and screenshots of the screen.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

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
    // name is `title`; an empty rectangle when there is none.
    QRect findWindow(const QString& title) const;
    // Asks every viewable top-level window to close, as its close box does
    // (WM_DELETE_WINDOW); how many were asked.
    int closeWindows() const;

    // The pointer as a hand moves it (screen coordinates).
    void moveTo(int x, int y);
    void press(int button = 1);
    void release(int button = 1);
    // Press at `from`, move to `to` in steps, release.
    void drag(const QPoint& from, const QPoint& to, int steps = 12);

    // What the screen shows in `rect` (screen coordinates).
    QImage grab(const QRect& rect) const;

private:
    void flush() const;

    pid_t pid_ = -1;
    Display* display_ = nullptr;
    QString name_;
};

// Pixels that differ between two images of one size (any channel by more
// than `tolerance`).
int differingPixels(const QImage& a, const QImage& b, int tolerance = 8);

}  // namespace e2e
