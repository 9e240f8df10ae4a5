// The pointer of a drag that hides it: every step puts it back where the
// press was, so a long drag never runs into the edge of the screen, and the
// release shows it there again.
#pragma once

#include "framework/gui/YEvent.h"
#include "framework/gui/YGeometry.h"

class YDragCursor {
public:
    // At a press: shown, at the press point.
    void Press(const YPoint& point)
    {
        mVisible = true;
        mHome = point;
    }
    void Hide(YEvent* event)
    {
        if (event)
            event->HideCursor();
        mVisible = false;
    }
    // After a step: where the next step measures from.
    YPoint Step(YEvent* event, const YPoint& point) const
    {
        if (mVisible)
            return point;
        if (event)
            event->SetCursorPos(mHome);
        return mHome;
    }
    void Release(YEvent* event)
    {
        if (mVisible)
            return;
        if (event) {
            event->SetCursorPos(mHome);
            event->ShowCursor();
        }
        mVisible = true;
    }

private:
    bool mVisible = true;
    YPoint mHome = {0, 0};
};
