// qpx3host shows a module's toolkit editor in a real window on an Xvfb display
// of the test's own: a click made through XTest reaches a control, and a menu
// that the host presents takes a pick from the keyboard.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Polls until `ready` answers true or the time is up.
bool waitFor(const std::function<bool()>& ready, double seconds = 30)
{
    const auto end = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (Clock::now() < end) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int stdoutFd, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Never outlive a test that died: a child left holding the test's output
    // keeps ctest waiting.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const std::string& e : env)
        putenv(const_cast<char*>(e.c_str()));
    if (stdoutFd >= 0)
        dup2(stdoutFd, 1);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        xvfb = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                      "-nolisten", "tcp"},
                     {}, -1, fds[1]);
        close(fds[1]);
        std::string number;
        ASSERT_TRUE(waitFor([&] {
            pollfd p{fds[0], POLLIN, 0};
            char c;
            while (poll(&p, 1, 0) > 0 && read(fds[0], &c, 1) == 1)
                number += c;
            return !number.empty() && number.back() == '\n';
        }));
        close(fds[0]);
        display = ":" + number.substr(0, number.size() - 1);
        x = XOpenDisplay(display.c_str());
        ASSERT_NE(nullptr, x);
        // A window that closes while the test looks at it is an answer of
        // "none", not the end of the process (Xlib's default handler exits).
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    void TearDown() override
    {
        endHost();
        if (out >= 0)
            close(out);
        if (x)
            XCloseDisplay(x);
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }

    // The host on the display, under the leak checker (the test's
    // ASAN_OPTIONS) but for what the X and font libraries keep; no session
    // bus, which none is needed for.
    void startHost()
    {
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        host = spawn({QPX3HOST_PROGRAM, "run", GUI_TEST_MODULE, "--editor", "120", "--window"},
                     {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "LSAN_OPTIONS=suppressions=" PROGRAMS_LSAN_SUPP,
                      "DBUS_SESSION_BUS_ADDRESS=disabled:"},
                     fds[1]);
        close(fds[1]);
        out = fds[0];
        fcntl(out, F_SETFL, O_NONBLOCK);
    }

    // Ends the host as a person does, by closing its window; it must then
    // quit with status 0 (a crash, or a leak found at its exit, fails the
    // test). Killed, and failed, when it has no window or does not quit.
    void endHost()
    {
        if (host <= 0)
            return;
        const pid_t pid = host;
        host = -1;
        int status = 0;
        bool ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended && !closeWindow("qpx3host editor")) {
            ADD_FAILURE() << "qpx3host has no window to close; killed\n" << output();
        } else if (!ended) {
            ended = waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20);
            if (!ended)
                ADD_FAILURE() << "qpx3host did not quit when its window was closed; killed\n" << output();
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "qpx3host did not end cleanly ("
            << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) +
                                        "; a leak report, if any, is in the output above"
                                  : "signal " + std::to_string(WTERMSIG(status)))
            << ")\n"
            << output();
    }

    // Asks the top-level window named `name` to close, as a window manager
    // does; false when there is none.
    bool closeWindow(const char* name)
    {
        Window root = DefaultRootWindow(x), parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(x, root, &root, &parent, &children, &n))
            return false;
        bool asked = false;
        for (unsigned i = 0; i < n; ++i) {
            char* title = nullptr;
            if (XFetchName(x, children[i], &title) && title && std::strcmp(title, name) == 0) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = children[i];
                e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
                e.xclient.format = 32;
                e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
                e.xclient.data.l[1] = CurrentTime;
                XSendEvent(x, children[i], False, NoEventMask, &e);
                asked = true;
            }
            if (title)
                XFree(title);
        }
        if (children)
            XFree(children);
        XSync(x, False);
        return asked;
    }

    // The host's standard output so far.
    const std::string& output()
    {
        char buffer[512];
        ssize_t n;
        while ((n = read(out, buffer, sizeof(buffer))) > 0)
            text.append(buffer, size_t(n));
        return text;
    }

    // The first viewable top-level window named `name`, in root coordinates.
    bool findWindow(const char* name, int& wx, int& wy, int& ww, int& wh)
    {
        Window root = DefaultRootWindow(x), parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(x, root, &root, &parent, &children, &n))
            return false;
        bool found = false;
        for (unsigned i = 0; i < n && !found; ++i) {
            char* title = nullptr;
            XWindowAttributes a;
            if (XFetchName(x, children[i], &title) && title && std::strcmp(title, name) == 0 &&
                XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) {
                Window child;
                XTranslateCoordinates(x, children[i], root, 0, 0, &wx, &wy, &child);
                ww = a.width;
                wh = a.height;
                found = true;
            }
            if (title)
                XFree(title);
        }
        if (children)
            XFree(children);
        return found;
    }

    // Viewable override-redirect windows (pop-up menus).
    int popups()
    {
        Window root = DefaultRootWindow(x), parent, *children = nullptr;
        unsigned n = 0;
        XQueryTree(x, root, &root, &parent, &children, &n);
        int count = 0;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.override_redirect)
                ++count;
        }
        if (children)
            XFree(children);
        return count;
    }

    uint32_t screenPixel(int px, int py)
    {
        XImage* image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const uint32_t p = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }

    void click(int px, int py)
    {
        XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XFlush(x);
    }

    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(x, sym);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        XFlush(x);
    }

    void screenshot(const std::string& file, int sx, int sy, int w, int h)
    {
        mkdir(E2E_ARTIFACT_DIR, 0755);
        XImage* image = XGetImage(x, DefaultRootWindow(x), sx, sy, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        ASSERT_NE(nullptr, image);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                reinterpret_cast<uint32_t*>(data + row * stride)[col] = uint32_t(XGetPixel(image, col, row)) & 0xFFFFFF;
        cairo_surface_mark_dirty(s);
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(s, (std::string(E2E_ARTIFACT_DIR) + "/" + file).c_str()));
        cairo_surface_destroy(s);
        XDestroyImage(image);
    }

    pid_t xvfb = -1;
    pid_t host = -1;
    int out = -1;
    std::string text;
    std::string display;
    Display* x = nullptr;
};

} // namespace

