// Native views: a headless stand-in for the platform's view class, enough for
// a plug-in editor to live in a host's window. A view has a frame in its
// superview's coordinates, subviews, and the rectangles marked for display;
// the root of a tree stands for the window's content view. Every view here is
// flipped: the origin is the top-left corner and y grows downwards.
//
// The pointer and keyboard state that native code reads outside the event
// stream (the window's mouse location, the button state, the key modifiers)
// is process wide; hosts and tests set it.
//
// Views are used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

struct NSPoint {
    double x = 0;
    double y = 0;
};
struct NSSize {
    double width = 0;
    double height = 0;
};
struct NSRect {
    NSPoint origin;
    NSSize size;
};

inline NSRect NSMakeRect(double x, double y, double width, double height)
{
    NSRect r;
    r.origin.x = x;
    r.origin.y = y;
    r.size.width = width;
    r.size.height = height;
    return r;
}

class NSView {
public:
    // A new view with one reference for the caller.
    static NSView* create(const NSRect& frame);
    void retain();
    void release();

    NSRect frame() const { return frameRect; }
    void setFrame(const NSRect& frame) { frameRect = frame; }
    uint64_t autoresizingMask() const { return resizingMask; }
    void setAutoresizingMask(uint64_t mask) { resizingMask = mask; }
    bool isFlipped() const { return true; }

    NSView* superview() const { return parent; }
    // The root of the tree: the window's content view.
    const NSView* windowView() const;
    int subviewCount() const { return int(children.size()); }
    NSView* subviewAt(int index) const;
    // The superview keeps a reference; a view with another superview is moved.
    void addSubview(NSView* view);
    void removeFromSuperview();

    void setNeedsDisplayInRect(const NSRect& rect);
    bool needsDisplay() const { return !dirty.empty(); }
    // The rectangles marked since the last call, in this view's coordinates.
    std::vector<NSRect> takeDirtyRects();

    // A point in window coordinates (the root's) in this view's.
    NSPoint convertPointFromWindow(const NSPoint& point) const;
    // The window's mouse location, in window coordinates.
    NSPoint mouseLocationOutsideOfEventStream() const;

    // Free for the view's owner (the toolkit keeps its frame here).
    void* owner = nullptr;

private:
    explicit NSView(const NSRect& frame) : frameRect(frame) {}
    ~NSView();
    NSView(const NSView&) = delete;
    NSView& operator=(const NSView&) = delete;

    int refCount = 1;
    NSRect frameRect;
    uint64_t resizingMask = 0;
    NSView* parent = nullptr;
    std::vector<NSView*> children;
    std::vector<NSRect> dirty;
};

// Pointer and keyboard state.
void ZQSetMouseLocation(const NSPoint& windowLocation);
NSPoint ZQGetMouseLocation();
// The pressed button: 0 none, 1 primary, 2 secondary, 3 middle, 4 and 5 the
// extra buttons.
void ZQSetMouseButtonState(uint32_t state);
uint32_t GetCurrentButtonState();

// Key modifier bits of GetCurrentKeyModifiers.
enum : uint32_t {
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};
void ZQSetKeyModifiers(uint32_t modifiers);
uint32_t GetCurrentKeyModifiers();
