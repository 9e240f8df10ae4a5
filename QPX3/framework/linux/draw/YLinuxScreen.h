// Screen, mouse, cursor, tooltip and assertion helpers. One global
// coordinate space for both directions: global = local + window origin.
#pragma once

#include "framework/gui/YGeometry.h"
#include "framework/gui/YTooltip.h"

struct YLinuxView;

// The pointer in global coordinates. The pointer is known per view on Linux,
// so the view is named.
void nsGetGlobalMouse(void* view, YPoint* point);
// A point of the view to global coordinates.
void nsLocalToGlobal(void* view, YPoint* point);
// Kind 1 the pointing hand, any other kind the arrow.
void nsSetMouseCursor(void* view, long kind);
// Shows the text 15 points below the point (view coordinates); the global
// location used is written back into the point.
void nsShowTooltip(void* view, const char* text, YPoint* point);
void nsHideTooltip(void* view);
void getScreenSize(void* view, short* height);
// The window's origin in global coordinates into left and top.
void getSizeOfNSViewScreen(void* view, YRect* rect);

// Answers assertion dialogs; a host shows them, a test records them.
class QRP_AssertPresenter {
public:
    virtual ~QRP_AssertPresenter() = default;
    // 1 for OK, 0 for Cancel.
    virtual int Ask(const char* title, const char* text) = 0;
};

// Without a presenter the text goes to standard error and the answer is the
// default answer (1, OK, unless changed).
void QRP_SetAssertPresenter(QRP_AssertPresenter* presenter);
void QRP_SetAssertDefaultAnswer(int answer);
// "QRP ASSERT <file> file, <line> line"; stores the answer; returns 0.
int QRP_OpenMacAssertDialog(const char* file, int line, int& result);

// The tooltip service over the view records: ShowTooltip and HideTooltip go
// through nsShowTooltip and nsHideTooltip; the delay timer runs on the
// clock that the host passes to Tick on its idle.
class YLinuxTooltipService : public YTooltipService {
public:
    bool StartTimer(YTooltip* tooltip, long periodMs) override;
    bool StopTimer(YTooltip* tooltip) override;
    void ShowTooltip(void* view, const char* text, YPoint* point) override;
    void HideTooltip(void* view) override;

    // [main thread] Fires the timer when its period has passed since it was
    // started (or last fired).
    void Tick(unsigned long nowMs);
    void SetClock(unsigned long nowMs) { mNow = nowMs; }
    bool IsRunning() const { return mTooltip != nullptr; }

private:
    YTooltip* mTooltip = nullptr;
    long mPeriod = 0;
    unsigned long mStart = 0;
    unsigned long mNow = 0;
};
