// The X server's keyboard focus, asked apart from the test's Qt (whose view
// of it lags behind the server's), in a file of its own: Xlib's names
// (Window, None, Status) would clash with the host's.
#include <X11/Xlib.h>

unsigned long serverFocus(const char* display)
{
    ::Display* d = XOpenDisplay(display);
    if (!d)
        return 0;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    XCloseDisplay(d);
    return focus;
}
