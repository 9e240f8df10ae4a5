// One user-interface event as the editor and its panes see it. The origin
// lets one event descend the pane tree in each pane's local coordinates.
#pragma once

#include "framework/gui/YGeometry.h"

// Button bits of the mouse operations.
enum : long {
    kQRP_ButtonPrimary = 1,
    kQRP_ButtonMiddle = 2,
    kQRP_ButtonSecondary = 4,
    kQRP_ButtonDoubleClick = 8,
};

// Modifier bits.
enum : long {
    kQRP_ModShift = 1,
    kQRP_ModControl = 2,
    kQRP_ModOption = 4,
    kQRP_ModCommand = 8,
};

// The framework's virtual key codes.
enum : long {
    kQRP_KeyNone = 0,
    kQRP_KeyBackspace = 1,
    kQRP_KeyClear = 2,
    kQRP_KeyDelete = 3,
    kQRP_KeyEnd = 4,
    kQRP_KeyEnter = 5,
    kQRP_KeyEscape = 6,
    kQRP_KeyHelp = 7,
    kQRP_KeyHome = 8,
    kQRP_KeyInsert = 9,
    kQRP_KeyPageDown = 10,
    kQRP_KeyPageUp = 11,
    kQRP_KeyReturn = 12,
    kQRP_KeySpace = 13,
    kQRP_KeyTab = 14,
    kQRP_KeyLeft = 15,
    kQRP_KeyUp = 16,
    kQRP_KeyRight = 17,
    kQRP_KeyDown = 18,
    kQRP_KeyPad0 = 19,  // .. keypad 9 = 28
    kQRP_KeyPadEquals = 29,
    kQRP_KeyPadAdd = 30,
    kQRP_KeyPadSubtract = 31,
    kQRP_KeyPadMultiply = 32,
    kQRP_KeyPadDivide = 33,
    kQRP_KeyPadDecimal = 34,
    kQRP_KeyPadSeparator = 35,
    kQRP_KeyF1 = 36,  // .. F12 = 47
};

// The platform's event state and cursor. All pure; one per platform.
class YEventImp {
public:
    virtual ~YEventImp() = default;
    // Editor coordinates: the editor's top-left corner is (0, 0).
    virtual void GetMouseLocation(YPoint& point) = 0;
    virtual long GetMouseButtons() = 0;
    virtual long GetModifiers() = 0;
    virtual unsigned long GetTime() = 0;  // milliseconds, increasing
    virtual unsigned long GetDoubleClickTime() = 0;
    virtual void InitCursor() = 0;
    virtual void SetCursor(long kind) = 0;
    virtual void ShowCursor() = 0;
    virtual void HideCursor() = 0;
    virtual void SetCursorPos(const YPoint& point) = 0;  // editor coordinates
    virtual void GetCursorPos(YPoint& point) = 0;
};

class YEvent {
public:
    explicit YEvent(YEventImp* imp) : mImp(imp) {}
    YEvent(const YEvent&) = delete;
    YEvent& operator=(const YEvent&) = delete;
    virtual ~YEvent() { mImp = nullptr; }

    virtual YEventImp* GetEventImp() { return mImp; }
    virtual void SetOrigin(const YPoint& origin) { mOrigin = origin; }
    virtual YPoint& GetOrigin(YPoint& origin) { return origin = mOrigin; }
    virtual YPoint& ConvertGlobalToLocalPoint(YPoint& point);
    virtual YPoint& ConvertLocalToGlobalPoint(YPoint& point);
    virtual YRect& ConvertGlobalToLocalRect(YRect& rect);
    virtual YRect& ConvertLocalToGlobalRect(YRect& rect);
    virtual void GetMouseLocation(YPoint& point);
    virtual long GetMouseButtons() { return mImp->GetMouseButtons(); }
    virtual long GetModifiers() { return mImp->GetModifiers(); }
    virtual unsigned long GetTime() { return mImp->GetTime(); }
    // 0 returns to the back-end's value.
    virtual void SetDoubleClickTime(unsigned long ms) { mDoubleClickTime = ms; }
    virtual unsigned long GetDoubleClickTime();
    virtual void InitCursor() { mImp->InitCursor(); }
    virtual void SetCursor(long kind);
    virtual void ShowCursor() { mImp->ShowCursor(); }
    virtual void HideCursor() { mImp->HideCursor(); }
    virtual void SetCursorPos(const YPoint& local);
    virtual void GetCursorPos(YPoint& point);

private:
    YEventImp* mImp;  // not owned
    YPoint mOrigin = {0, 0};
    unsigned long mDoubleClickTime = 0;
};

// Saves the event's origin and restores it when the scope ends.
class YEventStateSt {
public:
    explicit YEventStateSt(YEvent* event);
    YEventStateSt(const YEventStateSt&) = delete;
    YEventStateSt& operator=(const YEventStateSt&) = delete;
    virtual ~YEventStateSt();

private:
    YEvent* mEvent;
    YPoint mSaved = {0, 0};
};
