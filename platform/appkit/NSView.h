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
#include <string>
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

struct _cairo;  // cairo_t: the drawing context a view paints with

// An input event as the window delivers it to a view.
struct NSEvent {
    enum Type : int32_t {
        LeftMouseDown = 1,
        LeftMouseUp = 2,
        RightMouseDown = 3,
        RightMouseUp = 4,
        MouseMoved = 5,
        LeftMouseDragged = 6,
        RightMouseDragged = 7,
        MouseEntered = 8,
        MouseExited = 9,
        KeyDown = 10,
        KeyUp = 11,
        ScrollWheel = 22,
        OtherMouseDown = 25,
        OtherMouseUp = 26,
        OtherMouseDragged = 27,
    };
    // Modifier flags.
    enum : uint32_t {
        ShiftKeyMask = 1u << 17,
        ControlKeyMask = 1u << 18,
        AlternateKeyMask = 1u << 19,
        CommandKeyMask = 1u << 20,
    };
    Type type = MouseMoved;
    NSPoint locationInWindow;  // window (root view) coordinates
    int32_t buttonNumber = 0;  // 0 primary, 1 secondary, 2 middle, 3 and 4 the extra buttons
    int32_t clickCount = 1;
    uint32_t modifierFlags = 0;
    // Keys: the UTF-16 units typed, without and with modifiers applied, and
    // the hardware key code.
    std::vector<uint16_t> charactersIgnoringModifiers;
    uint16_t keyCode = 0;
    // Wheel.
    double deltaX = 0;
    double deltaY = 0;
};

class NSView;

// What a drag carries: a text, or file names (full paths, in order).
struct NSPasteboard {
    bool hasText = false;
    std::string text;  // UTF-8
    std::vector<std::string> fileNames;
};

// The operations a drop target answers.
enum : uint32_t { NSDragOperationNone = 0, NSDragOperationGeneric = 4 };

// What a view does with painting and input; the view's owner implements it.
class NSViewDelegate {
public:
    virtual ~NSViewDelegate() {}
    // rect in the view's coordinates; cr is translated to the view's origin
    // and clipped to rect.
    virtual void drawRect(NSView*, _cairo* /*cr*/, const NSRect& /*rect*/) {}
    virtual bool isOpaque(const NSView*) const { return false; }
    // Answer true when the event was taken.
    virtual bool mouseDown(NSView*, const NSEvent&) { return false; }
    virtual bool mouseUp(NSView*, const NSEvent&) { return false; }
    // Moved and dragged.
    virtual bool mouseMoved(NSView*, const NSEvent&) { return false; }
    virtual void mouseEntered(NSView*, const NSEvent&) {}
    virtual void mouseExited(NSView*, const NSEvent&) {}
    virtual void scrollWheel(NSView*, const NSEvent&) {}
    virtual bool keyDown(NSView*, const NSEvent&) { return false; }
    virtual bool keyUp(NSView*, const NSEvent&) { return false; }
    // A drag over the view; the window's mouse location is where it is.
    virtual uint32_t draggingEntered(NSView*, const NSPasteboard&) { return NSDragOperationNone; }
    virtual uint32_t draggingUpdated(NSView*, const NSPasteboard&) { return NSDragOperationNone; }
    virtual void draggingExited(NSView*, const NSPasteboard&) {}
    // True when the drop was taken.
    virtual bool performDragOperation(NSView*, const NSPasteboard&) { return false; }
};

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

    // The deepest view with a delegate under a point in window coordinates
    // (this view included); null when none.
    NSView* hitTest(const NSPoint& windowPoint);
    // The view's frame in window coordinates.
    NSRect frameInWindow() const;
    // The window's first responder, kept on the root view.
    void makeFirstResponder(NSView* view);
    NSView* firstResponder() const;

    // Free for the view's owner (the toolkit keeps its frame here).
    void* owner = nullptr;
    // Painting and input; not owned.
    NSViewDelegate* delegate = nullptr;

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
    NSView* responder = nullptr;  // root only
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

// The mouse cursor shown over the window.
enum NSCursorKind : int32_t {
    NSCursorArrow = 0,
    NSCursorResizeLeftRight,
    NSCursorResizeUpDown,
    NSCursorCrosshair,
    NSCursorDragCopy,
    NSCursorOperationNotAllowed,
    NSCursorOpenHand,
    NSCursorPointingHand,
};
void ZQSetCursor(NSCursorKind cursor);
NSCursorKind ZQGetCursor();

// What native code asks of the real pointer. A warp moves the window's mouse
// location at once (so code that reads it next sees the pointer where it was
// sent) and is left for the host that shows the view's window to carry out.
// Hiding is counted, as the platform counts it: the pointer is hidden while
// hides outnumber shows.
void ZQWarpMouse(const NSView* view, const NSPoint& windowLocation);
// The warp asked for the window whose content view is `window`, once; false
// when none is waiting.
bool ZQTakeMouseWarp(const NSView* window, NSPoint& windowLocation);
void ZQHideCursor();
void ZQShowCursor();
int32_t ZQCursorHideCount();
