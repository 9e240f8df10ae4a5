// A window stand-in around a tree of native views: an ARGB32 Cairo surface of
// the content view's size that the views paint their marked rectangles into,
// and the event router that hands injected pointer, wheel and key events to
// the views (the pointer captured by the view that took the press, keys to
// the first responder). Hosts show the surface and feed it the real input;
// tests inject events and read pixels.
//
// User-interface thread only.
#pragma once

#include "NSView.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

class NSWindow {
public:
    // Holds one reference on the content view.
    explicit NSWindow(NSView* contentView);
    ~NSWindow();
    NSWindow(const NSWindow&) = delete;
    NSWindow& operator=(const NSWindow&) = delete;

    NSView* contentView() const { return content; }
    // Paints every rectangle marked since the last call (a new size repaints
    // everything); true when anything was painted.
    bool display();
    // The painted pixels (Cairo's premultiplied ARGB32 words).
    cairo_surface_t* surface() const { return image; }
    int width() const;
    int height() const;
    // The pixel at (x, y) as 0xAARRGGBB; 0 outside.
    uint32_t pixel(int x, int y) const;
    // The window's pixels written to path as a PNG; false with the message
    // in why (the file at path then as it was).
    bool writePNG(const std::string& path, std::string& why) const;

    // Routes an event as the platform's window would.
    void sendEvent(const NSEvent& event);

    // A drag from elsewhere, at a point in window coordinates: entered and
    // updated go to the view under the point (exited to the one it leaves),
    // exited ends it, perform drops it on the view under the point. The
    // operation the view answers; for perform 1 when taken, else 0.
    enum DragPhase { DragEntered, DragUpdated, DragExited, DragPerform };
    uint32_t sendDrag(DragPhase phase, const NSPoint& location, const NSPasteboard& pasteboard);

    // Conveniences for tests and hosts.
    void click(double x, double y, int button = 0, uint32_t modifiers = 0, int clickCount = 1);
    void moveMouse(double x, double y, uint32_t modifiers = 0);
    void key(uint16_t character, uint16_t keyCode = 0, uint32_t modifiers = 0);

private:
    void paintTree(NSView* view, bool everything);
    void ensureSurface();
    void setHover(NSView* view, const NSEvent& event);

    NSView* content;
    cairo_surface_t* image = nullptr;
    NSView* mouseDownView = nullptr;  // retained while held
    NSView* hoverView = nullptr;      // retained while held
    NSView* dragView = nullptr;       // retained while a drag is over it
};
