/*
 * Answers event queries from a shared view record and writes cursor changes back into it. Hiding,
 * showing and warping update the record first and then tell the cursor sink, if there is one, so
 * the sink finds the new state in place. A warp given in view coordinates is made global, compared
 * with the present pointer, clamped and then stored.
 */
#include "framework/linux/draw/YLinuxEventImp.h"

#include "framework/linux/draw/YLinuxScreen.h"
#include "framework/linux/draw/YLinuxView.h"

#include <algorithm>
#include <ctime>

unsigned long QRP_MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 s and 345678901 ns give 2345; the division drops the part below a millisecond.
    return static_cast<unsigned long>(ts.tv_sec) * 1000UL + static_cast<unsigned long>(ts.tv_nsec / 1000000);
}

YPoint YPointToPoint(const YPoint& point)
{
    // 40000 becomes 32766 and -40000 becomes -32768.
    return YPoint{std::min(32766L, std::max(-32768L, point.h)), std::min(32766L, std::max(-32768L, point.v))};
}

void YLinuxCursorAPI::InitCursor() { nsSetMouseCursor(mView, 0); }

void YLinuxCursorAPI::SetCursor(long kind) { nsSetMouseCursor(mView, kind); }

void YLinuxCursorAPI::ShowCursor()
{
    if (!mView)
        return;
    --mView->cursor.hideCount;
    if (mView->cursorSink)
        mView->cursorSink->CursorShown();
}

void YLinuxCursorAPI::HideCursor()
{
    if (!mView)
        return;
    ++mView->cursor.hideCount;
    if (mView->cursorSink)
        mView->cursorSink->CursorHidden();
}

void YLinuxCursorAPI::GetCursorPos(YPoint& point) { nsGetGlobalMouse(mView, &point); }

void YLinuxCursorAPI::SetCursorPos(const YPoint& point)
{
    if (!mView)
        return;
    YPoint current;
    nsGetGlobalMouse(mView, &current);
    if (current == point)
        return;
    // Clamped before it is stored, so the record, the pointer and the sink get the same position.
    const YPoint target = YPointToPoint(point);
    mView->cursor.lastWarp = target;
    ++mView->cursor.warpCount;
    // The pointer is where it was sent; the host moves the real one.
    mView->mouse = YPoint{target.h - mView->windowOrigin.h, target.v - mView->windowOrigin.v};
    if (mView->cursorSink)
        mView->cursorSink->CursorWarped(target);
}

// mView is declared before mCursor, so it is set by the time mCursor takes it.
YLinuxEventImp::YLinuxEventImp(void* view) : mView(static_cast<YLinuxView*>(view)), mCursor(mView) {}

void YLinuxEventImp::GetMouseLocation(YPoint& point)
{
    point = mView ? mView->mouse : YPoint{0, 0};
}

long YLinuxEventImp::GetMouseButtons() { return mView && (mView->buttons & 1) ? 1 : 0; }

long YLinuxEventImp::GetModifiers() { return mView ? (mView->modifiers & 15) : 0; }

unsigned long YLinuxEventImp::GetTime()
{
    if (mView && mView->manualClock)
        return mView->clockMs;
    return QRP_MonotonicMs();
}

void YLinuxEventImp::SetCursorPos(const YPoint& point)
{
    // A copy, because nsLocalToGlobal adds the window origin in place.
    YPoint global = point;
    nsLocalToGlobal(mView, &global);
    mCursor.SetCursorPos(global);
}
