// The event and cursor back-end over a view record (YLinuxView). The queries
// read the record as the host last filled it; cursor changes are written
// into its cursor record for the host to apply.
#pragma once

#include "framework/gui/YEvent.h"

struct YLinuxView;

// Clamps a point to the 16-bit range of a warp: -32768 .. 32766.
YPoint YPointToPoint(const YPoint& point);

class YLinuxCursorAPI {
public:
    explicit YLinuxCursorAPI(YLinuxView* view) : mView(view) {}
    void InitCursor();
    void SetCursor(long kind);
    void ShowCursor();
    void HideCursor();
    void GetCursorPos(YPoint& point);
    // Global point; no warp when the pointer is there already.
    void SetCursorPos(const YPoint& point);

private:
    YLinuxView* mView;
};

class YLinuxEventImp : public YEventImp {
public:
    // The view is not owned and must outlive the event.
    explicit YLinuxEventImp(void* view);

    void GetMouseLocation(YPoint& point) override;
    long GetMouseButtons() override;
    long GetModifiers() override;
    unsigned long GetTime() override;
    unsigned long GetDoubleClickTime() override { return 500; }
    void InitCursor() override { mCursor.InitCursor(); }
    void SetCursor(long kind) override { mCursor.SetCursor(kind); }
    void ShowCursor() override { mCursor.ShowCursor(); }
    void HideCursor() override { mCursor.HideCursor(); }
    // Local point of the view, converted to global.
    void SetCursorPos(const YPoint& point) override;
    // The global pointer, not converted back.
    void GetCursorPos(YPoint& point) override { mCursor.GetCursorPos(point); }

private:
    YLinuxView* mView;
    YLinuxCursorAPI mCursor;
};
