/*
 * Takes a snapshot of the viewable, named windows directly under an X display's root; both lookups
 * take a fresh one, over a connection opened and closed within the call, so no state outlives it.
 */
#include "TopLevels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace manualtest {

std::vector<TopLevel> topLevels(const QString& display)
{
    std::vector<TopLevel> found;
    Display* d = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d)
        return found;
    Window root = DefaultRootWindow(d), parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
                continue;
            XTextProperty name;
            if (!XGetWMName(d, children[i], &name) || !name.value)
                continue;
            const QString title = QString::fromUtf8(reinterpret_cast<const char*>(name.value), int(name.nitems));
            XFree(name.value);
            int x = 0, y = 0;
            Window child = 0;
            // The window's own origin is translated to the root's, and width and height leave out
            // the X border, so the rect covers the window's inside.
            XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
            found.push_back({title, QRect(x, y, a.width, a.height)});
        }
    }
    // Xlib allocates the list and the caller frees it; null when there were no children.
    if (children)
        XFree(children);
    XCloseDisplay(d);
    return found;
}

int countTitled(const QString& display, const QString& title)
{
    int n = 0;
    for (const TopLevel& t : topLevels(display))
        n += t.title == title ? 1 : 0;
    return n;
}

// Of several matches the lowest in the stack wins; a null QRect means no match or no display.
QRect findStartingWith(const QString& display, const QString& prefix)
{
    for (const TopLevel& t : topLevels(display))
        if (t.title.startsWith(prefix))
            return t.rect;
    return QRect();
}

}  // namespace manualtest