TEST_F(EditorWindow, AClickReachesTheButtonAndTheHostsMenuTakesAPick)
{
    startHost();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    bool hostEnded = false;
    ASSERT_TRUE(waitFor([&] {
        hostEnded = hostEnded || waitpid(host, nullptr, WNOHANG) == host;
        return hostEnded || findWindow("qpx3host editor", wx, wy, ww, wh);
    }, 120));
    ASSERT_FALSE(hostEnded) << output();
    host = hostEnded ? -1 : host;
    EXPECT_EQ(240, ww);
    EXPECT_EQ(120, wh);
    // The button's off frame once the editor has painted.
    ASSERT_TRUE(waitFor([&] { return screenPixel(wx + 50, wy + 35) == 0x464646; }, 60))
        << std::hex << screenPixel(wx + 50, wy + 35);

    click(wx + 50, wy + 35);
    ASSERT_TRUE(waitFor([&] { return output().find("gui: button 1") != std::string::npos; }, 60)) << output();
    EXPECT_TRUE(waitFor([&] { return screenPixel(wx + 50, wy + 35) == 0xFF8C00; }, 30))
        << std::hex << screenPixel(wx + 50, wy + 35);

    // The option menu: the host pops a real menu up; Down and Return pick the next entry.
    click(wx + 170, wy + 35);
    ASSERT_TRUE(waitFor([&] { return popups() > 0; }, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the menu take the keyboard grab
    key(XK_Down);
    key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return output().find("gui: mode 1") != std::string::npos; }, 60)) << output();
    EXPECT_TRUE(waitFor([&] { return popups() == 0; }, 30));

    // Let the label show the change, then keep a picture of the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screenshot("qpxgui-editor-window.png", wx, wy, ww, wh);
    endHost();
}
