/*
 * Turns view coordinates into global ones by adding the window origin, and passes cursor, tooltip
 * and assertion requests on to the host's objects. Views arrive as untyped pointers and are cast
 * without a check, so each must be null or a YLinuxView. The tooltip service holds at most one
 * tooltip and reads no clock: time moves only when the host hands it in, and Tick then notifies
 * the tooltip.
 */
#include "framework/linux/draw/YLinuxScreen.h"

#include "framework/linux/draw/YLinuxView.h"

#include <cstdio>

namespace {

YLinuxView* ViewOf(void* view) { return static_cast<YLinuxView*>(view); }

QRP_AssertPresenter* gAssertPresenter = nullptr;
int gAssertAnswer = 1;

} // namespace

void nsGetGlobalMouse(void* view, YPoint* point)
{
    if (!point)
        return;
    YLinuxView* v = ViewOf(view);
    *point = v ? YPoint{v->mouse.h + v->windowOrigin.h, v->mouse.v + v->windowOrigin.v} : YPoint{0, 0};
}

void nsLocalToGlobal(void* view, YPoint* point)
{
    YLinuxView* v = ViewOf(view);
    if (!point || !v)
        return;
    point->h += v->windowOrigin.h;
    point->v += v->windowOrigin.v;
}

void nsSetMouseCursor(void* view, long kind)
{
    YLinuxView* v = ViewOf(view);
    if (!v)
        return;
    v->cursor.kind = kind == 1 ? 1 : 0;
    if (v->cursorSink)
        v->cursorSink->CursorKindChanged(v->cursor.kind);
}

void nsShowTooltip(void* view, const char* text, YPoint* point)
{
    YLinuxView* v = ViewOf(view);
    if (!v || !point || !text)
        return;
    // With the origin at (100, 200), the point (20, 30) ends as (120, 245). The caller's point is
    // changed even when no presenter is set.
    nsLocalToGlobal(view, point);
    point->v += 15;
    if (v->tooltips)
        v->tooltips->ShowTooltip(text, *point);
}

void nsHideTooltip(void* view)
{
    YLinuxView* v = ViewOf(view);
    if (v && v->tooltips)
        v->tooltips->HideTooltip();
}

void getScreenSize(void* view, short* height)
{
    YLinuxView* v = ViewOf(view);
    if (v && height)
        *height = static_cast<short>(v->screenHeight);
}

void getSizeOfNSViewScreen(void* view, YRect* rect)
{
    YLinuxView* v = ViewOf(view);
    if (!v || !rect)
        return;
    rect->left = v->windowOrigin.h;
    rect->top = v->windowOrigin.v;
}

void QRP_SetAssertPresenter(QRP_AssertPresenter* presenter) { gAssertPresenter = presenter; }

void QRP_SetAssertDefaultAnswer(int answer) { gAssertAnswer = answer ? 1 : 0; }

int QRP_OpenMacAssertDialog(const char* file, int line, int& result)
{
    char text[1100];
    std::snprintf(text, sizeof text, "QRP ASSERT %s file, %d line", file ? file : "", line);
    if (gAssertPresenter) {
        result = gAssertPresenter->Ask("QRP ASSERT", text);
    } else {
        std::fprintf(stderr, "%s\n", text);
        result = gAssertAnswer;
    }
    return 0;
}

bool YLinuxTooltipService::StartTimer(YTooltip* tooltip, long periodMs)
{
    if (mTooltip)
        return true;  // a running timer keeps running
    if (!tooltip)
        return false;
    mTooltip = tooltip;
    mPeriod = periodMs;
    // Counts from the last time handed in, not from a fresh clock reading.
    mStart = mNow;
    return true;
}

bool YLinuxTooltipService::StopTimer(YTooltip* tooltip)
{
    // A null tooltip stops whichever timer runs; another tooltip's timer is left alone.
    if (!mTooltip || (tooltip && tooltip != mTooltip))
        return false;
    mTooltip = nullptr;
    return true;
}

void YLinuxTooltipService::ShowTooltip(void* view, const char* text, YPoint* point)
{
    nsShowTooltip(view, text, point);
}

void YLinuxTooltipService::HideTooltip(void* view) { nsHideTooltip(view); }

void YLinuxTooltipService::Tick(unsigned long nowMs)
{
    mNow = nowMs;
    // Started at 1000 with a period of 500, it does nothing at 1499 and fires at 1500.
    if (!mTooltip || nowMs - mStart < static_cast<unsigned long>(mPeriod))
        return;
    // Restarted before the call, so it repeats until stopped; notify may call StopTimer, since
    // nothing here is read afterwards.
    mStart = nowMs;
    mTooltip->notify(this, kQRP_TooltipTimerMessage);
}
