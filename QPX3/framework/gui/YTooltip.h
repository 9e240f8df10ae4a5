// Shows a pane's tooltip text once the mouse has rested on the pane for a
// delay. The timer and the help window belong to the platform: a host
// installs a YTooltipService; without one tooltips stay inert.
#pragma once

#include "framework/gui/YGeometry.h"

class YGuiEditor;
class YPane;
class YTooltip;

// The timer message of the tooltip service; compared by address.
extern const char* const kQRP_TooltipTimerMessage;

class YTooltipService {
public:
    virtual ~YTooltipService() = default;
    // A repeating timer of the period whose every firing is
    // tooltip->notify(this, kQRP_TooltipTimerMessage); does nothing while it
    // runs. True when a timer runs afterwards.
    virtual bool StartTimer(YTooltip* tooltip, long periodMs) = 0;
    // True when a timer was running.
    virtual bool StopTimer(YTooltip* tooltip) = 0;
    // The point is in the view's coordinates; the service may write back the
    // location it used.
    virtual void ShowTooltip(void* view, const char* text, YPoint* point) = 0;
    virtual void HideTooltip(void* view) = 0;
};

// [main thread] The service that tooltips created from now on use (not owned).
void QRP_SetTooltipService(YTooltipService* service);
YTooltipService* QRP_GetTooltipService();

class YTooltip {
public:
    YTooltip(YGuiEditor* editor, int delayMs);
    YTooltip(const YTooltip&) = delete;
    YTooltip& operator=(const YTooltip&) = delete;
    virtual ~YTooltip();

    // 1 when the message is the timer's, else 0.
    virtual long notify(void* sender, const char* message);

    void onMouseEntered(YPane* pane);
    void onMouseExited(YPane* pane);
    void showTooltip();
    void hideTooltip();

    YPane* GetPane() const { return mPane; }

private:
    YTooltipService* mService;  // not owned; null: inert
    long mDelay;
    YPane* mPane = nullptr;  // not owned
};
