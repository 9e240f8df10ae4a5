/*
 * Waits out a delay after the mouse enters a pane, then has the installed service show the pane's
 * text at its top centre. Entering stores the pane and starts the timer, the timer's message shows
 * the tooltip and stops the timer, and leaving hides it and forgets the pane. The service is read
 * once, at construction.
 */
#include "framework/gui/YTooltip.h"

#include "framework/gui/YEditorWrapper.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/gui/YPane.h"

const char* const kQRP_TooltipTimerMessage = "timer fired";

namespace {
YTooltipService* gTooltipService = nullptr;

void* ViewOf(YPane* pane)
{
    YGuiEditor* editor = pane ? pane->GetGuiEditor() : nullptr;
    YEditorWrapper* wrapper = editor ? editor->GetEditorWrapper() : nullptr;
    return wrapper ? wrapper->QRP_GetNSView() : nullptr;
}
} // namespace

void QRP_SetTooltipService(YTooltipService* service) { gTooltipService = service; }
YTooltipService* QRP_GetTooltipService() { return gTooltipService; }

YTooltip::YTooltip(YGuiEditor*, int delayMs) : mService(gTooltipService), mDelay(delayMs) {}

YTooltip::~YTooltip()
{
    // Stopped first, so the repeating timer can't call notify on a destroyed tooltip.
    if (mService)
        mService->StopTimer(this);
    hideTooltip();
}

long YTooltip::notify(void*, const char* message)
{
    if (message != kQRP_TooltipTimerMessage)
        return 0;
    showTooltip();
    if (mService)
        mService->StopTimer(this);
    return 1;
}

void YTooltip::onMouseEntered(YPane* pane)
{
    mPane = pane;
    if (mService)
        mService->StartTimer(this, mDelay);
}

void YTooltip::onMouseExited(YPane*)
{
    // Must run before mPane is cleared, because hideTooltip finds the view through it.
    hideTooltip();
    if (mService)
        mService->StopTimer(this);
    mPane = nullptr;
}

void YTooltip::showTooltip()
{
    if (!mPane || !mService)
        return;
    YRect r;
    YPoint offset;
    mPane->GetSize(r);
    mPane->GetEditorOffset(offset);
    r = QRP_Offset(r, offset);
    const char* text = mPane->GetTooltipString();
    if (!text || !*text)
        return;
    YPoint anchor = {r.left + (r.right - r.left) / 2, r.top};
    mService->ShowTooltip(ViewOf(mPane), text, &anchor);
}

void YTooltip::hideTooltip()
{
    if (mPane && mService)
        mService->HideTooltip(ViewOf(mPane));
}
