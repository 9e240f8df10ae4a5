// The view record that stands for a native view on Linux: what the host
// knows of the pointer, keys, clock and window, and what the back-ends ask
// of the window (cursor kind, hiding, warps, tooltips). The editor wrapper's
// QRP_GetNSView answers a pointer to it. A host copies its window's state in
// before each call and applies the cursor record to the real window after.
#pragma once

#include "framework/gui/YGeometry.h"

#include <string>

// The tooltip window of a host; points in global coordinates.
class YLinuxTooltipPresenter {
public:
    virtual ~YLinuxTooltipPresenter() = default;
    virtual void ShowTooltip(const char* text, const YPoint& global) = 0;
    virtual void HideTooltip() = 0;
};

// Takes the cursor changes as the back-ends make them, for a host that
// carries them out on the real pointer at once. Points are global.
class YLinuxCursorSink {
public:
    virtual ~YLinuxCursorSink() = default;
    virtual void CursorKindChanged(long kind) = 0;
    virtual void CursorHidden() = 0;
    virtual void CursorShown() = 0;
    virtual void CursorWarped(const YPoint& global) = 0;
};

struct YLinuxCursor {
    long kind = 0;        // 0 arrow, 1 pointing hand
    long hideCount = 0;   // hides minus shows
    long warpCount = 0;   // warps made
    YPoint lastWarp = {0, 0};  // global
};

struct YLinuxView {
    YPoint mouse = {0, 0};         // in the view: top-left (0, 0), y down
    long buttons = 0;              // 1 while the primary button is down
    long modifiers = 0;            // 1 shift, 2 control, 4 option, 8 command
    // Milliseconds of a monotonic clock; with manualClock the host or test
    // sets clockMs, otherwise the system's monotonic clock is read.
    bool manualClock = false;
    unsigned long clockMs = 0;
    YPoint windowOrigin = {0, 0};  // the view's top-left in global coordinates
    long screenWidth = 1920;
    long screenHeight = 1080;
    YLinuxCursor cursor;
    YLinuxTooltipPresenter* tooltips = nullptr;  // not owned; null: none shown
    YLinuxCursorSink* cursorSink = nullptr;      // not owned; null: recorded only
};

// Milliseconds of CLOCK_MONOTONIC.
unsigned long QRP_MonotonicMs();
